// AirspeedIndicator: the speed tape on the left of the PFD page.
//
// Around one centre point it draws a vertical tape of indicated airspeed that moves under a
// fixed read-out box (ticks every 5 units, labels every 10), a purple trend bar of the speed
// expected in 10 seconds, a true-airspeed box ("TAS") above the tape and a ground-speed box
// ("GS") below it, and to the left an angle-of-attack bar from -20 to +24 degrees with a
// pointer at the vane's angle. Speeds are in m/s, or knots when the section's
// MEASUREMENT_SYSTEM is 1.
//
// The page calls, in this order: the constructor, loadSettings, setup, then update and draw on
// every frame. Positions and sizes are ratios of the window, turned into pixels on every
// update; the tick length, the fonts and the mask keep their construction/set-up sizes.
#pragma once

#include <string>

#include "IniConfig.h"
#include "layermask/ofxLayerMask.h"
#include "ofMain.h"

class FlightData;

class AirspeedIndicator {
public:
    // Lays the instrument out from its default ratios and the window's current size.
    AirspeedIndicator();

    // Reads the section "AIRSPEED INDICATOR" of "settings.ini"; a missing key or file reads 0.
    void loadSettings();
    // Loads the fonts and sets up the tape's mask; once, after loadSettings.
    void setup();
    void setupFonts();
    // Recomputes the layout from the window's size and takes the shown values from `data`.
    void update(const FlightData& data);
    // Expects the fill mode on at entry and leaves it on; leaves the transform as it found it.
    void draw();

private:
    void drawInfoBoxes();
    void drawAoaBar();
    void drawTape();
    void drawScale();
    void drawReadout();
    // A box text right-aligned at 0.48 × width, centred on the box around y (instrument frame).
    void drawBoxValue(float value, float y);

    float centerX, centerY;  // instrument centre, window pixels
    float height;            // tape height, window pixels
    float width;             // tape width, window pixels
    float aoaBarHeight;      // window pixels spanning the 44 degrees of the bar
    float aoaBarWidth;       // window pixels
    float maxSpeed;          // top of the scale, m/s
    float tapeOffset;        // downward shift of the scale, window pixels
    float speed;             // indicated airspeed, display units (m/s or knots)
    float trueAirspeed;      // display units
    float groundSpeed;       // display units
    float tasRate;           // display units per second
    float tickLength;        // major tick, window pixels; fixed at construction
    ofTrueTypeFont smallFont, mediumFont, largeFont;  // box texts, scale labels, read-out
    float pxPerKnot;         // window pixels per knot on the tape
    float pxPerMps;          // window pixels per m/s on the tape
    float pxPerDegree;       // window pixels per degree on the angle-of-attack bar
    float aoaOffset;         // upward shift of the angle-of-attack pointer, window pixels
    int unitSystem;          // 0 metric, 1 imperial
    std::string labelText;   // the scale label being drawn
    ofxLayerMask tapeMask;   // window-sized layer clipping the scale to the tape
    float scaleTop, majorTickBound, scaleTopKnots;  // working values of drawScale
    IniConfig settings;
    float centerXRatio, centerYRatio, widthRatio, heightRatio;  // of window width / height
    int measurementSystem;   // "MEASUREMENT_SYSTEM" as read
    float initialWidth;      // width at construction, window pixels: reference of the font scale
    ofColor boxColor, textColor, scaleColor;
};
