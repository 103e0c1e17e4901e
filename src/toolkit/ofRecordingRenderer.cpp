/*
 * Records what is drawn, for tests. beginFrame counts frames and empties the list. submit appends
 * each primitive, first turning mesh vertices into points. The query methods filter the list and
 * return pointers into it. Layers are only sizes with an index.
 */
#include "ofRecordingRenderer.h"

#include <glm/vec4.hpp>

#include "ofVboMesh.h"

void ofRecordingRenderer::beginFrame(int, int) {
    ++frames;
    // The list is emptied here, so it only holds the current frame's primitives.
    list.clear();
}

int ofRecordingRenderer::createLayer(int width, int height) {
    layerSizes.push_back({width, height});
    // An id is an index into layerSizes, starting at 0. destroyLayer removes nothing, so an id is
    // never reused.
    return static_cast<int>(layerSizes.size()) - 1;
}

void ofRecordingRenderer::submit(ofPrimitive&& primitive) {
    // Meshes keep their vertices for the renderer to transform; resolve them here for tests.
    if (primitive.kind == ofPrimitiveKind::Mesh && primitive.mesh) {
        for (const auto& v : primitive.mesh->getVertices()) {
            // Each vertex goes through the primitive's matrix and its z is dropped. The results
            // are appended after any points already there.
            glm::vec4 p = primitive.matrix * glm::vec4(v.x, v.y, v.z, 1.0f);
            primitive.points.emplace_back(p.x, p.y);
        }
    }
    list.push_back(std::move(primitive));
}

std::vector<const ofPrimitive*> ofRecordingRenderer::where(
    const std::function<bool(const ofPrimitive&)>& test) const {
    // The pointers refer into `list` and hold only until it next changes, through submit, clear or
    // beginFrame.
    std::vector<const ofPrimitive*> found;
    for (const ofPrimitive& p : list)
        if (test(p)) found.push_back(&p);
    return found;
}

std::vector<const ofPrimitive*> ofRecordingRenderer::ofKind(ofPrimitiveKind kind) const {
    return where([kind](const ofPrimitive& p) { return p.kind == kind; });
}

std::vector<const ofPrimitive*> ofRecordingRenderer::texts(const std::string& text) const {
    return where([&text](const ofPrimitive& p) {
        return (p.kind == ofPrimitiveKind::Text || p.kind == ofPrimitiveKind::BitmapText) && p.text == text;
    });
}
