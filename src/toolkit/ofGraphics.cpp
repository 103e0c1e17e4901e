/*
 * Turns immediate-mode drawing calls into ofPrimitive records. Each call snapshots colour, fill,
 * line width and matrix, transforms its points and hands the record to the current renderer. One
 * static GraphicsState holds the matrix and style stacks, background colour, circle resolution,
 * the stack of layer or mask targets and the shape being built. ofBeginTarget and ofEndTarget
 * bracket drawing into a layer: inside, the matrix starts at identity, and on exit the outer
 * matrix, matrix-stack depth and style come back. With no renderer set, submissions are dropped.
 */
#include "ofGraphics.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "ofAppRunner.h"
#include "ofGlyphAtlas.h"
#include "ofGraphicsState.h"
#include "ofLog.h"
#include "ofTessellator.h"

namespace {

constexpr size_t kMaxStylePushes = 32;

struct Target {
    int layer = -1;
    bool mask = false;
    int width = 0, height = 0;
    glm::mat4 savedMatrix{1.0f};
    // ofPopMatrix will not pop below this depth, and ofEndTarget cuts the stack back to it.
    size_t savedMatrixDepth = 0;
    ofStyle savedStyle;
};

struct GraphicsState {
    glm::mat4 matrix{1.0f};
    std::vector<glm::mat4> matrixStack;
    ofStyle style;
    std::vector<ofStyle> styleStack;
    ofColor background{200, 200, 200};
    int circleResolution = 20;
    std::vector<Target> targets;  // empty: the window
    std::vector<glm::vec2> shape;
};

// A function-local static, so the state exists on first use whatever order files initialise in.
GraphicsState& state() {
    static GraphicsState s;
    return s;
}

std::shared_ptr<ofBaseRenderer>& rendererSlot() {
    static std::shared_ptr<ofBaseRenderer> renderer;
    return renderer;
}

// Shape points are stored already transformed by the current matrix; makePrimitive also keeps that
// matrix on the primitive.
glm::vec2 toTarget(float x, float y) { return ofLocalToTarget(state().matrix, x, y); }

ofPrimitive makePrimitive(ofPrimitiveKind kind) {
    ofPrimitive p;
    p.kind = kind;
    p.color = state().style.color;
    p.filled = state().style.filled;
    p.lineWidth = state().style.lineWidth;
    p.matrix = state().matrix;
    return p;
}

// Points around an ellipse-free circle of the given resolution, in local coordinates.
void addArc(std::vector<glm::vec2>& out, float cx, float cy, float radius, float fromDeg, float toDeg, int segments) {
    // segments + 1 points include both end angles. For example, 4 segments from 180 to 270 give
    // 180, 202.5, 225, 247.5 and 270.
    for (int i = 0; i <= segments; ++i) {
        float a = glm::radians(fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(segments));
        out.push_back(toTarget(cx + radius * std::cos(a), cy + radius * std::sin(a)));
    }
}

}  // namespace

// ---- renderer slot and targets -------------------------------------------------------------

ofBaseRenderer* ofGetCurrentRenderer() { return rendererSlot().get(); }

void ofSetCurrentRenderer(std::shared_ptr<ofBaseRenderer> renderer) { rendererSlot() = std::move(renderer); }

void ofSubmitPrimitive(ofPrimitive&& primitive) {
    ofBaseRenderer* renderer = ofGetCurrentRenderer();
    if (!renderer) return;
    const auto& targets = state().targets;
    // Control primitives keep the layer fields their caller set. All others go to the innermost
    // target, or to layer -1 for the window.
    bool control = primitive.kind == ofPrimitiveKind::LayerBegin || primitive.kind == ofPrimitiveKind::LayerEnd ||
                   primitive.kind == ofPrimitiveKind::MaskBegin || primitive.kind == ofPrimitiveKind::MaskEnd ||
                   primitive.kind == ofPrimitiveKind::Composite;
    if (!control) {
        primitive.layer = targets.empty() ? -1 : targets.back().layer;
        primitive.intoMask = !targets.empty() && targets.back().mask;
    }
    renderer->submit(std::move(primitive));
}

void ofBeginTarget(int layer, bool mask, int width, int height) {
    GraphicsState& s = state();
    Target t;
    t.layer = layer;
    t.mask = mask;
    t.width = width;
    t.height = height;
    t.savedMatrix = s.matrix;
    t.savedMatrixDepth = s.matrixStack.size();
    t.savedStyle = s.style;
    s.targets.push_back(t);
    // Drawing in a target starts from the target's own origin, not the outer transform.
    s.matrix = glm::mat4(1.0f);
}

void ofEndTarget() {
    GraphicsState& s = state();
    if (s.targets.empty()) return;
    Target t = s.targets.back();
    s.targets.pop_back();
    s.matrix = t.savedMatrix;
    // Pushes left unpopped inside the target are discarded.
    s.matrixStack.resize(std::min(s.matrixStack.size(), t.savedMatrixDepth));
    s.style = t.savedStyle;
}

glm::vec2 ofGetTargetSize() {
    const auto& targets = state().targets;
    if (!targets.empty()) return {targets.back().width, targets.back().height};
    return {ofGetWidth(), ofGetHeight()};
}

// The parameters are unused. Style, the style stack and the background survive a reset.
void ofResetGraphicsState(int, int) {
    GraphicsState& s = state();
    s.matrix = glm::mat4(1.0f);
    s.matrixStack.clear();
    s.targets.clear();
    s.shape.clear();
}

int ofGetViewportHeight() { return static_cast<int>(ofGetTargetSize().y); }

// ---- background and clear ------------------------------------------------------------------

void ofBackground(const ofColor& color) {
    state().background = color;
    // Stored for ofGetBackgroundColor and also submitted, so the current target is cleared now.
    ofPrimitive p = makePrimitive(ofPrimitiveKind::Clear);
    p.color = color;
    ofSubmitPrimitive(std::move(p));
}
void ofBackground(int grey, int alpha) { ofBackground(ofColor(grey, alpha)); }
void ofBackground(int r, int g, int b, int alpha) { ofBackground(ofColor(r, g, b, alpha)); }
ofColor ofGetBackgroundColor() { return state().background; }

namespace {
// A colour component 0 to 255 from a float; NaN reads as 0.
int componentByte(float v) { return v >= 255 ? 255 : (v > 0 ? static_cast<int>(v) : 0); }
}  // namespace

void ofClear(float r, float g, float b, float a) {
    ofPrimitive p = makePrimitive(ofPrimitiveKind::Clear);
    // For example, ofClear(300, -5, 127.9, a) gives components 255, 0 and 127.
    p.color = ofColor(componentByte(r), componentByte(g), componentByte(b), componentByte(a));
    ofSubmitPrimitive(std::move(p));
}
void ofClear(float grey, float a) { ofClear(grey, grey, grey, a); }

// ---- style ---------------------------------------------------------------------------------

void ofSetColor(const ofColor& color) { state().style.color = color; }
void ofSetColor(const ofColor& color, int alpha) { state().style.color = ofColor(color, alpha); }
void ofSetColor(int grey) { ofSetColor(ofColor(grey)); }
void ofSetColor(int r, int g, int b) { ofSetColor(ofColor(r, g, b)); }
void ofSetColor(int r, int g, int b, int a) { ofSetColor(ofColor(r, g, b, a)); }
void ofFill() { state().style.filled = true; }
void ofNoFill() { state().style.filled = false; }
void ofSetLineWidth(float width) { state().style.lineWidth = width; }
const ofStyle& ofGetStyle() { return state().style; }

void ofPushStyle() {
    GraphicsState& s = state();
    // More than 32 nested pushes are refused with a log, so an unmatched ofPushStyle cannot grow
    // the stack without bound.
    if (s.styleStack.size() >= kMaxStylePushes) {
        ofLogError("ofGraphics") << "ofPushStyle(): maximum number of style pushes (32) reached";
        return;
    }
    s.styleStack.push_back(s.style);
}

void ofPopStyle() {
    GraphicsState& s = state();
    // Popping an empty stack leaves the style unchanged.
    if (s.styleStack.empty()) return;
    s.style = s.styleStack.back();
    s.styleStack.pop_back();
}

void ofSetCircleResolution(int resolution) { state().circleResolution = resolution; }
int ofGetCircleResolution() { return state().circleResolution; }

// ---- transform -----------------------------------------------------------------------------

void ofPushMatrix() { state().matrixStack.push_back(state().matrix); }

void ofPopMatrix() {
    GraphicsState& s = state();
    // Pops stop at the depth saved when the innermost target began, so drawing inside a target
    // cannot restore a matrix from outside it.
    if (s.matrixStack.size() <= (s.targets.empty() ? 0 : s.targets.back().savedMatrixDepth)) return;
    s.matrix = s.matrixStack.back();
    s.matrixStack.pop_back();
}

// glm::translate post-multiplies, so the newest transform is the first applied to points.
void ofTranslate(float x, float y, float z) { state().matrix = glm::translate(state().matrix, glm::vec3(x, y, z)); }
void ofTranslate(const glm::vec2& offset) { ofTranslate(offset.x, offset.y); }
void ofTranslate(const glm::vec3& offset) { ofTranslate(offset.x, offset.y, offset.z); }

void ofRotateDeg(float degrees) {
    // Rotates about z, turning x toward y, which is clockwise on screen when y points down.
    state().matrix = glm::rotate(state().matrix, glm::radians(degrees), glm::vec3(0, 0, 1));
}

void ofScale(float x, float y, float z) { state().matrix = glm::scale(state().matrix, glm::vec3(x, y, z)); }

const glm::mat4& ofGetCurrentMatrix() { return state().matrix; }

// ---- shapes --------------------------------------------------------------------------------

void ofDrawLine(float x1, float y1, float x2, float y2) {
    ofPrimitive p = makePrimitive(ofPrimitiveKind::Line);
    p.points = {toTarget(x1, y1), toTarget(x2, y2)};
    ofSubmitPrimitive(std::move(p));
}

void ofDrawRectangle(float x, float y, float w, float h) {
    ofPrimitive p = makePrimitive(ofPrimitiveKind::Rectangle);
    p.points = {toTarget(x, y), toTarget(x + w, y), toTarget(x + w, y + h), toTarget(x, y + h)};
    ofSubmitPrimitive(std::move(p));
}

void ofDrawRectangle(const ofRectangle& rect) { ofDrawRectangle(rect.x, rect.y, rect.width, rect.height); }

void ofDrawRectRounded(float x, float y, float w, float h, float radius) {
    // Negative sizes are normalised. The radius is clamped to half the shorter side, so a 40 by 10
    // box with radius 8 gets radius 5.
    float left = std::min(x, x + w), top = std::min(y, y + h);
    float width = std::fabs(w), height = std::fabs(h);
    float r = std::max(0.0f, std::min(radius, std::min(width, height) * 0.5f));
    // A quarter of the circle resolution per corner, at least one. For example, 20 gives 5
    // segments, 6 points per corner and 24 points in all.
    int segments = std::max(1, state().circleResolution / 4);
    ofPrimitive p = makePrimitive(ofPrimitiveKind::RoundedRectangle);
    p.radius = r;
    p.points.reserve(static_cast<size_t>(segments + 1) * 4);
    // Corner arcs run top-left, top-right, bottom-right, bottom-left in y-down angles, tracing one
    // outline.
    addArc(p.points, left + r, top + r, r, 180, 270, segments);
    addArc(p.points, left + width - r, top + r, r, 270, 360, segments);
    addArc(p.points, left + width - r, top + height - r, r, 0, 90, segments);
    addArc(p.points, left + r, top + height - r, r, 90, 180, segments);
    ofSubmitPrimitive(std::move(p));
}

void ofDrawRectRounded(const ofRectangle& rect, float radius) {
    ofDrawRectRounded(rect.x, rect.y, rect.width, rect.height, radius);
}

void ofDrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    ofPrimitive p = makePrimitive(ofPrimitiveKind::Triangle);
    p.points = {toTarget(x1, y1), toTarget(x2, y2), toTarget(x3, y3)};
    ofSubmitPrimitive(std::move(p));
}

void ofDrawCircle(float x, float y, float radius) {
    // At least 3 points, and the first is not repeated, unlike addArc's closed ranges.
    int n = std::max(3, state().circleResolution);
    ofPrimitive p = makePrimitive(ofPrimitiveKind::Circle);
    // The radius stays in local units beside a transformed centre.
    p.center = toTarget(x, y);
    p.radius = radius;
    p.points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        float a = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / static_cast<float>(n);
        p.points.push_back(toTarget(x + radius * std::cos(a), y + radius * std::sin(a)));
    }
    ofSubmitPrimitive(std::move(p));
}

void ofBeginShape() { state().shape.clear(); }

void ofVertex(float x, float y) { state().shape.push_back(toTarget(x, y)); }
void ofVertex(const glm::vec3& point) { ofVertex(point.x, point.y); }

void ofEndShape(bool close) {
    ofPrimitive p = makePrimitive(ofPrimitiveKind::Polygon);
    // A moved-from vector is left in a valid but unspecified state, hence the clear.
    p.points = std::move(state().shape);
    state().shape.clear();
    p.closed = close;
    // Only filled shapes are tessellated. Outlines use the points alone.
    if (p.filled) p.triangles = ofTessellate({p.points});
    ofSubmitPrimitive(std::move(p));
}

void ofSubmitText(ofPrimitiveKind kind, const std::shared_ptr<const ofGlyphAtlas>& atlas, const std::string& text,
                  float x, float y) {
    ofPrimitive p = makePrimitive(kind);
    // The ink box is measured in local units and its corners are then transformed: points[0] is
    // the baseline origin and points[1] to points[4] are the box.
    ofRectangle box = ofTextBounds(*atlas, text, x, y);
    p.points = {toTarget(x, y), toTarget(box.x, box.y), toTarget(box.x + box.width, box.y),
                toTarget(box.x + box.width, box.y + box.height), toTarget(box.x, box.y + box.height)};
    p.text = text;
    p.fontName = atlas->name;
    p.fontSize = atlas->size;
    p.atlas = atlas;
    ofSubmitPrimitive(std::move(p));
}

void ofDrawBitmapString(const std::string& text, float x, float y) {
    auto atlas = ofBitmapFontAtlas();
    // Without a bitmap font atlas the text is skipped.
    if (atlas) ofSubmitText(ofPrimitiveKind::BitmapText, atlas, text, x, y);
}

// ---- drawing state -------------------------------------------------------------------------

namespace {
void submitState(ofPrimitiveKind kind) { ofSubmitPrimitive(makePrimitive(kind)); }
}  // namespace

void ofEnableAntiAliasing() { submitState(ofPrimitiveKind::MultisampleOn); }
void ofDisableAntiAliasing() { submitState(ofPrimitiveKind::MultisampleOff); }

void ofEnableSmoothing() {
    // Smoothing and blending bypass the primitive stream and are set on the renderer directly.
    if (auto* r = ofGetCurrentRenderer()) r->setLineSmoothing(true);
}
void ofDisableSmoothing() {
    if (auto* r = ofGetCurrentRenderer()) r->setLineSmoothing(false);
}
void ofEnableAlphaBlending() {
    if (auto* r = ofGetCurrentRenderer()) r->setAlphaBlending(true);
}
void ofDisableAlphaBlending() {
    if (auto* r = ofGetCurrentRenderer()) r->setAlphaBlending(false);
}

void ofBeginScissor(int x, int y, int w, int h) {
    ofPrimitive p = makePrimitive(ofPrimitiveKind::ScissorBegin);
    // Stored untransformed: the corner in points[0] and the size in points[1].
    p.points = {glm::vec2(x, y), glm::vec2(w, h)};
    ofSubmitPrimitive(std::move(p));
}

void ofEndScissor() { submitState(ofPrimitiveKind::ScissorEnd); }

const char* ofPrimitiveKindName(ofPrimitiveKind kind) {
    switch (kind) {
        case ofPrimitiveKind::Clear: return "clear";
        case ofPrimitiveKind::Line: return "line";
        case ofPrimitiveKind::Rectangle: return "rectangle";
        case ofPrimitiveKind::RoundedRectangle: return "rounded rectangle";
        case ofPrimitiveKind::Triangle: return "triangle";
        case ofPrimitiveKind::Circle: return "circle";
        case ofPrimitiveKind::Polygon: return "polygon";
        case ofPrimitiveKind::Text: return "text";
        case ofPrimitiveKind::BitmapText: return "bitmap text";
        case ofPrimitiveKind::Image: return "image";
        case ofPrimitiveKind::Mesh: return "mesh";
        case ofPrimitiveKind::LayerBegin: return "layer begin";
        case ofPrimitiveKind::LayerEnd: return "layer end";
        case ofPrimitiveKind::MaskBegin: return "mask begin";
        case ofPrimitiveKind::MaskEnd: return "mask end";
        case ofPrimitiveKind::Composite: return "composite";
        case ofPrimitiveKind::ScissorBegin: return "scissor begin";
        case ofPrimitiveKind::ScissorEnd: return "scissor end";
        case ofPrimitiveKind::MultisampleOn: return "multisample on";
        case ofPrimitiveKind::MultisampleOff: return "multisample off";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}
