#include "ofGLWindowQueue.h"

#include <algorithm>

#include "ofGLWindowCover.h"
#include "ofScissorBox.h"

namespace {

bool isState(ofPrimitiveKind kind) {
    return kind == ofPrimitiveKind::ScissorBegin || kind == ofPrimitiveKind::ScissorEnd ||
           kind == ofPrimitiveKind::MultisampleOn || kind == ofPrimitiveKind::MultisampleOff;
}

// Rectangles and triangles are filled as fans from their first corner, so their outline is
// the outline of what is filled.
bool isOpaqueConvexFill(const ofPrimitive& p) {
    bool convex = (p.kind == ofPrimitiveKind::Rectangle && p.points.size() == 4) ||
                  (p.kind == ofPrimitiveKind::Triangle && p.points.size() == 3);
    return convex && p.filled && p.color.a == 255;
}

ofPrimitive clearIn(const ofColor& color) {
    ofPrimitive clear;
    clear.kind = ofPrimitiveKind::Clear;
    clear.color = color;
    return clear;
}

// Sample positions lie inside their pixels; a pixel to spare also absorbs rounding.
constexpr float kCoverMargin = 1;

}  // namespace

void ofGLWindowQueue::setWindowSize(int width, int height) {
    window = ofGLRect(0, 0, static_cast<float>(width), static_cast<float>(height));
}

void ofGLWindowQueue::push(ofPrimitive&& primitive, bool scissorApplied) {
    if (primitive.kind == ofPrimitiveKind::ScissorBegin && ofScissorBoxOf(primitive)) scissorKept = true;
    if (primitive.kind == ofPrimitiveKind::ScissorEnd) scissorKept = false;
    // Until a scissor entry is kept, the box is what the window has applied (whoever set it).
    bool scissored = scissorKept.value_or(scissorApplied);
    if (fillsAsClears && !scissored && isOpaqueConvexFill(primitive) && keepAsClear(primitive)) return;
    keep(std::move(primitive), scissored);
}

void ofGLWindowQueue::keep(ofPrimitive&& primitive, bool scissored) {
    if (primitive.kind == ofPrimitiveKind::Clear && !scissored && dropping) dropDrawing();
    entries.push_back(ofGLDeferred::keep(std::move(primitive)));
}

bool ofGLWindowQueue::keepAsClear(ofPrimitive& fill) {
    if (ofGLConvexHoldsBox(fill.points, window, kCoverMargin)) {
        keep(clearIn(fill.color), false);
        return true;
    }
    if (entries.empty() || !isOpaqueConvexFill(entries.back().primitive)) return false;
    ofGLPairCover cover = ofGLCoverOfPair(entries.back().primitive.points, fill.points, window, kCoverMargin);
    if (!cover.covers) return false;
    // The earlier fill was kept with no box open either: nothing came between the two.
    ofPrimitive first = std::move(entries.back().primitive);
    entries.pop_back();
    keep(clearIn(cover.firstIsLarger ? first.color : fill.color), false);
    keep(cover.firstIsLarger ? std::move(fill) : std::move(first), false);
    return true;
}

void ofGLWindowQueue::dropDrawing() {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const ofGLDeferred& d) { return !isState(d.primitive.kind); }),
                  entries.end());
}
