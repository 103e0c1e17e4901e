// AltitudeIndicator: the altitude tape and the vertical-speed scale on the right of the PFD page.
//
// Around one centre point it draws a vertical tape of indicated altitude that moves under a
// fixed read-out box (ticks every 20 units, labels every 100 from -300 up), a purple trend bar
// of the altitude change expected in 10 seconds at the tape's left edge, a static-pressure box
// below the tape and a GPS-height box ("HGPS") above it, and to the tape's right a
// vertical-speed scale (marks at 2.5 to 10 m/s, or 500 to 2000 ft/min, up and down) with a
// pointer box that shows the vertical speed. Units are metres, m/s and Pa, or feet, ft/min and
// inches of mercury when the section's MEASUREMENT_SYSTEM is 1.
//
// The page calls, in this order: the constructor, loadSettings, setup, then update and draw on
// every frame. The centre and the tape's size are ratios of the window, turned into pixels on
// every update; the four pixel scales and the tick length are fixed at construction, the
// fonts, the mask and the vertical-speed shapes at set-up.
#pragma once

#include <cstdint>
#include <string>

#include "IniConfig.h"
#include "layermask/ofxLayerMask.h"
#include "ofMain.h"

class FlightData;

class AltitudeIndicator {
public:
    // Lays the instrument out from its default ratios and the window's current size.
    AltitudeIndicator();

    // Reads the section "ALTITUDE INDICATOR" of "settings.ini"; a missing key or file reads 0.
    void loadSettings();
    // Loads the fonts, sets up the tape's mask and builds the vertical-speed shapes; once,
    // after loadSettings.
    void setup();
    void setupFonts();
    // Recomputes the centre and size from the window's size and takes the shown values.
    void update(const FlightData& data);
    // Expects the fill mode on at entry and leaves it on; leaves the transform as it found it.
    void draw();

private:
    void drawInfoBoxes();
    void drawTape();
    void drawScale();
    void drawReadout();
    void drawVerticalSpeed();
    // One half of the vertical-speed scale: ticks and labels at the marks times `sign`.
    void drawVerticalSpeedMarks(float sign);
    void buildPaths();

    float centerX, centerY;  // instrument centre, window pixels
    float height;            // tape height, window pixels
    float width;             // tape width, window pixels
    float centerXRatio, centerYRatio, heightRatio, widthRatio;  // of window width / height
    ofColor boxColor, textColor, trendColor;
    int measurementSystem;   // "MEASUREMENT_SYSTEM" as read
    float initialWidth;      // width at construction, window pixels: reference of the font scale
    float maxAltitude;       // top of the scale, m
    float verticalSpeed;     // display units (m/s or ft/min), positive climbing
    float displayedAltitude; // display units (m or ft)
    float tapeOffset;        // downward shift of the scale, window pixels
    float vsOffset;          // downward shift of the vertical-speed pointer, window pixels
    float tickLength;        // major tick, window pixels; fixed at construction
    ofTrueTypeFont smallFont, mediumFont;  // box texts; labels, read-out, vertical speed
    float pxPerFoot;         // window pixels per foot on the tape; fixed at construction
    float pxPerFpm;          // window pixels per ft/min on the vertical-speed scale; fixed
    float pxPerMetre;        // window pixels per metre on the tape; fixed
    float pxPerMps;          // window pixels per m/s on the vertical-speed scale; fixed
    int unitSystem;          // 0 metric, 1 imperial
    IniConfig settings;
    float pressure;          // static pressure, display units (Pa or inches of mercury)
    std::string labelText;   // the scale label being drawn
    std::string vsText;      // integer text of verticalSpeed
    std::string pressureText;  // the pressure as shown, without its unit
    int32_t gpsHeight;       // display units (m or ft), truncated toward zero
    ofxLayerMask tapeMask;   // window-sized layer clipping the scale to the tape
    ofPath vsLowerPath, vsUpperPath, vsPointerPath;  // scale halves and pointer, set-up size
    float scaleSpanFeet, scaleSpanFeetWhole, scaleTopWhole, majorTickBoundFeet, majorTickBound;
};
