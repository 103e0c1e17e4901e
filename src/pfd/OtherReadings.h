// OtherReadings: the panel of further readings at the lower right of the PFD page.
//
// Eight read-outs in two columns of four rows: outside air temperature, GPS height, longitude
// and magnetic pitch on the left; GPS date and time, static pressure, latitude and magnetic
// roll on the right. Each has a green caption at the left of its half of the row and a white
// value ending at the right of that half. Units are fixed (°C, Pa, m, degrees).
//
// The panel reads no settings. Its place and size come from the window at construction and
// stay fixed for the run; its font has a fixed size. Its draw ends in white, which the PFD
// page's minimap inset, drawn next, relies on.
#pragma once

#include <string>
#include <vector>

#include "ofMain.h"

class FlightData;

class OtherReadings {
public:
    // Places the panel for the window's current size: left edge at 0.71 W, top edge at
    // 0.64 H, 0.43 H wide and 0.25 H high.
    OtherReadings();

    void setup();
    void update(const FlightData& data);
    void draw();

private:
    void setupFonts();
    void drawRow(int row);

    float boxWidth = 0;    // window pixels
    float boxHeight = 0;   // window pixels
    float boxCenterX = 0;  // window pixels
    float boxCenterY = 0;  // window pixels, y down
    ofTrueTypeFont textFont;  // captions and values
    std::string outsideAirTemperatureText;
    std::string staticPressureText;
    std::string magneticPitchText;
    std::string magneticRollText;
    std::string latitudeText;
    std::string longitudeText;
    std::string gpsHeightText;
    std::string gpsTimeText;
    // Indexed together: 0 to 3 the left column top to bottom, 4 to 7 the right column.
    std::vector<std::string> labels;
    std::vector<std::string> values;
};
