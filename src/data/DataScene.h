// DataScene: the flight-data tables and the angle comparison, page 2. It is drawn on every
// frame, also under another page. For now it fills the window with its background and lets
// 'f' or 'F' toggle the event flag.
#pragma once

#include "BaseScene.h"

class DataScene : public BaseScene {
public:
    void setup() override;
    void update(const FlightData& data) override;
    void draw() override;
    // 'f' (102) or 'F' (70) toggles the event flag; page keys are the application's.
    void keyPressed(int key) override;
};
