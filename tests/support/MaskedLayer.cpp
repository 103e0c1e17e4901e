/*
 * Wraps one ofxLayerMask holding a single layer. drawLayer and drawMask each fill their buffer
 * between the compositor's begin and end calls, and draw runs both before compositing at a
 * position.
 */
#include "MaskedLayer.h"

#include "ofGraphics.h"

MaskedLayer::MaskedLayer(int width, int height) {
    compositor.setup(width, height);
    compositor.newLayer();
}

void MaskedLayer::drawLayer(const std::function<void()>& content, bool clear) {
    compositor.beginLayer();
    if (clear) ofClear(0, 0, 0, 0);
    content();
    compositor.endLayer();
}

void MaskedLayer::drawMask(const std::function<void()>& shape, const ofColor& clearTo) {
    compositor.beginMask();
    // Cleared first, so shapes from earlier masks never remain.
    ofClear(clearTo.r, clearTo.g, clearTo.b, clearTo.a);
    ofSetColor(255);
    ofFill();
    shape();
    compositor.endMask();
}

void MaskedLayer::draw(const std::function<void()>& content, const std::function<void()>& shape, int x, int y) {
    drawLayer(content);
    drawMask(shape);
    compositor.draw(x, y);
}
