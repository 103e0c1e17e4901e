// Toolkit-internal: draws the drawing kinds of ofPrimitive (clears, shapes, text runs, images,
// meshes) into whatever buffer is bound, through the fixed-function pipeline. The caller sets
// up the target (framebuffer, viewport, projection in target pixels, scissor); control kinds
// (layers, scissors, multisampling) are the caller's too.
//
// Text and images get their textures here on first use; the textures live until the atlas or
// the image data goes (ofReleaseTextureHook).
#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "ofGLBatch.h"
#include "ofGLConvexClip.h"
#include "ofGLDeferred.h"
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
    static MeshVertices meshOf(const ofGLDeferred& kept) {
        return {kept.meshVertices.data(), kept.meshVertices.size(), kept.meshMode};
    }

    // Primitives whose pixels all fall outside this box (target pixels) are skipped. Skipping
    // never changes a pixel: the bounds are inflated past line widths and smoothing.
    void setCullBox(const ofGLRect& box) { cullBox = box; }
    // Line widths are multiplied by this (a composite drawn scaled); 1 normally.
    void setLineScale(float scale) { lineScale = scale; }
    // The most target units that one window pixel spans (more than 1 where a composite shrinks
    // the layer); 1 normally. Tells the batch how far drawing reaches past its shapes.
    void setPixelSize(float units) { pixelSize = units; }
    // Drawing from here on is cut to the convex polygon (target units), lines drawn as the
    // rectangles that multisampling fills for them; nullptr ends the cut. For a composite
    // that keeps shapes' proportions only (line widths are those of the target).
    void setClip(const ofGLConvexClip* polygon) { clip = polygon; }

    // Whether the target blends as alpha blending does (source alpha weighing the colour, the
    // target's alpha kept but for the source's); then drawing in a colour of no alpha is
    // skipped. Off normally.
    void setBlending(bool on) { blending = on; }

    void draw(const ofPrimitive& primitive, const MeshVertices& mesh);
    // Draws what the batch has gathered; call before anything else touches the target. The
    // hook runs first (the renderer plays its kept window drawing there).
    void flush() {
        if (beforeFlush) beforeFlush();
        batch.flush();
    }
    void setBeforeFlush(std::function<void()> hook) { beforeFlush = std::move(hook); }
    // About how many target pixels the fills and images drawn since the last reset cover
    // (their bounds inside the cull box).
    float filledPixels() const { return filled; }
    void resetFilledPixels() { filled = 0; }
    // Off blends opaque fills as well (see ofGLBatch.h) and draws what has no alpha (the same
    // pixels).
    void setBlendShortcuts(bool on) {
        batch.flush();
        batch.setOpaqueUnblended(on);
        skipInvisible = on;
    }
    // Off draws each primitive where it comes, one draw call for each outline and each change of
    // kind (the reference, and to measure what gathering saves; see ofGLBatch.h).
    void setGathering(bool on) {
        batch.flush();
        batch.setJoiningRuns(on);
        stripsAsLines = on;
    }
    // Off fills circles and rounded rectangles as fans, not as balanced triangles
    // (ofGLConvexFill.h; the same pixels).
    void setBalancedFills(bool on) { balancedFills = on; }
    // Off draws long line strips with every point, instead of thinned (ofGLStripThinning.h;
    // the same pixels but along the lines' edges).
    void setThinStrips(bool on) { thinStrips = on; }

    // Conservative pixel bounds of what the primitive can touch, in target pixels; a Clear
    // touches everything (an unbounded box).
    static ofGLRect bounds(const ofPrimitive& primitive, const MeshVertices& mesh);

    // Textures of images with no transparent pixel; a released texture must be forgotten, as
    // GL reuses the name.
    static void forgetTexture(GLuint texture);

private:
    ofGLRect shapeReach(ofGLRect box) const;
    void countFilled(const ofGLRect& box);
    ofGLRect lineReach(const glm::vec2& a, const glm::vec2& b, float glWidth) const;
    void outlineReach(const std::vector<glm::vec2>& points, bool loop, float glWidth);

    void drawFilled(const ofPrimitive& p);
    void drawOutline(const ofPrimitive& p);
    void drawText(const ofPrimitive& p);
    void drawImage(const ofPrimitive& p);
    void drawMesh(const ofPrimitive& p, const MeshVertices& mesh);
    // Draws a mesh's line strip thinned; false when it is not one to thin.
    bool drawThinnedStrip(const ofPrimitive& p, const MeshVertices& mesh);
    void addStripAsLines(const std::vector<glm::vec2>& points, bool loop, const ofColor& color, float lineWidth);
    // Cut to the clip polygon.
    void addCut(const ofGLClipVertex* shape, size_t count, const ofColor& color);
    void addCutLine(const glm::vec2& a, const glm::vec2& b, const ofPrimitive& p);
    void drawFilledCut(const ofPrimitive& p);
    void drawStrip(GLenum mode, const std::vector<glm::vec2>& points, const ofColor& color, float lineWidth);

    ofGLBatch batch;
    std::function<void()> beforeFlush;
    ofGLRect cullBox;
    float lineScale = 1;
    float pixelSize = 1;
    float filled = 0;
    std::vector<ofGLVertex> scratch;
    std::vector<ofGLRect> boxes;  // an outline's boxes, for the batch
    const ofGLConvexClip* clip = nullptr;
    std::vector<ofGLClipVertex> shapeCorners, cutCorners;
    bool stripsAsLines = true;
    bool blending = false;
    bool skipInvisible = true;
    bool balancedFills = true;
    bool thinStrips = true;
    // Strips shorter than this cost too little to be worth the pass over their points.
    static constexpr size_t kThinFrom = 64;
    // Window pixels: a sixteenth of the 4x multisampling grid's spacing.
    static constexpr float kThinTolerance = 1.0f / 32;
    std::vector<glm::vec2> stripPoints, thinned;
    std::vector<uint32_t> fillIndices;
    bool loggedTooLarge = false;
};
