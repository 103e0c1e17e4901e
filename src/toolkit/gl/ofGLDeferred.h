// Toolkit-internal: a primitive kept to be drawn later (into a layer or its mask at the
// composite), with a copy of its mesh's vertices, since a mesh may change before then.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "ofRenderer.h"
#include "ofVboMesh.h"

struct ofGLDeferred {
    ofPrimitive primitive;
    std::vector<glm::vec3> meshVertices;  // layer pixels before the primitive's matrix
    ofPrimitiveMode meshMode = OF_PRIMITIVE_TRIANGLES;
};
