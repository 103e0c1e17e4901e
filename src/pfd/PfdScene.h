// PfdScene: the primary flight display, page 0. For now it only clears the window; the
// instruments and the minimap inset hang on it.
#pragma once

#include "BaseScene.h"

class PfdScene : public BaseScene {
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
