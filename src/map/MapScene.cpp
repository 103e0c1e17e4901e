#include "MapScene.h"

#include "MapSettings.h"

namespace {

const char* const kFontPath = "fonts/Nord-Regular.ttf";

}  // namespace

void MapScene::setup() {
    map.setup();
    letterFont.load(ofToDataPath(kFontPath), 35, true, true, false, 0.0f, 0);
    zoomFont.load(ofToDataPath(kFontPath), 28, true, true, false, 0.0f, 0);
}

void MapScene::update(const FlightData& data) { map.update(data); }

// Setting the background also clears what the DATA page drew this frame.
void MapScene::draw() {
    const auto w = static_cast<float>(ofGetWidth()), h = static_cast<float>(ofGetHeight());
    ofBackground(72, 61, 139);
    drawZoomBox(w, h);
    drawMap(w, h);
}

void MapScene::drawZoomBox(float w, float h) {
    ofPushMatrix();
    ofTranslate(0.85f * w, 0.12f * h);
    const float boxWidth = 0.105f * w, boxHeight = 0.06f * h;
    ofSetColor(169, 169, 169);
    ofDrawRectRounded(-boxWidth / 2, -boxHeight / 2, boxWidth, boxHeight, 4);
    ofSetColor(255, 255, 255);
    ofNoFill();
    ofSetLineWidth(1);
    ofDrawRectRounded(-boxWidth / 2, -boxHeight / 2, boxWidth, boxHeight, 4);
    ofFill();
    ofSetColor(0, 0, 139);
    const std::string text = "ZOOM:  " + std::to_string(MapSettings::instance().getZoom());
    zoomFont.drawString(text, -0.47f * boxWidth, zoomFont.stringHeight(text) / 2);
    ofPopMatrix();
}

// Turned by minus the heading, so the heading points up; the view turns its own symbol back.
void MapScene::drawMap(float w, float h) {
    ofPushMatrix();
    ofTranslate(0.5f * w, 0.5f * h + 0.02f * static_cast<float>(ofGetScreenHeight()));
    ofRotateDeg(-map.heading);
    ofScale(0.93f, 0.93f, 1);
    ofSetColor(255, 255, 255);
    drawLetters();
    map.draw();
    ofPopMatrix();
}

// Each letter just outside the disc, its top pointing away from it, a quarter turn apart.
void MapScene::drawLetters() {
    const float baseline = -1.05f * map.getCircleRadius();
    ofPushMatrix();
    for (const char* letter : {"N", "E", "S", "W"}) {
        if (letter[0] != 'N') ofRotateDeg(90);
        letterFont.drawString(letter, -letterFont.stringWidth(letter) / 2, baseline);
    }
    ofPopMatrix();
}

void MapScene::keyPressed(int) {}
void MapScene::mouseMoved(int, int) {}
void MapScene::mouseDragged(int, int, int) {}
void MapScene::mousePressed(int, int, int) {}
void MapScene::mouseReleased(int, int, int) {}
