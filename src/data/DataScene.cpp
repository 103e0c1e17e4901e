#include "DataScene.h"

#include "EventFlag.h"
#include "ofMain.h"

void DataScene::setup() {}

void DataScene::update(const FlightData&) {}

void DataScene::draw() { ofBackground(169, 169, 169); }

void DataScene::keyPressed(int key) {
    if (key == 'f' || key == 'F') eventFlag = !eventFlag;
}
