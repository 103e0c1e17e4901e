/*
 * Keeps an offscreen layer as two framebuffer textures, a colour layer and a mask, and composites
 * them onto the current target through a shader. record() queues primitives per buffer, dropping
 * anything before an unscissored clear. render() or flush() later replays the queues, either over
 * the whole buffer or only over the area the mask draws. Each buffer tracks the rectangle that is
 * up to date (valid), whether that came from a limited draw, and the history needed to repair the
 * rest. GL objects are made on the first render or flush, and a failure marks the layer failed for
 * good.
 */
#include "ofGLLayer.h"

#include "ofGLRenderer.h"
#include "ofGLShaderProgram.h"
#include "ofLog.h"
#include "ofShaderSource.h"

namespace {

ofGLPrimitiveDrawer::MeshVertices viewOf(const ofPrimitive& primitive, const std::vector<glm::vec3>& vertices,
                                         ofPrimitiveMode mode) {
    return {vertices.data(), vertices.size(), mode};
}

bool isScissor(ofPrimitiveKind kind) {
    return kind == ofPrimitiveKind::ScissorBegin || kind == ofPrimitiveKind::ScissorEnd;
}

}  // namespace

ofGLLayer::ofGLLayer(int width_, int height_) : width(width_), height(height_) {
    // Transparent layer, opaque white mask: repair() clears to these when a buffer has no history
    // to replay.
    layer.initial = ofColor(0, 0, 0, 0);
    mask.initial = ofColor(255, 255, 255, 255);
}

ofGLLayer::~ofGLLayer() {
    release(layer);
    release(mask);
}

// ---- keeping -------------------------------------------------------------------------------

void ofGLLayer::record(ofPrimitive&& primitive) {
    Buffer& buffer = primitive.intoMask ? mask : layer;
    // A clear inside a scissor paints only part of the buffer, so it must not discard earlier
    // primitives.
    if (primitive.kind == ofPrimitiveKind::ScissorBegin) buffer.recordingScissor = true;
    if (primitive.kind == ofPrimitiveKind::ScissorEnd) buffer.recordingScissor = false;
    if (primitive.kind == ofPrimitiveKind::Clear && !buffer.recordingScissor) {
        // Whatever came before is painted over: only the clear and what follows matter.
        buffer.pending.clear();
        // Tells the flush that the queue repaints every pixel itself, so stale pixels need no
        // repair first.
        buffer.pendingCleared = true;
    }
    Deferred kept;
    // The mesh's vertices and mode are copied into the queue entry and the pointer is dropped, so
    // the replay draws the mesh as it was when recorded.
    if (primitive.kind == ofPrimitiveKind::Mesh && primitive.mesh) {
        kept.meshVertices = primitive.mesh->getVertices();
        kept.meshMode = primitive.mesh->getMode();
        primitive.mesh = nullptr;
    }
    kept.primitive = std::move(primitive);
    buffer.pending.push_back(std::move(kept));
}

// ---- drawing into the buffers --------------------------------------------------------------

ofGLRect ofGLLayer::render(ofGLPrimitiveDrawer& drawer, bool limitToMask) {
    // Without buffers, the queues are dropped so they do not pile up. The empty region tells the
    // caller nothing was drawn.
    if (!allocate()) {
        layer.pending.clear();
        mask.pending.clear();
        return {};
    }
    // After an unscissored clear, the queue's first entry is that clear, so front() holds the
    // mask's clear colour. A red of 0 means the mask is empty wherever nothing later draws.
    bool maskClearedEmpty = mask.pendingCleared && mask.pending.front().primitive.color.r == 0;
    // Outside the mask's drawn area the layer would be hidden anyway, so both queues replay only
    // inside it. For example, a mask cleared to 0 that draws one rectangle from (10, 20) to (50,
    // 60) limits both buffers to that box.
    if (limitToMask && layer.pendingCleared && maskClearedEmpty) {
        ofGLRect region = maskRegion();
        flushLimited(mask, region, drawer);
        flushLimited(layer, region, drawer);
        return region;
    }
    // Whole path: both queues replay over the full buffer. A buffer left stale by an earlier
    // limited draw is repaired first unless its queue begins with a clear.
    flushWhole(mask, drawer);
    flushWhole(layer, drawer);
    ofGLRect region = whole();
    // flushWhole leaves a buffer with an empty queue untouched, so the mask may still be limited
    // from an earlier render.
    if (mask.limited)
        region = mask.valid;  // the mask is clear outside what it last drew
    else if (!(mask.valid == whole()))
        repair(mask, drawer);
    // The layer only has to be correct inside the region returned for compositing.
    if (!layer.valid.contains(region)) repair(layer, drawer);
    return region;
}

void ofGLLayer::flush(ofGLPrimitiveDrawer& drawer) {
    if (!hasPending()) return;
    if (!allocate()) {
        layer.pending.clear();
        mask.pending.clear();
        return;
    }
    flushWhole(mask, drawer);
    flushWhole(layer, drawer);
}

ofGLRect ofGLLayer::maskRegion() const {
    ofGLRect region;
    // Entry 0 is the clear render() already checked, and scissor markers add no pixels.
    for (size_t i = 1; i < mask.pending.size(); ++i) {
        const Deferred& d = mask.pending[i];
        if (isScissor(d.primitive.kind)) continue;
        if (d.primitive.kind == ofPrimitiveKind::Clear) {
            // A later clear with a nonzero red makes the mask non-empty everywhere.
            if (d.primitive.color.r != 0) return whole();
            continue;
        }
        region.unite(ofGLPrimitiveDrawer::bounds(d.primitive, viewOf(d.primitive, d.meshVertices, d.meshMode)));
    }
    return region.intersected(whole()).snapped();
}

void ofGLLayer::flushWhole(Buffer& buffer, ofGLPrimitiveDrawer& drawer) {
    if (buffer.pending.empty()) return;
    // A queue that does not begin with a clear draws over old pixels, so any stale part is redrawn
    // first.
    if (!buffer.pendingCleared && !(buffer.valid == whole())) repair(buffer, drawer);
    replay(buffer, buffer.pending, whole(), drawer);
    buffer.valid = whole();
    buffer.limited = false;
    buffer.history.clear();
    buffer.pending.clear();
    buffer.pendingCleared = false;
}

void ofGLLayer::flushLimited(Buffer& buffer, const ofGLRect& region, ofGLPrimitiveDrawer& drawer) {
    if (!region.empty()) replay(buffer, buffer.pending, region, drawer);
    // The replayed queue, which starts with a clear, becomes the history repair() replays over the
    // whole buffer later.
    buffer.valid = region;
    buffer.limited = true;
    buffer.history = std::move(buffer.pending);
    buffer.pending.clear();
    buffer.pendingCleared = false;
}

// Brings a partly stale buffer back to what whole-buffer drawing would hold. The kept history
// starts with a clear, so it redraws the buffer on its own.
void ofGLLayer::repair(Buffer& buffer, ofGLPrimitiveDrawer& drawer) {
    // With no history, clearing to the initial colour gives what whole-buffer drawing would hold.
    if (buffer.history.empty()) {
        bind(buffer);
        applyScissor(whole(), std::nullopt);
        ofPrimitive clear;
        clear.kind = ofPrimitiveKind::Clear;
        clear.color = buffer.initial;
        drawer.draw(clear, {});
    } else {
        replay(buffer, buffer.history, whole(), drawer);
    }
    buffer.valid = whole();
    buffer.limited = false;
    buffer.history.clear();
}

void ofGLLayer::replay(Buffer& buffer, const std::vector<Deferred>& list, const ofGLRect& region,
                       ofGLPrimitiveDrawer& drawer) {
    bind(buffer);
    drawer.setCullBox(region);
    std::optional<ScissorBox> user;
    applyScissor(region, user);
    for (const Deferred& d : list) {
        const ofPrimitive& p = d.primitive;
        if (p.kind == ofPrimitiveKind::ScissorBegin && p.points.size() >= 2) {
            // The drawer is flushed before every scissor change, so what it holds is drawn under
            // the box in force when it was recorded.
            drawer.flush();
            // points[0] is the scissor's corner and points[1] its width and height, as
            // ofBeginScissor stores them, taken untransformed and y up like glScissor.
            user = ScissorBox{static_cast<int>(p.points[0].x), static_cast<int>(p.points[0].y),
                              static_cast<int>(p.points[1].x), static_cast<int>(p.points[1].y)};
            applyScissor(region, user);
        } else if (p.kind == ofPrimitiveKind::ScissorEnd) {
            drawer.flush();
            user.reset();
            applyScissor(region, user);
        } else {
            drawer.draw(p, viewOf(p, d.meshVertices, d.meshMode));
        }
    }
    drawer.flush();
}

void ofGLLayer::bind(const Buffer& buffer) const {
    glBindFramebuffer(GL_FRAMEBUFFER, buffer.fbo);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);  // buffer pixels, y down
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ofGLLayer::applyScissor(const ofGLRect& region, const std::optional<ScissorBox>& user) const {
    // Scissoring is off only for a whole-buffer pass with no user scissor.
    if (region == whole() && !user) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The buffer's rows are drawn y down, so its top row is GL's last.
    int x0 = static_cast<int>(region.x0), x1 = static_cast<int>(region.x1);
    // For example, with height 100, region rows 10 to 30 become GL rows 70 to 90.
    int y0 = height - static_cast<int>(region.y1), y1 = height - static_cast<int>(region.y0);
    if (user) {
        x0 = std::max(x0, user->x);
        y0 = std::max(y0, user->y);
        x1 = std::min(x1, user->x + user->w);
        y1 = std::min(y1, user->y + user->h);
    }
    glEnable(GL_SCISSOR_TEST);
    // A user box that misses the region yields a zero size, which draws nothing.
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// ---- compositing ---------------------------------------------------------------------------

void ofGLLayer::drawComposite(const ofPrimitive& composite, const ofGLRect& region) {
    if (region.empty() || composite.points.size() < 4 || !composite.shader || failed) return;
    GLuint program = ofGLProgramFor(*composite.shader);
    if (program == 0) return;
    // The region's corners on the composite's quad; the layer's top row is the texture's last.
    const auto& p = composite.points;
    // Bilinear mix of the quad's corners: p[0] at (u, v) = (0, 0), p[1] at (1, 0), p[2] at (1, 1)
    // and p[3] at (0, 1).
    auto at = [&p](float u, float v) { return p[0] * (1 - u) * (1 - v) + p[1] * u * (1 - v) + p[2] * u * v + p[3] * (1 - u) * v; };
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The region as fractions of the layer. For example, x from 50 to 150 in a 200-pixel layer
    // gives u0 = 0.25 and u1 = 0.75.
    const float u0 = region.x0 / w, u1 = region.x1 / w, v0 = region.y0 / h, v1 = region.y1 / h;
    struct Corner {
        float x, y, s, t;
    };
    Corner quad[4];
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        glm::vec2 c = at(us[i], vs[i]);
        quad[i] = {c.x, c.y, us[i], 1 - vs[i]};
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "tex0"), 0);
    glUniform1i(glGetUniformLocation(program, "maskTex"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, mask.texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // layer pixels are premultiplied
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(Corner), &quad[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &quad[0].s);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

// ---- buffers -------------------------------------------------------------------------------

bool ofGLLayer::allocate() {
    if (failed) return false;
    if (layer.fbo != 0 && mask.fbo != 0) return true;
    GLint maxTexture = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    // Each buffer serves both as texture and as viewport, so the smaller of the texture limit and
    // the viewport limits applies.
    int limit = std::min(maxTexture, std::min(maxViewport[0], maxViewport[1]));
    if (width <= 0 || height <= 0 || width > limit || height > limit) {
        ofLogError("ofxLayerMask") << "a layer of " << width << " x " << height
                                   << " pixels cannot be made (sizes from 1 to " << limit
                                   << " pixels); it will not be shown";
        // failed sticks: later calls return at once without retrying or logging again.
        failed = true;
        return false;
    }
    if (!allocate(layer) || !allocate(mask)) {
        ofLogError("ofxLayerMask") << "the buffers of a layer of " << width << " x " << height
                                   << " pixels could not be made; it will not be shown";
        release(layer);
        release(mask);
        failed = true;
        return false;
    }
    return true;
}

bool ofGLLayer::allocate(Buffer& buffer) {
    // Drains earlier GL errors so the check after glTexImage2D sees only this allocation's errors.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &buffer.texture);
    glBindTexture(GL_TEXTURE_2D, buffer.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) return false;
    glGenFramebuffers(1, &buffer.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, buffer.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, buffer.texture, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Made, not yet cleared: stale everywhere until drawn (repair clears it to `initial`).
    buffer.valid = {};
    buffer.limited = false;
    return complete;
}

void ofGLLayer::release(Buffer& buffer) {
    // Without a live context the names cannot be deleted. They are still zeroed.
    if (ofGLRenderer::contextAlive()) {
        if (buffer.fbo) glDeleteFramebuffers(1, &buffer.fbo);
        if (buffer.texture) glDeleteTextures(1, &buffer.texture);
    }
    buffer.fbo = 0;
    buffer.texture = 0;
}
