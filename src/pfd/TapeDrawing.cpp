/*
 * Drawing helpers shared by the tapes, each leaving fill mode on; the box and the background paint
 * a fill and then outline it in white.
 */
#include "TapeDrawing.h"

#include "ofMain.h"

void drawTapeBox(float x, float y, float w, float h) {
    ofSetColor(0);
    ofDrawRectRounded(x, y, w, h, 2);
    ofSetColor(255);
    ofNoFill();
    ofDrawRectRounded(x, y, w, h, 2);
    ofFill();
}

void drawTapeBackground(float w, float h) {
    ofSetColor(0, 0, 0, 100);
    ofDrawRectRounded(-w / 2, -h / 2, w, h, 2);
    ofNoFill();
    ofSetColor(255);
    ofSetLineWidth(2);
    ofDrawRectRounded(-w / 2, -h / 2, w, h, 2);
    ofFill();
}

void drawTapeMask(ofxLayerMask& mask, float centerX, float centerY, float w, float h) {
    mask.beginMask();
    // Clears the old mask so only this frame's rectangle lets the layer through.
    ofClear(0, 0, 0, 0);
    ofPushMatrix();
    ofTranslate(centerX, centerY);
    ofDrawRectangle(-w / 2, -h / 2, w, h);
    ofPopMatrix();
    mask.endMask();
}
