#include "MapScene.h"

#include "ofMain.h"

void MapScene::setup() {}

void MapScene::update(const FlightData&) {}

// Dark slate blue; setting the background also clears what the DATA page drew this frame.
void MapScene::draw() { ofBackground(72, 61, 139); }

void MapScene::keyPressed(int) {}
void MapScene::mouseMoved(int, int) {}
void MapScene::mouseDragged(int, int, int) {}
void MapScene::mousePressed(int, int, int) {}
void MapScene::mouseReleased(int, int, int) {}
