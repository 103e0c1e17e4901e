#include "ofGLDirectComposite.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <glm/mat4x4.hpp>

#include "ofGLConvexClip.h"
#include "ofGLConvexHull.h"
#include "ofGLShaderProgram.h"
#include "ofGLShapeFill.h"
#include "ofShaderSource.h"

namespace {

// Layer pixels to window pixels, from the composite's corners.
struct Affine {
    glm::vec2 origin, ax, ay;  // where layer (0, 0) lands; the step per layer pixel along x, along y

    glm::vec2 operator()(const glm::vec2& v) const { return origin + ax * v.x + ay * v.y; }
    float determinant() const { return ax.x * ay.y - ax.y * ay.x; }
    // The least that a layer pixel stretches to on the window, in any direction.
    float leastStretch() const {
        double f = glm::dot(ax, ax) + glm::dot(ay, ay), d = determinant();
        return static_cast<float>(std::sqrt(std::max(0.0, (f - std::sqrt(std::max(0.0, f * f - 4 * d * d))) / 2)));
    }
    bool axisAligned() const { return std::fabs(ax.y) < 1e-4f && std::fabs(ay.x) < 1e-4f; }
    // Turns and scales alike in every direction (no shear, no stretch).
    bool keepsProportions() const {
        const float lx = glm::length(ax), ly = glm::length(ay);
        return std::fabs(lx - ly) <= 1e-4f * std::max(lx, ly) && std::fabs(glm::dot(ax, ay)) <= 1e-4f * lx * ly;
    }
    void load() const {
        const glm::mat4 m(glm::vec4(ax, 0, 0), glm::vec4(ay, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(origin, 0, 1));
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&m[0][0]);
    }
};

Affine affineOf(const ofPrimitive& composite, int width, int height) {
    const auto& p = composite.points;
    return {p[0], (p[1] - p[0]) / static_cast<float>(width), (p[3] - p[0]) / static_cast<float>(height)};
}

bool isFilledShape(const ofPrimitive& p) {
    switch (p.kind) {
        case ofPrimitiveKind::Rectangle:
        case ofPrimitiveKind::RoundedRectangle:
        case ofPrimitiveKind::Triangle:
        case ofPrimitiveKind::Circle:
        case ofPrimitiveKind::Polygon: return p.filled;
        default: return false;
    }
}

bool breaksTheSequence(ofPrimitiveKind kind) {
    return kind == ofPrimitiveKind::Clear || kind == ofPrimitiveKind::ScissorBegin ||
           kind == ofPrimitiveKind::ScissorEnd;
}

// The mask's shapes as triangles (three points each, layer pixels) cut to the buffer: the buffer
// holds nothing beyond its edges. Fans, not balanced: the stencil counts only their union.
std::vector<glm::vec2> maskTriangles(const std::vector<ofGLDeferred>& mask, const ofGLRect& buffer) {
    std::vector<glm::vec2> all, out;
    std::vector<uint32_t> indices;
    auto keep = [&all](const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
        all.insert(all.end(), {a, b, c});
    };
    for (size_t i = 1; i < mask.size(); ++i) ofGLFillTriangles(mask[i].primitive, false, indices, keep);
    for (size_t i = 0; i + 2 < all.size(); i += 3) {
        ofGLRect box;
        for (size_t k = i; k < i + 3; ++k) box.add(all[k].x, all[k].y);
        if (buffer.contains(box)) {
            out.insert(out.end(), all.begin() + static_cast<long>(i), all.begin() + static_cast<long>(i + 3));
            continue;
        }
        std::vector<glm::vec2> cut = ofGLClipToBox({all[i], all[i + 1], all[i + 2]}, buffer);
        for (size_t k = 1; k + 1 < cut.size(); ++k) out.insert(out.end(), {cut[0], cut[k], cut[k + 1]});
    }
    return out;
}

// The mask as one axis-aligned rectangle (layer pixels), when it is that.
std::optional<ofGLRect> maskRectangle(const std::vector<ofGLDeferred>& mask) {
    if (mask.size() != 2) return std::nullopt;
    const ofPrimitive& p = mask[1].primitive;
    if (p.kind != ofPrimitiveKind::Rectangle || p.points.size() != 4) return std::nullopt;
    ofGLRect box;
    for (const auto& v : p.points) box.add(v.x, v.y);
    auto on = [](float v, float a, float b) { return std::fabs(v - a) < 1e-3f || std::fabs(v - b) < 1e-3f; };
    for (const auto& v : p.points)
        if (!on(v.x, box.x0, box.x1) || !on(v.y, box.y0, box.y1)) return std::nullopt;
    return box;
}

// The mask as one convex shape cut to the buffer (layer pixels), when it is that.
std::optional<ofGLConvexClip> maskConvexShape(const std::vector<ofGLDeferred>& mask, const ofGLRect& buffer) {
    if (mask.size() != 2) return std::nullopt;
    const ofPrimitive& p = mask[1].primitive;
    if (p.kind == ofPrimitiveKind::Polygon && !p.closed) return std::nullopt;
    ofGLConvexClip shape(ofGLClipToBox(p.points, buffer));
    if (!shape.valid()) return std::nullopt;
    return shape;
}

// Whether every primitive of the layer's drawing can be cut on the CPU: shapes, text and
// images, not meshes, and lines no thinner than a window pixel, as GL draws them.
bool contentCuttable(const std::vector<ofGLDeferred>& layer, float lineScale) {
    for (size_t i = 1; i < layer.size(); ++i) {
        const ofPrimitive& p = layer[i].primitive;
        switch (p.kind) {
            case ofPrimitiveKind::Text:
            case ofPrimitiveKind::BitmapText:
            case ofPrimitiveKind::Image: break;
            case ofPrimitiveKind::Line:
            case ofPrimitiveKind::Rectangle:
            case ofPrimitiveKind::RoundedRectangle:
            case ofPrimitiveKind::Triangle:
            case ofPrimitiveKind::Circle:
            case ofPrimitiveKind::Polygon:
                if ((p.kind == ofPrimitiveKind::Line || !p.filled) && !(p.lineWidth * lineScale >= 1)) return false;
                break;
            default: return false;
        }
    }
    return true;
}

// Whole window pixels whose centres the box holds.
ofGLRect pixelsOf(const ofGLRect& box) {
    if (box.empty()) return {};
    return {std::round(box.x0), std::round(box.y0), std::round(box.x1), std::round(box.y1)};
}

void scissorTo(const ofGLRect& box, int windowHeight) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(box.x0), windowHeight - static_cast<GLint>(box.y1), static_cast<GLsizei>(box.width()),
              static_cast<GLsizei>(box.height()));
}

void playContent(const std::vector<ofGLDeferred>& layer, const Affine& onWindow, ofGLPrimitiveDrawer& drawer) {
    drawer.setLineScale(std::sqrt(std::fabs(onWindow.determinant())));
    drawer.setPixelSize(1 / onWindow.leastStretch());
    for (size_t i = 1; i < layer.size(); ++i) {
        const ofGLDeferred& d = layer[i];
        drawer.draw(d.primitive, ofGLPrimitiveDrawer::meshOf(d));
    }
    drawer.flush();
    drawer.setLineScale(1);
    drawer.setPixelSize(1);
}

// Zero over the box (window pixels), then one inside the triangles (layer pixels, drawn under
// the composite's transform). The box is zeroed by drawing, not by a scissored clear: that
// leaves the edge samples of a multisampled stencil uncleared on this driver.
void writeStencil(const ofGLRect& box, const Affine& onWindow, const std::vector<glm::vec2>& triangles) {
    std::vector<ofGLVertex> vertices;
    vertices.reserve(triangles.size() + 6);
    const ofGLRect around = box.inflated(1);
    const glm::vec2 corners[4] = {
        {around.x0, around.y0}, {around.x1, around.y0}, {around.x1, around.y1}, {around.x0, around.y1}};
    for (int i : {0, 1, 2, 0, 2, 3}) vertices.push_back({corners[i].x, corners[i].y, 0, 0, 255, 255, 255, 255});
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    ofGLBatch::draw(GL_TRIANGLES, vertices.data(), 6, 0);
    vertices.clear();
    for (const auto& v : triangles) vertices.push_back({v.x, v.y, 0, 0, 255, 255, 255, 255});
    onWindow.load();
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    ofGLBatch::draw(GL_TRIANGLES, vertices.data(), vertices.size(), 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0);
}

void releaseStencil() {
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
}

// What every route draws with: the layer's drawing and where it lands.
struct Scene {
    const std::vector<ofGLDeferred>& layer;
    Affine onWindow;
    ofGLRect buffer;   // the whole layer, layer pixels
    ofGLRect visible;  // the window inside the caller's scissor box, window pixels, y down
    int windowHeight;
    ofGLPrimitiveDrawer& drawer;
};

// The mask one rectangle that lands axis-aligned: a scissor box cuts the layer to it.
void cutToRectangle(const Scene& s, const ofGLRect& rectangle) {
    ofGLRect shape = rectangle.intersected(s.buffer);
    ofGLRect box;
    for (glm::vec2 corner : {glm::vec2(shape.x0, shape.y0), glm::vec2(shape.x1, shape.y1)}) {
        glm::vec2 w = s.onWindow(corner);
        box.add(w.x, w.y);
    }
    box = pixelsOf(box).intersected(s.visible);
    if (shape.empty() || box.empty()) return;
    scissorTo(box, s.windowHeight);
    s.onWindow.load();
    s.drawer.setCullBox(shape.inflated(2));
    playContent(s.layer, s.onWindow, s.drawer);
}

// The mask one convex shape: each primitive cut to it on the CPU, within its bounding box.
void cutToConvex(const Scene& s, const ofGLConvexClip& shape) {
    const ofGLRect& bounds = shape.bounds();
    ofGLRect box;
    for (glm::vec2 corner : {glm::vec2(bounds.x0, bounds.y0), glm::vec2(bounds.x1, bounds.y0),
                             glm::vec2(bounds.x1, bounds.y1), glm::vec2(bounds.x0, bounds.y1)}) {
        glm::vec2 w = s.onWindow(corner);
        box.add(w.x, w.y);
    }
    box = box.inflated(1).snapped().intersected(s.visible);
    if (box.empty()) return;
    scissorTo(box, s.windowHeight);
    s.onWindow.load();
    s.drawer.setCullBox(bounds.inflated(2));
    s.drawer.setClip(&shape);
    playContent(s.layer, s.onWindow, s.drawer);
    s.drawer.setClip(nullptr);
}

// Any other mask: the stencil buffer holds its shapes, scissored to their bounding box.
void cutByStencil(const Scene& s, const std::vector<ofGLDeferred>& mask) {
    std::vector<glm::vec2> triangles = maskTriangles(mask, s.buffer);
    ofGLRect shape, box;
    for (const auto& v : triangles) {
        shape.add(v.x, v.y);
        glm::vec2 w = s.onWindow(v);
        box.add(w.x, w.y);
    }
    // Multisampling covers samples in pixels whose centres lie outside the shape.
    box = box.inflated(1).snapped().intersected(s.visible);
    if (triangles.empty() || box.empty()) return;
    scissorTo(box, s.windowHeight);
    writeStencil(box, s.onWindow, triangles);
    s.drawer.setCullBox(shape.inflated(2));
    playContent(s.layer, s.onWindow, s.drawer);
    releaseStencil();
}

}  // namespace

bool ofGLDirectComposite::layerQualifies(const std::vector<ofGLDeferred>& layer) {
    if (layer.empty()) return false;
    const ofPrimitive& clear = layer.front().primitive;
    // Buffer pixels are premultiplied: only transparent black adds nothing to the window.
    if (clear.kind != ofPrimitiveKind::Clear || clear.color != ofColor(0, 0, 0, 0)) return false;
    for (size_t i = 1; i < layer.size(); ++i)
        if (breaksTheSequence(layer[i].primitive.kind)) return false;
    return true;
}

bool ofGLDirectComposite::maskQualifies(const std::vector<ofGLDeferred>& mask) {
    if (mask.empty()) return false;
    const ofPrimitive& clear = mask.front().primitive;
    if (clear.kind != ofPrimitiveKind::Clear || clear.color.r != 0) return false;
    for (size_t i = 1; i < mask.size(); ++i) {
        const ofPrimitive& p = mask[i].primitive;
        // Full red covers wholly; a stencil cannot weigh partial coverage.
        if (!isFilledShape(p) || p.color.r != 255 || p.color.a != 255) return false;
    }
    return true;
}

bool ofGLDirectComposite::draw(const std::vector<ofGLDeferred>& layer, const std::vector<ofGLDeferred>& mask,
                               const ofPrimitive& composite, int layerWidth, int layerHeight, const Window& window,
                               ofGLPrimitiveDrawer& drawer) {
    if (!window.alphaBlending || composite.points.size() < 4 || layerWidth <= 0 || layerHeight <= 0) return false;
    if (!layerQualifies(layer) || !maskQualifies(mask)) return false;
    // A shader pair that failed shows nothing, whichever route.
    if (!composite.shader || ofGLProgramFor(*composite.shader) == 0) return false;
    const Affine onWindow = affineOf(composite, layerWidth, layerHeight);
    const float area = std::fabs(onWindow.determinant());
    if (!(area > 1e-8f)) return false;

    const ofGLRect buffer(0, 0, static_cast<float>(layerWidth), static_cast<float>(layerHeight));
    ofGLRect visible(0, 0, static_cast<float>(window.width), static_cast<float>(window.height));
    if (window.scissor) visible = visible.intersected(*window.scissor);
    if (layer.size() < 2 || mask.size() < 2) return true;  // nothing drawn, or nothing covered

    const Scene scene{layer, onWindow, buffer, visible, window.height, drawer};
    std::optional<ofGLRect> rectangle = maskRectangle(mask);
    if (rectangle && onWindow.axisAligned()) {
        cutToRectangle(scene, *rectangle);
        return true;
    }
    if (window.cutToConvexMasks && onWindow.keepsProportions() && contentCuttable(layer, std::sqrt(area))) {
        if (std::optional<ofGLConvexClip> convex = maskConvexShape(mask, buffer)) {
            cutToConvex(scene, *convex);
            return true;
        }
    }
    if (!window.hasStencil) return false;
    cutByStencil(scene, mask);
    return true;
}
