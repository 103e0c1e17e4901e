// ofGLRenderer: the renderer of the window, drawing through the fixed-function pipeline of an
// OpenGL 2.1 compatible context. Window drawing waits in order until the window is next needed
// (ofGLWindowQueue.h); drawing into a layer or its mask waits until the layer's composite
// (ofGLLayer.h). Both are drawn by ofGLPrimitiveDrawer.h, gathered into few draw calls.
//
// Made by the window once its context is current, with GL entry points loaded; GL objects are
// released while the context lives and left alone after the window has gone.
#pragma once

#include <memory>

#include "ofImage.h"
#include "ofRenderer.h"

class ofGLRenderer : public ofBaseRenderer {
public:
    // The window's size in pixels at creation; each frame brings the current size.
    ofGLRenderer(int windowWidth, int windowHeight);
    ~ofGLRenderer() override;
    ofGLRenderer(const ofGLRenderer&) = delete;
    ofGLRenderer& operator=(const ofGLRenderer&) = delete;

    void beginFrame(int windowWidth, int windowHeight) override;
    void endFrame() override;
    int createLayer(int width, int height) override;
    void destroyLayer(int id) override;
    void submit(ofPrimitive&& primitive) override;
    void setAlphaBlending(bool on) override;
    void setLineSmoothing(bool on) override;

    // The window's back buffer as drawn so far: RGB, rows top down, multisampling resolved.
    ofPixels readBackBuffer();

    // Reference mode for tests and benchmarks: false draws and composites whole layer buffers
    // instead of the mask's region. The pixels on screen are the same either way.
    void setRegionLimiting(bool on);
    // With region limiting on: false composites every layer through its buffers, never straight
    // onto the window (to measure the routes against each other).
    void setDirectComposites(bool on);
    // False draws every window primitive, even what a later clear of the whole window paints
    // over (to measure what dropping it saves).
    void setDropCoveredDrawing(bool on);
    // False draws opaque fills that cover the window as fills, not as a clear of the window in
    // their colour (the same pixels; to measure and test the clear against them).
    void setFillsAsClears(bool on);
    // False draws window and layer primitives strictly in the order given, a draw call for each
    // change of kind (the same pixels; to measure and test the gathering against it).
    void setGathering(bool on);
    // False blends opaque fills too, instead of drawing large ones with blending off, and draws
    // what is drawn in a colour of no alpha, which alpha blending leaves unseen (the same pixels).
    void setBlendShortcuts(bool on);
    // False keeps layer drawing that lies wholly outside the layer (the same pixels).
    void setDropOutsideLayers(bool on);
    // False leaves the frame's drawing to be flushed at the swap, instead of flushing once at
    // the frame's first composite (the same pixels; to measure what starting early saves).
    void setEarlyFlush(bool on);
    // False cuts layers seen through a convex mask by the stencil buffer too, instead of
    // cutting their drawing to the mask's shape on the CPU (ofGLDirectComposite.h).
    void setCutToConvexMasks(bool on);
    // False fills circles and rounded rectangles as fans from a point, instead of balanced
    // triangles (ofGLConvexFill.h; the same pixels).
    void setBalancedFills(bool on);
    // False draws long line strips with all their points, instead of thinned where they bend
    // too little to matter (ofGLStripThinning.h; the same pixels but along the lines' edges).
    void setThinStrips(bool on);

    // How the composites of the frame begun last were drawn, for tests and benchmarks.
    struct CompositeCounts {
        int direct = 0;    // straight onto the window
        int buffered = 0;  // through the layer's buffers and the mask shader
    };
    CompositeCounts compositeCounts() const;
    // Texture memory that all layers' buffers hold now, in bytes.
    size_t layerTextureBytes() const;

    // Whether the GL context that the renderer draws into still exists; the window clears it
    // before it destroys the context.
    static bool contextAlive();
    static void setContextAlive(bool alive);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
