// Toolkit-internal: a primitive kept to be drawn later (window drawing until it is played, layer
// and mask drawing until the composite), with a copy of its mesh's vertices, since a mesh may
// change or go before then.
#pragma once

#include <glm/vec3.hpp>
#include <utility>
#include <vector>

#include "ofRenderer.h"
#include "ofVboMesh.h"

struct ofGLDeferred {
    ofPrimitive primitive;                // its `mesh` is null: the copy below stands for it
    std::vector<glm::vec3> meshVertices;  // local coordinates, taken to target pixels by its matrix
    ofPrimitiveMode meshMode = OF_PRIMITIVE_TRIANGLES;

    // Keeps the primitive, with a copy of its mesh's vertices in place of the mesh.
    static ofGLDeferred keep(ofPrimitive&& primitive) {
        ofGLDeferred kept;
        if (primitive.kind == ofPrimitiveKind::Mesh && primitive.mesh) {
            kept.meshVertices = primitive.mesh->getVertices();
            kept.meshMode = primitive.mesh->getMode();
            primitive.mesh = nullptr;
        }
        kept.primitive = std::move(primitive);
        return kept;
    }
};
