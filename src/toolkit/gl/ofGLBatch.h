// Toolkit-internal: vertices gathered across primitives and drawn with one client-array call,
// so a frame of many small shapes costs few GL calls. A batch holds one kind of drawing (plain
// triangles, lines of one width, or triangles textured by one texture); asking for another kind
// draws what was gathered first, so the order of drawing never changes.
//
// Triangles that are wholly opaque (opaque colour, and an opaque texture if any) are drawn with
// blending off: blending them would give the very same pixels, and the software rasteriser
// fills a third faster without reading what lies beneath.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "ofColor.h"

struct ofGLVertex {
    float x, y;  // target pixels, y down
    float u, v;  // texture coordinates, 0 to 1 (textured batches only)
    uint8_t r, g, b, a;
};

class ofGLBatch {
public:
    // Prepares for vertices of the given kind, drawing the gathered ones first if they differ.
    void useTriangles(bool opaque);
    void useLines(float lineWidth);
    void useTexturedTriangles(GLuint texture, bool opaque);

    void add(float x, float y, const ofColor& color) { vertices.push_back({x, y, 0, 0, color.r, color.g, color.b, color.a}); }
    void add(float x, float y, float u, float v, const ofColor& color) {
        vertices.push_back({x, y, u, v, color.r, color.g, color.b, color.a});
    }

    // Draws what was gathered.
    void flush();

    // One immediate draw call of the given vertices (textured when texture is not 0).
    static void draw(GLenum mode, const ofGLVertex* first, size_t count, GLuint texture);

private:
    enum class Kind { None, Triangles, Lines, Textured };
    void use(Kind kind, float lineWidth, GLuint texture, bool opaque);

    Kind kind = Kind::None;
    bool opaque = false;
    float lineWidth = 1;
    GLuint texture = 0;
    std::vector<ofGLVertex> vertices;
};
