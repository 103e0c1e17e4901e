#include "OtherReadings.h"

#include <cmath>

#include "FlightData.h"

namespace {

const ofColor panelColor{47, 79, 79};     // dark slate grey
const ofColor captionColor{124, 252, 0};  // lawn green
const ofColor valueColor{255, 255, 255};

// A value shown as a whole number: truncated toward zero.
std::string integerText(float value) { return std::to_string(static_cast<int>(value)); }

// Rounded to 5 decimals in single precision (halves away from zero), then written with at
// most 6 significant digits.
std::string coordinateText(float degrees) {
    const float rounded = std::round(degrees * 100000.0f) / 100000.0f;
    return ofToString(rounded);
}

}  // namespace

OtherReadings::OtherReadings() {
    const float w = static_cast<float>(ofGetWidth());
    const float h = static_cast<float>(ofGetHeight());
    boxWidth = 0.43f * h;
    boxHeight = 0.25f * h;
    boxCenterX = 0.75f * w - 0.5f * 0.08f * w + boxWidth / 2;  // left edge at 0.71 W
    boxCenterY = 0.64f * h + boxHeight / 2;
    labels = {"OUT TEMP.", "GPS HEIG.", "LON", "MAG PITCH", "TIME", "ST. PRESS.", "LAT", "MAG ROLL"};
    // Empty read-outs until the first update, so a draw before it shows captions only.
    values.assign(labels.size(), std::string());
}

void OtherReadings::setup() { setupFonts(); }

void OtherReadings::setupFonts() { textFont.load("fonts/Nord-Regular.ttf", 12, true, true); }

void OtherReadings::update(const FlightData& data) {
    outsideAirTemperatureText = integerText(data.outsideAirTemperature.clamped()) + " C";
    staticPressureText = integerText(data.staticPressure.clamped()) + " Pa";
    magneticPitchText = integerText(data.magneticPitch.clamped()) + " DEG";
    magneticRollText = integerText(data.magneticRoll.clamped()) + " DEG";
    latitudeText = coordinateText(data.latitude.clamped());
    longitudeText = coordinateText(data.longitude.clamped());
    gpsHeightText = integerText(data.gpsHeight.clamped()) + " m";
    gpsTimeText = gpsTimeToString(data.gpsTime.clamped());

    values.clear();
    values.push_back(outsideAirTemperatureText);
    values.push_back(gpsHeightText);
    values.push_back(longitudeText);
    values.push_back(magneticPitchText);
    values.push_back(gpsTimeText);
    values.push_back(staticPressureText);
    values.push_back(latitudeText);
    values.push_back(magneticRollText);
}

void OtherReadings::draw() {
    const float bw = boxWidth;
    const float bh = boxHeight;
    ofPushMatrix();
    ofTranslate(boxCenterX, boxCenterY);

    ofSetColor(panelColor);
    ofDrawRectRounded(-bw / 2, -bh / 2, bw, bh, 2);
    ofNoFill();
    ofSetColor(255);
    ofSetLineWidth(2);
    ofDrawRectRounded(-bw / 2, -bh / 2, bw, bh, 2);
    ofFill();
    ofSetLineWidth(1);
    ofDrawLine(0, -bh / 2, 0, bh / 2);  // the divider between the columns

    // The translations add up: row i's lower edge lies i quarters below the panel's top.
    ofPushMatrix();
    ofTranslate(0, -bh / 2);
    for (int row = 0; row < 4; ++row) {
        ofTranslate(0, bh / 4);
        drawRow(row);
    }
    ofPopMatrix();
    ofPopMatrix();
}

// Origin on the divider at the row's lower edge. Every text is centred in the row; values
// end 0.01 of the width left of the divider or inside the panel's right edge. The last
// colour set is the values' white.
void OtherReadings::drawRow(int row) {
    const float bw = boxWidth;
    const float bh = boxHeight;
    auto baseline = [&](const std::string& text) { return -bh / 8 + textFont.stringHeight(text) / 2; };
    const std::string& leftLabel = labels[row];
    const std::string& rightLabel = labels[row + 4];
    const std::string& leftValue = values[row];
    const std::string& rightValue = values[row + 4];

    ofSetColor(captionColor);
    textFont.drawString(leftLabel, -0.49f * bw, baseline(leftLabel));
    textFont.drawString(rightLabel, 0.01f * bw, baseline(rightLabel));

    ofSetColor(valueColor);
    textFont.drawString(leftValue, -textFont.stringWidth(leftValue) - 0.01f * bw, baseline(leftValue));
    textFont.drawString(rightValue, 0.5f * bw - textFont.stringWidth(rightValue) - 0.01f * bw,
                        baseline(rightValue));
}
