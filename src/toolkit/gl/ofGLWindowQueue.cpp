#include "ofGLWindowQueue.h"

#include <algorithm>

namespace {

bool isState(ofPrimitiveKind kind) {
    return kind == ofPrimitiveKind::ScissorBegin || kind == ofPrimitiveKind::ScissorEnd ||
           kind == ofPrimitiveKind::MultisampleOn || kind == ofPrimitiveKind::MultisampleOff;
}

}  // namespace

void ofGLWindowQueue::push(ofPrimitive&& primitive) {
    if (primitive.kind == ofPrimitiveKind::ScissorBegin && primitive.points.size() >= 2) scissorOpen = true;
    if (primitive.kind == ofPrimitiveKind::ScissorEnd) scissorOpen = false;
    if (primitive.kind == ofPrimitiveKind::Clear && !scissorOpen && dropping) dropDrawing();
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
