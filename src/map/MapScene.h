// MapScene: the moving map, page 1. For now it only fills the window with its background.
#pragma once

#include "BaseScene.h"

class MapScene : public BaseScene {
public:
    void setup() override;
    void update(const FlightData& data) override;
    void draw() override;
    void keyPressed(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
};
