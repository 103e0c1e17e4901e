// ofVboMesh: vertices drawn as line segments, a line strip, a loop or triangles, under the
// current transform (the renderer applies the transform; the vertices stay as given).
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

enum ofPrimitiveMode {
    OF_PRIMITIVE_TRIANGLES,
    OF_PRIMITIVE_LINES,
    OF_PRIMITIVE_LINE_STRIP,
    OF_PRIMITIVE_LINE_LOOP,
    OF_PRIMITIVE_POINTS,
};

class ofVboMesh {
public:
    void setMode(ofPrimitiveMode mode) { this->mode = mode; }
    ofPrimitiveMode getMode() const { return mode; }

    void addVertex(const glm::vec3& vertex);
    void reserve(size_t count) { vertices.reserve(count); }
    void clear();
    size_t getNumVertices() const { return vertices.size(); }
    const std::vector<glm::vec3>& getVertices() const { return vertices; }

    // Draws in the current colour and line width.
    void draw() const;

    // Bumped by every change, so a renderer knows when to upload the vertices again.
    uint64_t getVersion() const { return version; }

private:
    ofPrimitiveMode mode = OF_PRIMITIVE_TRIANGLES;
    std::vector<glm::vec3> vertices;
    uint64_t version = 0;
};
