#include "ofGLLayer.h"

#include <cmath>

#include "ofGLConvexHull.h"
#include "ofGLRenderer.h"
#include "ofGLShaderProgram.h"
#include "ofLog.h"
#include "ofShaderSource.h"

namespace {

ofGLPrimitiveDrawer::MeshVertices viewOf(const std::vector<glm::vec3>& vertices, ofPrimitiveMode mode) {
    return {vertices.data(), vertices.size(), mode};
}

bool isScissor(ofPrimitiveKind kind) {
    return kind == ofPrimitiveKind::ScissorBegin || kind == ofPrimitiveKind::ScissorEnd;
}

// Kinds drawn from their points, triangles or mesh alone: nothing of them shows outside their bounds.
bool isShape(ofPrimitiveKind kind) {
    switch (kind) {
        case ofPrimitiveKind::Line:
        case ofPrimitiveKind::Rectangle:
        case ofPrimitiveKind::RoundedRectangle:
        case ofPrimitiveKind::Triangle:
        case ofPrimitiveKind::Circle:
        case ofPrimitiveKind::Polygon:
        case ofPrimitiveKind::Text:
        case ofPrimitiveKind::BitmapText:
        case ofPrimitiveKind::Image:
        case ofPrimitiveKind::Mesh: return true;
        default: return false;
    }
}

}  // namespace

ofGLLayer::ofGLLayer(int width_, int height_) : width(width_), height(height_) {
    layer.initial = ofColor(0, 0, 0, 0);
    mask.initial = ofColor(255, 255, 255, 255);
}

ofGLLayer::~ofGLLayer() { releaseAll(); }

// ---- keeping -------------------------------------------------------------------------------

void ofGLLayer::record(ofPrimitive&& primitive, bool dropOutside) {
    Buffer& buffer = primitive.intoMask ? mask : layer;
    if (primitive.kind == ofPrimitiveKind::ScissorBegin) buffer.recordingScissor = true;
    if (primitive.kind == ofPrimitiveKind::ScissorEnd) buffer.recordingScissor = false;
    if (primitive.kind == ofPrimitiveKind::Clear && !buffer.recordingScissor) {
        // Whatever came before is painted over: only the clear and what follows matter.
        buffer.pending.clear();
        buffer.pendingCleared = true;
    }
    if (dropOutside && &buffer == &layer && liesOutsideBuffer(primitive)) return;
    buffer.pending.push_back(Deferred::keep(std::move(primitive)));
}

// Layer drawing wholly outside the buffer never shows, whichever route composites it, so it is
// not kept. The tapes draw their whole scale every frame: the altitude tape some 2,800 lines
// and labels, of which about 40 fall on the layer; keeping and replaying the rest cost the
// frame about 0.6 ms of the main thread. (Mask drawing is kept whole: where it reaches tells
// the compositor whether the mask's outline lies inside the buffer.)
bool ofGLLayer::liesOutsideBuffer(const ofPrimitive& p) const {
    if (!isShape(p.kind)) return false;
    return !ofGLPrimitiveDrawer::bounds(p, ofGLPrimitiveDrawer::meshOf(p)).overlaps(whole());
}

// ---- drawing into the buffers --------------------------------------------------------------

ofGLRect ofGLLayer::render(ofGLPrimitiveDrawer& drawer, bool limitToMask, const ofPrimitive& composite) {
    if (!usable()) {
        layer.pending.clear();
        mask.pending.clear();
        return {};
    }
    bool maskClearedEmpty = mask.pendingCleared && mask.pending.front().primitive.color.r == 0;
    if (limitToMask && layer.pendingCleared && maskClearedEmpty) {
        ofGLRect region;
        std::vector<glm::vec2> outline;
        bool inside = false;
        measureMask(compositeReach(composite, width, height), region, outline, inside);
        if (!holdStorage(region)) return {};
        flushLimited(mask, region, drawer);
        flushLimited(layer, region, drawer);
        cover = std::move(outline);
        coverInside = inside && !cover.empty();
        return region;
    }
    if (!hasPending()) {
        // Composited again without new drawing: what the buffers hold may already do.
        ofGLRect region = mask.limited ? mask.valid : whole();
        if (layer.valid.contains(region) && (mask.limited || mask.valid == whole())) return region;
    }
    return renderWhole(drawer);
}

bool ofGLLayer::compositeDirect(ofGLPrimitiveDrawer& drawer, const ofPrimitive& composite,
                                const ofGLDirectComposite::Window& window) {
    if (!usable()) return false;
    const std::vector<Deferred>* layerDrawing = directSource(layer);
    const std::vector<Deferred>* maskDrawing = directSource(mask);
    if (!layerDrawing || !maskDrawing) return false;
    if (!ofGLDirectComposite::draw(*layerDrawing, *maskDrawing, composite, width, height, window, drawer)) return false;
    keepUndrawn(layer);
    keepUndrawn(mask);
    return true;
}

// The drawing that tells the buffer's whole content: this frame's when it starts with a clear,
// else the kept last drawing when nothing was drawn since.
const std::vector<ofGLLayer::Deferred>* ofGLLayer::directSource(const Buffer& buffer) {
    if (!buffer.pending.empty()) return buffer.pendingCleared ? &buffer.pending : nullptr;
    return buffer.history.empty() ? nullptr : &buffer.history;
}

// This frame's drawing was shown without reaching the buffer: the buffer is stale everywhere,
// and its history redraws it when it is needed.
void ofGLLayer::keepUndrawn(Buffer& buffer) {
    if (buffer.pending.empty()) return;
    buffer.history = std::move(buffer.pending);
    buffer.pending.clear();
    buffer.pendingCleared = false;
    buffer.valid = {};
    buffer.limited = false;
    if (&buffer == &mask) {
        cover.clear();
        coverInside = false;
    }
}

ofGLRect ofGLLayer::renderWhole(ofGLPrimitiveDrawer& drawer) {
    if (!holdStorage(whole())) {
        layer.pending.clear();
        mask.pending.clear();
        return {};
    }
    flushWhole(mask, drawer);
    flushWhole(layer, drawer);
    ofGLRect region = whole();
    if (mask.limited)
        region = mask.valid;  // the mask is clear outside what it last drew
    else if (!(mask.valid == whole()))
        repair(mask, drawer);
    if (!layer.valid.contains(region)) repair(layer, drawer);
    return region;
}

void ofGLLayer::flush(ofGLPrimitiveDrawer& drawer) {
    if (!hasPending()) return;
    if (!usable() || !holdStorage(whole())) {
        layer.pending.clear();
        mask.pending.clear();
        return;
    }
    flushWhole(mask, drawer);
    flushWhole(layer, drawer);
}

// How far beyond a mask shape the composite can pick up its coverage: a pixel of smoothing,
// the filter's neighbour, and, when the composite shrinks the layer, the layer pixels that
// half a window pixel spans at the edge of the drawn quad.
float ofGLLayer::compositeReach(const ofPrimitive& composite, int width, int height) {
    float shrink = 1;
    if (composite.points.size() >= 4) {
        float across = glm::length(composite.points[1] - composite.points[0]);
        float down = glm::length(composite.points[3] - composite.points[0]);
        if (across > 0) shrink = std::max(shrink, static_cast<float>(width) / across);
        if (down > 0) shrink = std::max(shrink, static_cast<float>(height) / down);
    }
    return 2.0f + 1.5f * std::min(shrink, 1e4f);
}

void ofGLLayer::measureMask(float reach, ofGLRect& box, std::vector<glm::vec2>& outline, bool& inside) const {
    box = {};
    inside = false;
    std::vector<glm::vec2> corners;
    for (size_t i = 1; i < mask.pending.size(); ++i) {
        const Deferred& d = mask.pending[i];
        if (isScissor(d.primitive.kind)) continue;
        if (d.primitive.kind == ofPrimitiveKind::Clear) {
            if (d.primitive.color.r == 0) continue;
            box = whole();
            outline.clear();
            return;
        }
        ofGLRect b = ofGLPrimitiveDrawer::bounds(d.primitive, viewOf(d.meshVertices, d.meshMode));
        if (b.empty()) continue;
        b = b.inflated(reach);
        box.unite(b);
        // The bounds' corners hold the shape, so their hull holds it too; the shape's own points,
        // widened, give a closer outline for round shapes.
        const auto& pts = d.primitive.points;
        bool ownPoints = d.primitive.kind != ofPrimitiveKind::Mesh && d.primitive.kind != ofPrimitiveKind::Text &&
                         d.primitive.kind != ofPrimitiveKind::BitmapText && !pts.empty();
        if (ownPoints) {
            float margin = std::max(d.primitive.lineWidth, 1.0f) + 2.0f + reach;
            for (const auto& v : pts)
                for (glm::vec2 offset : {glm::vec2(-margin, -margin), glm::vec2(margin, -margin), glm::vec2(margin, margin),
                                         glm::vec2(-margin, margin)})
                    corners.push_back(v + offset);
            if (d.primitive.kind == ofPrimitiveKind::Circle) corners.push_back(d.primitive.center);
        } else {
            corners.insert(corners.end(), {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}});
        }
    }
    inside = whole().contains(box);
    box = box.intersected(whole()).snapped();
    outline = ofGLClipToBox(ofGLConvexHull(std::move(corners)), box);
}

void ofGLLayer::flushWhole(Buffer& buffer, ofGLPrimitiveDrawer& drawer) {
    if (buffer.pending.empty()) return;
    if (!buffer.pendingCleared && !(buffer.valid == whole())) repair(buffer, drawer);
    replay(buffer, buffer.pending, whole(), drawer);
    buffer.valid = whole();
    buffer.limited = false;
    buffer.history.clear();
    buffer.pending.clear();
    buffer.pendingCleared = false;
    if (&buffer == &mask) {
        cover.clear();
        coverInside = false;
    }
}

void ofGLLayer::flushLimited(Buffer& buffer, const ofGLRect& region, ofGLPrimitiveDrawer& drawer) {
    if (!region.empty()) replay(buffer, buffer.pending, region, drawer);
    buffer.valid = region;
    buffer.limited = true;
    buffer.history = std::move(buffer.pending);
    buffer.pending.clear();
    buffer.pendingCleared = false;
}

// Brings a partly stale buffer back to what whole-buffer drawing would hold. The kept history
// starts with a clear, so it redraws the buffer on its own.
void ofGLLayer::repair(Buffer& buffer, ofGLPrimitiveDrawer& drawer) {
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
    if (&buffer == &mask) {
        cover.clear();
        coverInside = false;
    }
}

void ofGLLayer::replay(Buffer& buffer, const std::vector<Deferred>& list, const ofGLRect& region,
                       ofGLPrimitiveDrawer& drawer) {
    bind(buffer);
    drawer.setCullBox(region);
    std::optional<ofScissorBox> user;  // layer pixels
    applyScissor(region, user);
    for (const Deferred& d : list) {
        const ofPrimitive& p = d.primitive;
        std::optional<ofScissorBox> box = p.kind == ofPrimitiveKind::ScissorBegin ? ofScissorBoxOf(p) : std::nullopt;
        if (box) {
            drawer.flush();
            user = box;
            applyScissor(region, user);
        } else if (p.kind == ofPrimitiveKind::ScissorEnd) {
            drawer.flush();
            user.reset();
            applyScissor(region, user);
        } else if (p.kind == ofPrimitiveKind::Clear && !user) {
            // A clear of all the texture holds is far cheaper for the driver than a scissored
            // one, and what lies outside the region is stale anyway.
            drawer.flush();
            applyScissor(whole(), user);
            drawer.draw(p, {});
            applyScissor(region, user);
        } else {
            drawer.draw(p, viewOf(d.meshVertices, d.meshMode));
        }
    }
    drawer.flush();
}

// Layer pixels, y down, over the part that the textures hold.
void ofGLLayer::bind(const Buffer& buffer) const {
    glBindFramebuffer(GL_FRAMEBUFFER, buffer.fbo);
    if (oneFramebuffer) {
        GLboolean layerOn = buffer.attachment == 0, maskOn = buffer.attachment == 1;
        glColorMaski(0, layerOn, layerOn, layerOn, layerOn);
        glColorMaski(1, maskOn, maskOn, maskOn, maskOn);
    }
    glViewport(0, 0, static_cast<GLsizei>(storage.width()), static_cast<GLsizei>(storage.height()));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(storage.x0, storage.x1, storage.y1, storage.y0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ofGLLayer::applyScissor(const ofGLRect& region, const std::optional<ofScissorBox>& user) const {
    if (region.contains(storage) && !user) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // GL counts the texture's rows from its bottom, which is the held part's lowest layer row.
    const int left = static_cast<int>(storage.x0), bottom = static_cast<int>(storage.y1);
    int x0 = static_cast<int>(region.x0) - left, x1 = static_cast<int>(region.x1) - left;
    int y0 = bottom - static_cast<int>(region.y1), y1 = bottom - static_cast<int>(region.y0);
    if (user) {
        // The caller's box counts rows from the whole buffer's bottom edge.
        int ux = user->x - left, uy = user->y - (height - bottom);
        x0 = std::max(x0, ux);
        y0 = std::max(y0, uy);
        x1 = std::min(x1, ux + user->w);
        y1 = std::min(y1, uy + user->h);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// ---- compositing ---------------------------------------------------------------------------

void ofGLLayer::drawComposite(const ofPrimitive& composite, const ofGLRect& region, bool multisampling) {
    if (region.empty() || composite.points.size() < 4 || !composite.shader || failed) return;
    GLuint program = ofGLProgramFor(*composite.shader);
    if (program == 0) return;
    std::vector<glm::vec2> shape = cover.empty() ? std::vector<glm::vec2>{{region.x0, region.y0}, {region.x1, region.y0},
                                                                          {region.x1, region.y1}, {region.x0, region.y1}}
                                                 : ofGLClipToBox(cover, region);
    if (shape.size() < 3) return;
    // Layer pixels onto the composite's quad; the layer's top row is the texture's last.
    const auto& p = composite.points;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float sw = storage.width(), sh = storage.height();
    struct Corner {
        float x, y, s, t;
    };
    std::vector<Corner> fan;
    fan.reserve(shape.size());
    for (const auto& v : shape) {
        float u = v.x / w, t = v.y / h;
        glm::vec2 c = p[0] * (1 - u) * (1 - t) + p[1] * u * (1 - t) + p[2] * u * t + p[3] * (1 - u) * t;
        fan.push_back({c.x, c.y, (v.x - storage.x0) / sw, (storage.y1 - v.y) / sh});
    }
    setFiltering(isOneToOne(composite));
    if (multisampling && !(coverInside && !cover.empty()))
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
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
    glVertexPointer(2, GL_FLOAT, sizeof(Corner), &fan[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &fan[0].s);
    glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(fan.size()));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

// Buffer pixels land on whole window pixels one to one: no rotation, no scale, a whole-pixel
// offset. Every sample then falls on a texel's centre.
bool ofGLLayer::isOneToOne(const ofPrimitive& composite) const {
    const auto& p = composite.points;
    auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    return near(p[1].x - p[0].x, static_cast<float>(width)) && near(p[1].y, p[0].y) &&
           near(p[3].y - p[0].y, static_cast<float>(height)) && near(p[3].x, p[0].x) &&
           near(p[0].x, std::round(p[0].x)) && near(p[0].y, std::round(p[0].y));
}

void ofGLLayer::setFiltering(bool nearest) {
    if (nearest == nearestFiltering) return;
    nearestFiltering = nearest;
    GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    for (GLuint texture : {layer.texture, mask.texture}) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// ---- buffers -------------------------------------------------------------------------------

size_t ofGLLayer::textureBytes() const {
    if (layer.texture == 0) return 0;
    return 2 * static_cast<size_t>(storage.width()) * static_cast<size_t>(storage.height()) * 4;
}

bool ofGLLayer::usable() {
    if (checked) return !failed;
    checked = true;
    GLint maxTexture = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    int limit = std::min(maxTexture, std::min(maxViewport[0], maxViewport[1]));
    if (width <= 0 || height <= 0 || width > limit || height > limit) {
        ofLogError("ofxLayerMask") << "a layer of " << width << " x " << height
                                   << " pixels cannot be made (sizes from 1 to " << limit
                                   << " pixels); it will not be shown";
        failed = true;
    }
    return !failed;
}

// Makes the textures hold at least `area`, with room around it on a 64-pixel grid. What they
// held is lost when they grow; the buffers' histories redraw it where it is needed.
bool ofGLLayer::holdStorage(const ofGLRect& area) {
    if (failed) return false;
    if (area.empty() || (layer.fbo != 0 && storage.contains(area))) return true;
    if (layer.texture == 0) oneFramebuffer = GLEW_VERSION_3_0 || GLEW_EXT_draw_buffers2;
    constexpr float grid = 64;
    ofGLRect grown = area.inflated(grid);
    ofGLRect wanted(std::floor(grown.x0 / grid) * grid, std::floor(grown.y0 / grid) * grid,
                    std::ceil(grown.x1 / grid) * grid, std::ceil(grown.y1 / grid) * grid);
    if (layer.fbo != 0) wanted.unite(storage);  // never shrink: no churn when the region moves
    storage = wanted.intersected(whole());
    int w = static_cast<int>(storage.width()), h = static_cast<int>(storage.height());
    if (!makeTexture(layer, w, h) || !makeTexture(mask, w, h) || !makeFramebuffers()) {
        ofLogError("ofxLayerMask") << "the buffers of a layer of " << width << " x " << height
                                   << " pixels could not be made; it will not be shown";
        releaseAll();
        failed = true;
        return false;
    }
    forgetContents();
    return true;
}

bool ofGLLayer::makeTexture(Buffer& buffer, int w, int h) {
    while (glGetError() != GL_NO_ERROR) {
    }
    if (buffer.texture == 0) glGenTextures(1, &buffer.texture);
    glBindTexture(GL_TEXTURE_2D, buffer.texture);
    GLint filter = nearestFiltering ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return glGetError() == GL_NO_ERROR;
}

// One framebuffer with both textures where colour masks can pick one, else one each.
bool ofGLLayer::makeFramebuffers() {
    if (oneFramebuffer) {
        if (layer.fbo == 0 || layer.fbo != mask.fbo) {
            if (layer.fbo == 0) glGenFramebuffers(1, &layer.fbo);
            mask.fbo = layer.fbo;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, layer.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer.texture, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, mask.texture, 0);
        const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, both);
        layer.attachment = 0;
        mask.attachment = 1;
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (complete) return true;
        oneFramebuffer = false;
        mask.fbo = 0;  // the shared one stays the layer's
    }
    return attachAlone(layer) && attachAlone(mask);
}

bool ofGLLayer::attachAlone(Buffer& buffer) {
    if (buffer.fbo == 0) glGenFramebuffers(1, &buffer.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, buffer.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, buffer.texture, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    buffer.attachment = 0;
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

// New textures hold nothing yet: stale everywhere until drawn (a repair clears to `initial`).
void ofGLLayer::forgetContents() {
    for (Buffer* buffer : {&layer, &mask}) {
        buffer->valid = {};
        buffer->limited = false;
    }
    cover.clear();
    coverInside = false;
}

void ofGLLayer::releaseAll() {
    if (ofGLRenderer::contextAlive()) {
        if (layer.fbo) glDeleteFramebuffers(1, &layer.fbo);
        if (mask.fbo && mask.fbo != layer.fbo) glDeleteFramebuffers(1, &mask.fbo);
        for (Buffer* buffer : {&layer, &mask})
            if (buffer->texture) glDeleteTextures(1, &buffer->texture);
    }
    for (Buffer* buffer : {&layer, &mask}) {
        buffer->fbo = 0;
        buffer->texture = 0;
    }
}
