#include "PfdScene.h"

#include "ofMain.h"

void PfdScene::setup() {}

void PfdScene::update(const FlightData&) {}

// Cleared to transparent black: the DATA page may have drawn underneath this frame.
void PfdScene::draw() { ofClear(0, 0, 0, 0); }

// Page selection by key or tab belongs to the application, not to the page.
void PfdScene::keyPressed(int) {}
void PfdScene::mouseMoved(int, int) {}
void PfdScene::mouseDragged(int, int, int) {}
void PfdScene::mousePressed(int, int, int) {}
void PfdScene::mouseReleased(int, int, int) {}
