#include "ofGLWindowQueue.h"

#include <algorithm>

namespace {

bool isState(ofPrimitiveKind kind) {
    return kind == ofPrimitiveKind::ScissorBegin || kind == ofPrimitiveKind::ScissorEnd ||
           kind == ofPrimitiveKind::MultisampleOn || kind == ofPrimitiveKind::MultisampleOff;
}

}  // namespace

void ofGLWindowQueue::push(ofPrimitive&& primitive, bool scissorApplied) {
    if (primitive.kind == ofPrimitiveKind::ScissorBegin && primitive.points.size() >= 2) scissorKept = true;
    if (primitive.kind == ofPrimitiveKind::ScissorEnd) scissorKept = false;
    // Until a scissor entry is kept, the box is what the window has applied (whoever set it).
    bool scissored = scissorKept.value_or(scissorApplied);
    if (primitive.kind == ofPrimitiveKind::Clear && !scissored && dropping) dropDrawing();
    ofGLDeferred kept;
    if (primitive.kind == ofPrimitiveKind::Mesh && primitive.mesh) {
        // The mesh may change or go before the queue is played.
        kept.meshVertices = primitive.mesh->getVertices();
        kept.meshMode = primitive.mesh->getMode();
        primitive.mesh = nullptr;
    }
    kept.primitive = std::move(primitive);
    entries.push_back(std::move(kept));
}

void ofGLWindowQueue::dropDrawing() {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const ofGLDeferred& d) { return !isState(d.primitive.kind); }),
                  entries.end());
}
