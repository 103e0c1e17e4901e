// ofxLayerMask: layers drawn off-screen and shown only where their masks were drawn.
//
// A layer is an RGBA buffer (cleared to transparent black when created) with a mask buffer of
// the same size (cleared to white when created). Drawing between beginLayer/endLayer or
// beginMask/endMask goes into the newest layer or its mask, in the buffer's own pixels (origin
// top left, y down); begin saves the transform and the style and end restores them. draw(x, y)
// composites every layer through its mask with its top-left corner at (x, y) under the
// current transform, and leaves the current colour white. A mask pixel counts as covered in
// proportion to its red component (255: fully covered).
//
// The shader pair is read from "mask_shaders/alphaMask_GL2.vert" and ".frag" in the data
// folder; when it is missing or does not compile, an error is logged and composites draw
// nothing.
//
// Per frame the renderer clears, draws and composites only the region that the frame's mask
// shape covers; the pixels on screen are the same as for whole buffers.
#pragma once

#include <memory>
#include <vector>

struct ofShaderSource;

class ofxLayerMask {
public:
    ofxLayerMask() = default;
    ofxLayerMask(const ofxLayerMask&) = delete;
    ofxLayerMask& operator=(const ofxLayerMask&) = delete;
    ~ofxLayerMask();

    // Size in pixels. The other arguments are taken so that calls which pass a layer count, a
    // sample count or isolation build as written, and they change nothing: layers are added
    // with newLayer, buffers have no multisampling, and nothing is isolated.
    void setup(int width, int height, int numLayers = 0, int numSamples = 0, bool isolate = false);
    int newLayer();  // returns the new layer's index

    void beginLayer();
    void endLayer();
    void beginMask();
    void endMask();

    void draw(int x, int y);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    size_t numLayers() const { return layers.size(); }

private:
    int width = 0, height = 0;
    std::vector<int> layers;  // renderer layer ids
    std::shared_ptr<const ofShaderSource> shader;
    bool drawingLayer = false, drawingMask = false;
};
