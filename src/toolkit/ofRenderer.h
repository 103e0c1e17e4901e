// The renderer seam.
//
// The drawing front end (ofGraphics.h) keeps the transform stack and the style and hands every
// primitive to the current renderer, already resolved to the pixels of the buffer it goes
// into: window pixels (origin top left, y down), or the buffer's own pixels between the begin
// and end of a layer or a mask. Two renderers implement it: the OpenGL renderer
// (ofGLRenderer.h) and the recording renderer (ofRecordingRenderer.h), which keeps the list
// for tests.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "ofColor.h"

class ofVboMesh;
struct ofGlyphAtlas;
struct ofImageData;
struct ofShaderSource;

enum class ofPrimitiveKind {
    Clear,             // the whole target to `color`
    Line,              // points: the two ends
    Rectangle,         // points: the four corners, top-left first, clockwise on screen
    RoundedRectangle,  // points: the outline (corner arcs); `radius`: corner radius (local units)
    Triangle,          // points: the three corners
    Circle,            // points: the outline at the circle resolution; `center`, `radius`
    Polygon,           // points: the outline; `triangles`: its tessellation (filled only)
    Text,              // TrueType text: `text`, `atlas`, `fontSize`; points: baseline start, then
                       // the four corners of its bounding box
    BitmapText,        // built-in bitmap font: `text`, `atlas`; points as for Text
    Image,             // `image`; points: the four corners, top-left first
    Mesh,              // `mesh`, drawn under `matrix` (its vertices are not resolved here)
    LayerBegin,        // drawing goes into layer `layer` from here on
    LayerEnd,
    MaskBegin,         // drawing goes into the mask of layer `layer` from here on
    MaskEnd,
    Composite,         // layer `layer` through its mask; points: the four corners, `shader`
    ScissorBegin,      // points[0]: (x, y) bottom-left origin, points[1]: (w, h), window pixels
    ScissorEnd,
    MultisampleOn,
    MultisampleOff,
};

const char* ofPrimitiveKindName(ofPrimitiveKind kind);

struct ofPrimitive {
    ofPrimitiveKind kind = ofPrimitiveKind::Clear;
    std::vector<glm::vec2> points;     // target pixels
    std::vector<glm::vec2> triangles;  // Polygon fills: three points a triangle, target pixels
    ofColor color;
    bool filled = true;
    bool closed = true;  // Polygon outlines: a loop, or an open strip when false
    float lineWidth = 1;
    glm::mat4 matrix{1.0f};  // local coordinates to target pixels at the call
    glm::vec2 center{0, 0};  // Circle: centre in target pixels
    float radius = 0;        // Circle, RoundedRectangle: in local units
    std::string text;
    std::string fontName;  // Text: the font file's name ("Nord-Regular.ttf"); "bitmap" for BitmapText
    int fontSize = 0;      // Text: points as loaded
    std::shared_ptr<const ofGlyphAtlas> atlas;
    std::shared_ptr<const ofImageData> image;
    const ofVboMesh* mesh = nullptr;
    std::shared_ptr<const ofShaderSource> shader;
    int layer = -1;       // LayerBegin..Composite: the layer; otherwise the layer drawn into, -1 window
    bool intoMask = false;  // drawn into the mask of `layer`
};

class ofBaseRenderer {
public:
    virtual ~ofBaseRenderer() = default;

    // Frame bracket, called by the main loop (and by render tests).
    virtual void beginFrame(int windowWidth, int windowHeight) = 0;
    virtual void endFrame() = 0;

    // Off-screen layer-and-mask pairs (ofxLayerMask). Ids are unique for the renderer's life.
    virtual int createLayer(int width, int height) = 0;
    virtual void destroyLayer(int id) = 0;

    virtual void submit(ofPrimitive&& primitive) = 0;

    // Global state set at start-up.
    virtual void setAlphaBlending(bool on) = 0;
    virtual void setLineSmoothing(bool on) = 0;
};

// The renderer that draws now; the window installs the OpenGL one, headless runs the recording one.
ofBaseRenderer* ofGetCurrentRenderer();
void ofSetCurrentRenderer(std::shared_ptr<ofBaseRenderer> renderer);
