// CompassIndicator: the heading instrument of the PFD page, below the attitude indicator.
//
// Around one centre it draws a translucent slate-grey disc carrying a compass rose turned by
// minus the magnetic heading, so that the heading stands at the top: ticks every 5 degrees,
// the letters N, E, S and W (always upright on the screen), the tens of degrees at the other
// multiples of 30 (turning with the rose) and short bars outside the disc at the cardinal
// sides and the diagonals. Fixed on the screen: a white index triangle at the top, a black
// box above it with the heading in whole degrees, and a white aircraft symbol at the centre.
//
// Layout ratios come from the settings section "NAV" and are turned into window pixels on
// every update; the fonts and the aircraft symbol's base size are fixed at set-up. No mask.
#pragma once

#include <string>

#include "IniConfig.h"
#include "ofMain.h"

class FlightData;

class CompassIndicator {
public:
    // Lays the compass out for the window's current size: centre (0.5 W, 0.8 H), radius
    // 0.185 H. This is not the layout of the default ratios; the settings replace the ratios
    // before the first update, which is the first step that uses them.
    CompassIndicator();

    // "CENTER_X", "CENTER_Y" and "COMPASS_RADIUS" of section "NAV"; a missing key gives 0.
    void loadSettings();
    // Fonts, then the aircraft symbol.
    void setup();
    void update(const FlightData& data);
    void draw();

private:
    void setupFonts();
    void drawRose();
    void drawRoseBars();
    void drawTensAndLabels();
    void drawLetter(const std::string& letter, int tenDegrees);
    void drawNumber(const std::string& number);
    void drawFiveDegreeTicks();
    void drawHeadingIndexAndBox();
    void drawAircraftSymbol();
    // The radius against its construction value: what text and the symbol are scaled by.
    float sizeScale() const;

    float centerX = 0;  // window pixels
    float centerY = 0;  // window pixels, y down
    float radius = 0;   // rose radius, window pixels
    float heading = 0;  // magnetic heading, degrees 0 to 360
    std::string labelText;    // the rose label being drawn
    std::string headingText;  // the heading read-out being drawn
    ofPath aircraftSymbol;    // path units: window pixels at set-up, nose up (y down)
    ofTrueTypeFont numberFont;  // rose numbers
    ofTrueTypeFont letterFont;  // cardinal letters and the heading read-out
    float centerXRatio = 0.5f;   // of the window width
    float centerYRatio = 0.785f; // of the window height
    float radiusRatio = 0.198f;  // of the window height
    ofColor labelColor{255, 255, 255};
    ofColor symbolColor{255, 255, 255};
    ofColor headingTextColor{255, 255, 255};
    ofColor headingBoxColor{0, 0, 0};
    float initialRadius = 0;  // radius at construction, window pixels; fixed
    IniConfig settings;
};
