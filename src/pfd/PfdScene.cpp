/*
 * Drives the primary flight page. setup loads the settings, then sets each instrument up. update
 * hands the same FlightData to every instrument and re-places the minimap inset. draw clears the
 * window, paints the instruments in order and adds the inset last, so it covers them.
 */
#include "PfdScene.h"

#include "ofMain.h"

PfdScene::PfdScene() {
    // These ratios hold only until loadSettings reads section MAP; an 800 × 600 window gives (200,
    // 480).
    minimapRatio = {0.25f, 0.8f};
    minimapPosition = {minimapRatio.x * static_cast<float>(ofGetWidth()),
                       minimapRatio.y * static_cast<float>(ofGetHeight())};
}

void PfdScene::setup() {
    loadSettings();
    attitude.setup();
    compass.setup();
    airspeed.setup();
    altitude.setup();
    otherReadings.setup();
    minimap.setup();
}

void PfdScene::loadSettings() {
    settings.load(ofToDataPath("settings.ini"));
    attitude.loadSettings();
    compass.loadSettings();
    airspeed.loadSettings();
    altitude.loadSettings();
    minimapRatio = {settings.getFloat("MAP", "CENTER_X"), settings.getFloat("MAP", "CENTER_Y")};
}

void PfdScene::update(const FlightData& data) {
    attitude.update(data);
    compass.update(data);
    airspeed.update(data);
    altitude.update(data);
    otherReadings.update(data);
    minimap.update(data);
    // Redone every frame, so the inset follows window resizes.
    minimapPosition = {minimapRatio.x * static_cast<float>(ofGetWidth()),
                       minimapRatio.y * static_cast<float>(ofGetHeight())};
}

// Cleared to transparent black: the DATA page may have drawn underneath this frame.
void PfdScene::draw() {
    ofClear(0, 0, 0, 0);
    ofPushMatrix();
    attitude.draw();
    compass.draw();
    airspeed.draw();
    altitude.draw();
    otherReadings.draw();
    ofPushMatrix();
    // Translate, then rotate, so the map turns about the inset's centre; drawMinimap then scales
    // it.
    ofTranslate(minimapPosition.x, minimapPosition.y);
    ofRotateDeg(-minimap.heading);
    drawMinimap();
    ofPopMatrix();
    ofPopMatrix();
}

void PfdScene::drawMinimap() {
    ofPushMatrix();
    ofScale(0.35f, 0.35f, 1);
    minimap.draw();
    ofPopMatrix();
}

// Page selection by key or tab belongs to the application, not to the page.
void PfdScene::keyPressed(int) {}
void PfdScene::mouseMoved(int, int) {}
void PfdScene::mouseDragged(int, int, int) {}
void PfdScene::mousePressed(int, int, int) {}
void PfdScene::mouseReleased(int, int, int) {}
