#include "ofGLLayer.h"

#include <cmath>

#include "ofGLConvexHull.h"
#include "ofGLShaderProgram.h"
#include "ofLog.h"
#include "ofShaderSource.h"

namespace {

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

// The bounds' corners hold the shape, so their hull holds it too; the shape's own points,
// widened, give a closer outline for round shapes.
void addOutlineCorners(const ofPrimitive& p, const ofGLRect& bounds, float reach, std::vector<glm::vec2>& corners) {
    const auto& pts = p.points;
    bool ownPoints = p.kind != ofPrimitiveKind::Mesh && p.kind != ofPrimitiveKind::Text &&
                     p.kind != ofPrimitiveKind::BitmapText && !pts.empty();
    if (!ownPoints) {
        corners.insert(
            corners.end(),
            {{bounds.x0, bounds.y0}, {bounds.x1, bounds.y0}, {bounds.x1, bounds.y1}, {bounds.x0, bounds.y1}});
        return;
    }
    float margin = std::max(p.lineWidth, 1.0f) + 2.0f + reach;
    for (const auto& v : pts)
        for (glm::vec2 offset : {glm::vec2(-margin, -margin), glm::vec2(margin, -margin), glm::vec2(margin, margin),
                                 glm::vec2(-margin, margin)})
            corners.push_back(v + offset);
    if (p.kind == ofPrimitiveKind::Circle) corners.push_back(p.center);
}

// A composite's corner: where it lands (window pixels) and what it samples (texture coordinates).
struct CompositeCorner {
    float x, y, s, t;
};

// The shape's corners (layer pixels) on the composite's quad; the layer's top row is the
// texture's last.
std::vector<CompositeCorner> cornersOnQuad(const std::vector<glm::vec2>& shape, const std::vector<glm::vec2>& quad,
                                           int width, int height, const ofGLRect& held) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float sw = held.width(), sh = held.height();
    std::vector<CompositeCorner> fan;
    fan.reserve(shape.size());
    for (const auto& v : shape) {
        float u = v.x / w, t = v.y / h;
        glm::vec2 c = quad[0] * (1 - u) * (1 - t) + quad[1] * u * (1 - t) + quad[2] * u * t + quad[3] * (1 - u) * t;
        fan.push_back({c.x, c.y, (v.x - held.x0) / sw, (held.y1 - v.y) / sh});
    }
    return fan;
}

void drawTexturedFan(const std::vector<CompositeCorner>& fan) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(CompositeCorner), &fan[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(CompositeCorner), &fan[0].s);
    glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(fan.size()));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace

ofGLLayer::ofGLLayer(int width_, int height_) : width(width_), height(height_), textures(width_, height_) {
    layer.which = ofGLLayerTextures::Layer;
    layer.initial = ofColor(0, 0, 0, 0);
    mask.which = ofGLLayerTextures::Mask;
    mask.initial = ofColor(255, 255, 255, 255);
}

ofGLRect ofGLLayer::Buffer::valid(const ofGLRect& whole) const {
    switch (state) {
        case State::Stale: return {};
        case State::Whole: return whole;
        case State::Limited: return limit;
    }
    return {};
}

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
        dropAllPending();
        return {};
    }
    bool maskClearedEmpty = mask.pendingCleared && mask.pending.front().primitive.color.r == 0;
    if (limitToMask && layer.pendingCleared && maskClearedEmpty) {
        MaskExtent extent = measureMask(compositeReach(composite, width, height));
        if (!holdStorage(extent.box)) return {};
        flushLimited(mask, extent.box, std::move(extent.cover), drawer);
        flushLimited(layer, extent.box, {}, drawer);
        return extent.box;
    }
    if (!hasPending() && mask.state != Buffer::State::Stale) {
        // Composited again without new drawing: what the buffers hold may already do.
        ofGLRect region = maskRegion();
        if (layer.valid(whole()).contains(region)) return region;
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
    buffer.keepPendingAsHistory();
    buffer.markStale();
}

ofGLRect ofGLLayer::renderWhole(ofGLPrimitiveDrawer& drawer) {
    if (!holdStorage(whole())) {
        dropAllPending();
        return {};
    }
    flushWhole(mask, drawer);
    flushWhole(layer, drawer);
    if (mask.state == Buffer::State::Stale) repair(mask, drawer);
    ofGLRect region = maskRegion();
    if (!layer.valid(whole()).contains(region)) repair(layer, drawer);
    return region;
}

void ofGLLayer::flush(ofGLPrimitiveDrawer& drawer) {
    if (!hasPending()) return;
    if (!usable() || !holdStorage(whole())) {
        dropAllPending();
        return;
    }
    flushWhole(mask, drawer);
    flushWhole(layer, drawer);
}

// Nothing kept can be drawn any more.
void ofGLLayer::dropAllPending() {
    layer.dropPending();
    mask.dropPending();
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

ofGLLayer::MaskExtent ofGLLayer::measureMask(float reach) const {
    MaskExtent extent;
    std::vector<glm::vec2> corners;
    for (size_t i = 1; i < mask.pending.size(); ++i) {
        const ofPrimitive& p = mask.pending[i].primitive;
        if (isScissor(p.kind)) continue;
        if (p.kind == ofPrimitiveKind::Clear) {
            if (p.color.r == 0) continue;
            return {whole(), {}};
        }
        ofGLRect b = ofGLPrimitiveDrawer::bounds(p, ofGLPrimitiveDrawer::meshOf(mask.pending[i]));
        if (b.empty()) continue;
        b = b.inflated(reach);
        extent.box.unite(b);
        addOutlineCorners(p, b, reach, corners);
    }
    bool inside = whole().contains(extent.box);
    extent.box = extent.box.intersected(whole()).snapped();
    extent.cover.outline = ofGLClipToBox(ofGLConvexHull(std::move(corners)), extent.box);
    extent.cover.inside = inside && !extent.cover.outline.empty();
    return extent;
}

void ofGLLayer::flushWhole(Buffer& buffer, ofGLPrimitiveDrawer& drawer) {
    if (buffer.pending.empty()) return;
    if (!buffer.pendingCleared && !(buffer.valid(whole()) == whole())) repair(buffer, drawer);
    replay(buffer, buffer.pending, whole(), drawer);
    buffer.markWhole();
    buffer.dropPending();
}

void ofGLLayer::flushLimited(Buffer& buffer, const ofGLRect& region, Cover cover, ofGLPrimitiveDrawer& drawer) {
    if (!region.empty()) replay(buffer, buffer.pending, region, drawer);
    buffer.markLimitedTo(region, std::move(cover));
    buffer.keepPendingAsHistory();
}

// Brings a partly stale buffer back to what whole-buffer drawing would hold. The kept history
// starts with a clear, so it redraws the buffer on its own.
void ofGLLayer::repair(Buffer& buffer, ofGLPrimitiveDrawer& drawer) {
    if (buffer.history.empty()) {
        textures.bind(buffer.which);
        textures.scissor(whole(), std::nullopt);
        ofPrimitive clear;
        clear.kind = ofPrimitiveKind::Clear;
        clear.color = buffer.initial;
        drawer.draw(clear, {});
    } else {
        replay(buffer, buffer.history, whole(), drawer);
    }
    buffer.markWhole();
}

void ofGLLayer::replay(const Buffer& buffer, const std::vector<Deferred>& list, const ofGLRect& region,
                       ofGLPrimitiveDrawer& drawer) {
    textures.bind(buffer.which);
    drawer.setCullBox(region);
    std::optional<ofScissorBox> user;  // layer pixels
    textures.scissor(region, user);
    for (const Deferred& d : list) {
        const ofPrimitive& p = d.primitive;
        std::optional<ofScissorBox> box = p.kind == ofPrimitiveKind::ScissorBegin ? ofScissorBoxOf(p) : std::nullopt;
        if (box) {
            drawer.flush();
            user = box;
            textures.scissor(region, user);
        } else if (p.kind == ofPrimitiveKind::ScissorEnd) {
            drawer.flush();
            user.reset();
            textures.scissor(region, user);
        } else if (p.kind == ofPrimitiveKind::Clear && !user) {
            // A clear of all the texture holds is far cheaper for the driver than a scissored
            // one, and what lies outside the region is stale anyway.
            drawer.flush();
            textures.scissor(whole(), user);
            drawer.draw(p, {});
            textures.scissor(region, user);
        } else {
            drawer.draw(p, ofGLPrimitiveDrawer::meshOf(d));
        }
    }
    drawer.flush();
}

// ---- compositing ---------------------------------------------------------------------------

void ofGLLayer::drawComposite(const ofPrimitive& composite, const ofGLRect& region, bool multisampling) {
    if (region.empty() || composite.points.size() < 4 || !composite.shader || failed) return;
    GLuint program = ofGLProgramFor(*composite.shader);
    if (program == 0) return;
    const Cover& cover = mask.cover;
    std::vector<glm::vec2> shape = cover.outline.empty() ? region.corners() : ofGLClipToBox(cover.outline, region);
    if (shape.size() < 3) return;
    std::vector<CompositeCorner> fan = cornersOnQuad(shape, composite.points, width, height, textures.part());
    // Buffer pixels put one to one on window pixels sample the same unfiltered, at less cost.
    textures.setFiltering(isOneToOne(composite));
    // An outline inside the buffer has its edges where the mask is clear: smoothing them would
    // change no pixel, and costs four samples a pixel.
    if (multisampling && !cover.inside)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "tex0"), 0);
    glUniform1i(glGetUniformLocation(program, "maskTex"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures.texture(ofGLLayerTextures::Mask));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.texture(ofGLLayerTextures::Layer));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // layer pixels are premultiplied
    drawTexturedFan(fan);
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

// ---- buffers -------------------------------------------------------------------------------

bool ofGLLayer::usable() {
    if (checked) return !failed;
    checked = true;
    int limit = ofGLLayerTextures::largestSide();
    if (width <= 0 || height <= 0 || width > limit || height > limit) {
        ofLogError("ofxLayerMask") << "a layer of " << width << " x " << height
                                   << " pixels cannot be made (sizes from 1 to " << limit
                                   << " pixels); it will not be shown";
        failed = true;
    }
    return !failed;
}

bool ofGLLayer::holdStorage(const ofGLRect& area) {
    if (failed) return false;
    switch (textures.hold(area)) {
        case ofGLLayerTextures::Hold::Kept: return true;
        case ofGLLayerTextures::Hold::Remade: forgetContents(); return true;
        case ofGLLayerTextures::Hold::Failed: break;
    }
    ofLogError("ofxLayerMask") << "the buffers of a layer of " << width << " x " << height
                               << " pixels could not be made; it will not be shown";
    failed = true;
    return false;
}

// New textures hold nothing yet: stale everywhere until drawn (a repair clears to `initial`).
void ofGLLayer::forgetContents() {
    layer.markStale();
    mask.markStale();
}
