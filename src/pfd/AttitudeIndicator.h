// AttitudeIndicator: the centre of the PFD page.
//
// Around one centre point it draws the sky (blue) and the ground (brown) with a white horizon,
// turned by the roll and shifted by the pitch; the pitch ladder, turned and shifted alike and
// clipped to a disc; the roll scale, an arc with ticks and a moving index that turns with the
// roll, read against a fixed index at the top; the slip indicator, a box whose ring moves
// sideways with the lateral body acceleration; and the fixed yellow aircraft reference.
//
// Placement comes from the section "ATTITUDE INDICATOR" of "settings.ini" as ratios of the
// window size, turned into pixels on every update. The slip box, the sky and the horizon keep
// the sizes they got at construction; the label font keeps its set-up size.
//
// Units: window pixels (x right, y down) and degrees; a positive angle turns clockwise on the
// screen, so a positive roll turns the horizon clockwise.
#pragma once

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "IniConfig.h"
#include "layermask/ofxLayerMask.h"
#include "ofMain.h"

class FlightData;

// Ends of the roll scale's arc, screen degrees from +x, clockwise positive (270 is straight up);
// the arc runs from `begin` to `end` in the direction of increasing angle.
struct RollArc {
    float begin;
    float end;
};

// The arc for a roll: the scale spans start..end (210..330) and is lengthened beyond ±60
// degrees of roll so that it still reaches the fixed index at the top.
RollArc rollArcFor(float rollDegrees, float start, float end);

// Outline of the pitch ladder's window about the centre (pixels, y down): the arc of radius
// `radius` from 150 through 270 (straight up) to 390 degrees, at circle resolution 100; its
// ends lie on the chord radius / 2 below the centre.
std::vector<glm::vec3> ladderMaskOutline(float radius);

class AttitudeIndicator {
public:
    AttitudeIndicator();

    void loadSettings();
    void setup();
    void setupFonts();
    void update(const FlightData& data);
    void draw();

    // Pixel sizes that stay fixed after construction.
    float horizonLength;  // 4 × window width
    float skyWidth;       // width of the sky and of the ground rectangle: 4 × window width
    float skyHeight;      // height of each: 4 × window width

    // Layout, window pixels, recomputed on every update.
    float centerX, centerY;  // instrument centre
    float radius;            // roll scale radius (r)
    float initialRadius;     // radius at construction: 0.25 × window height

    // Slip indicator, pixels, fixed from initialRadius.
    float ballBoxWidth;   // 0.7 × initialRadius
    float ballBoxHeight;  // 0.15 × initialRadius
    float ballRadius;     // 0.48 × ballBoxHeight

    std::string labelText;  // the pitch label being drawn

    float pitchOffset = 0;  // pixels the horizon and ladder move towards the sky: pitch × H / 99
    float rollAngle = 0;    // degrees, clockwise positive
    float ballTravel;       // pixels of ball shift per unit of lateral acceleration
    float ballOffset = 0;   // pixels, right positive

    ofxLayerMask ladderMask;     // window-sized layer clipping the pitch ladder
    ofxLayerMask rollScaleMask;  // window-sized layer clipping the roll scale
    ofTrueTypeFont labelFont;    // pitch labels, 12 points at the construction radius

    IniConfig settings;

    // Fractions of the window: centre x of the width, centre y and radius of the height.
    float centerXRatio = 0.5f, centerYRatio = 0.333f, radiusRatio = 0.25f;

    ofColor skyColor{0, 0, 255};
    ofColor groundColor{165, 42, 42};
    ofColor symbolColor{255, 255, 0};
    ofColor ladderColor{255, 255, 255};

private:
    void drawSlipIndicator();
    void drawPitchLadderLayer();
    void drawPitchLadder();
    void drawLadderMask();
    void drawRollScaleLayer();
    void drawRollTicks(float start, float end);
    void drawTick(float length, float width, float offset, float start);
    void drawAircraftReference();
};
