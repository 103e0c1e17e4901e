// PfdScene: the primary flight display, page 0.
//
// It owns the page's instruments and fixes the order in which they are set up, updated and
// drawn; where they overlap, the later one covers the earlier. Apart from clearing the window
// and placing the minimap inset, the page draws nothing itself. The inset is drawn last, in
// the white the further-readings panel leaves, so its tiles show untinted. Each instrument
// reads its own section of "settings.ini"; the page reads the centre of its minimap inset from
// section "MAP".
#pragma once

#include <glm/vec2.hpp>

#include "AirspeedIndicator.h"
#include "AltitudeIndicator.h"
#include "AttitudeIndicator.h"
#include "BaseScene.h"
#include "CompassIndicator.h"
#include "IniConfig.h"
#include "MapDisplay.h"
#include "OtherReadings.h"

class PfdScene : public BaseScene {
public:
    // Builds the instruments for the window's current size.
    PfdScene();

    void setup() override;
    void update(const FlightData& data) override;
    void draw() override;
    void keyPressed(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;

    // Loads the page's settings and has each configurable instrument load its own.
    void loadSettings();
    // The minimap at 0.35 scale about the current origin.
    void drawMinimap();

    AttitudeIndicator attitude;
    CompassIndicator compass;
    AirspeedIndicator airspeed;
    AltitudeIndicator altitude;
    OtherReadings otherReadings;
    MapDisplay minimap;  // the page's own map view, shown heading-up at 0.35 of its size

    glm::vec2 minimapPosition;  // centre of the minimap inset, window pixels, from the ratios
    glm::vec2 minimapRatio;     // the same as fractions of the window width (x) and height (y)

    IniConfig settings;
};
