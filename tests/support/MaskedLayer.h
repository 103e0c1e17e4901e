// One layer with its mask for render tests and the frame benchmark, drawn in the order every
// caller uses: the layer cleared to transparent black, then its content; the mask cleared (to
// transparent black unless asked otherwise), then its shape in opaque white, filled; then the
// composite.
#pragma once

#include <functional>

#include "ofColor.h"
#include "ofxLayerMask.h"

struct MaskedLayer {
    ofxLayerMask compositor;  // for drawing the composite again without redrawing layer or mask

    // Layer and mask of width × height layer pixels; the window's size by default.
    explicit MaskedLayer(int width = 1920, int height = 1080);

    // `clear` false keeps what the layer held, to draw over it.
    void drawLayer(const std::function<void()>& content, bool clear = true);
    void drawMask(const std::function<void()>& shape, const ofColor& clearTo = ofColor(0, 0, 0, 0));
    // Layer, mask, then the composite with the layer's top-left corner at (x, y), window pixels
    // under the current transform.
    void draw(const std::function<void()>& content, const std::function<void()>& shape, int x = 0, int y = 0);
};
