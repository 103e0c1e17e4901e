// Toolkit-internal: draws the drawing kinds of ofPrimitive (clears, shapes, text runs, images,
// meshes) into whatever buffer is bound, through the fixed-function pipeline. The caller sets
// up the target (framebuffer, viewport, projection in target pixels, scissor); control kinds
// (layers, scissors, multisampling) are the caller's too.
//
// Text and images get their textures here on first use; the textures live until the atlas or
// the image data goes (ofReleaseTextureHook).
#pragma once

#include <functional>
#include <glm/vec3.hpp>
#include <vector>

#include "ofGLBatch.h"
#include "ofGLRect.h"
#include "ofRenderer.h"
#include "ofVboMesh.h"

class ofGLPrimitiveDrawer {
public:
    // The vertices of a Mesh primitive: the mesh's own, or a copy kept with a deferred primitive.
    struct MeshVertices {
        const glm::vec3* data = nullptr;
        size_t count = 0;
        ofPrimitiveMode mode = OF_PRIMITIVE_TRIANGLES;
    };
    static MeshVertices meshOf(const ofPrimitive& primitive);

    // Primitives whose pixels all fall outside this box (target pixels) are skipped. Skipping
    // never changes a pixel: the bounds are inflated past line widths and smoothing.
    void setCullBox(const ofGLRect& box) { cullBox = box; }
    // Line widths are multiplied by this (a composite drawn scaled); 1 normally.
    void setLineScale(float scale) { lineScale = scale; }

    void draw(const ofPrimitive& primitive, const MeshVertices& mesh);
    // Draws what the batch has gathered; call before anything else touches the target. The
    // hook runs first (the renderer plays its kept window drawing there).
    void flush() {
        if (beforeFlush) beforeFlush();
        batch.flush();
    }
    void setBeforeFlush(std::function<void()> hook) { beforeFlush = std::move(hook); }

    // Conservative pixel bounds of what the primitive can touch, in target pixels; a Clear
    // touches everything (an unbounded box).
    static ofGLRect bounds(const ofPrimitive& primitive, const MeshVertices& mesh);

    // Textures of images with no transparent pixel; a released texture must be forgotten, as
    // GL reuses the name.
    static void forgetTexture(GLuint texture);

private:
    void drawFilled(const ofPrimitive& p);
    void drawOutline(const ofPrimitive& p);
    void drawText(const ofPrimitive& p);
    void drawImage(const ofPrimitive& p);
    void drawMesh(const ofPrimitive& p, const MeshVertices& mesh);
    void drawStrip(GLenum mode, const std::vector<glm::vec2>& points, const ofColor& color, float lineWidth);

    ofGLBatch batch;
    std::function<void()> beforeFlush;
    ofGLRect cullBox;
    float lineScale = 1;
    std::vector<ofGLVertex> scratch;
    bool loggedTooLarge = false;
};
