/*
 * Turns each frame's flight data into display units and pixel offsets in update, and draws from
 * those cached values in draw. The tape and the vertical-speed pointer are both placed by offsets:
 * a scale value v sits at y = -v × k, and the scale is shifted down by the current value × k, so
 * the current value lands on the centre line under the read-out. The scale is drawn into a
 * window-sized mask layer and clipped to the tape. The vertical-speed background and pointer are
 * paths built once at set-up. Every later call shares the ratios from loadSettings and the pixel
 * scales from the constructor.
 */
#include "AltitudeIndicator.h"

#include <cmath>

#include "FlightData.h"
#include "TapeDrawing.h"
#include "TapeNumbers.h"
#include "Truncate.h"
#include "UnitFactors.h"

namespace {
const char* const section = "ALTITUDE INDICATOR";
const char* const fontFile = "fonts/Orbitron-Regular.ttf";
constexpr float lowestAltitude = -300;  // the scale's first label, display units

const ofColor captionColor(0, 255, 255);

// One half of the vertical-speed background: from the centre line out to 0.45 × h, narrowing
// to a point at the centre; `sign` +1 below the centre line, -1 above.
void buildScaleHalf(ofPath& path, float w, float h, float sign) {
    path.clear();
    path.setFilled(true);
    path.setFillColor(ofColor(0, 0, 0, 40));
    path.setStrokeColor(ofColor(255, 255, 255));
    path.setStrokeWidth(2);
    path.moveTo(0, 0);
    path.lineTo(0, sign * 0.45f * h);
    path.lineTo(0.4f * w, sign * 0.45f * h);
    path.lineTo(0.4f * w, sign * 0.075f * h);
    path.close();
}
}  // namespace

// Example: a window 800 px high gives height 400 and pxPerFoot 400 / 600 × 0.95 ≈ 0.633, so the
// tape spans about 632 ft. pxPerFpm is 0.9 × 400 / 4000 × 0.92 = 0.0828, which puts 2000 ft/min
// 165.6 px from the centre; pxPerMps puts 10 m/s at the same 165.6 px, inside the 180 px (0.45 ×
// h) background half.
AltitudeIndicator::AltitudeIndicator()
    : centerX(0.75f * static_cast<float>(ofGetWidth())),
      centerY(0.333f * static_cast<float>(ofGetHeight())),
      height(0.5f * static_cast<float>(ofGetHeight())),
      width(0.08f * static_cast<float>(ofGetWidth())),
      centerXRatio(0.75f),
      centerYRatio(0.333f),
      heightRatio(0.5f),
      widthRatio(0.08f),
      boxColor(0, 0, 0),
      textColor(255, 255, 255),
      trendColor(128, 0, 128),
      measurementSystem(1),
      initialWidth(width),
      maxAltitude(14000),
      verticalSpeed(0),
      displayedAltitude(0),
      tapeOffset(0),
      vsOffset(0),
      tickLength(0.2f * width),
      pxPerFoot(height / 600 * 0.95f),
      pxPerFpm(0.9f * height / 4000 * 0.92f),
      pxPerMetre(height / 600 * 0.95f),
      pxPerMps(0.9f * height / 20 * 0.92f),
      unitSystem(1),
      pressure(0),
      gpsHeight(0),
      scaleSpanFeet(0),
      scaleSpanFeetWhole(0),
      scaleTopWhole(0),
      majorTickBoundFeet(0),
      majorTickBound(0) {}

void AltitudeIndicator::loadSettings() {
    settings.load(ofToDataPath("settings.ini"));
    measurementSystem = settings.getInt(section, "MEASUREMENT_SYSTEM");
    // Any value other than 1, including the 0 of a missing key, selects metric; a missing file
    // also leaves every ratio 0, so the next update shrinks the instrument to a point.
    unitSystem = measurementSystem == 1 ? 1 : 0;
    centerXRatio = settings.getFloat(section, "CENTER_X");
    centerYRatio = settings.getFloat(section, "CENTER_Y");
    widthRatio = settings.getFloat(section, "WIDTH");
    heightRatio = settings.getFloat(section, "HEIGHT");
}

void AltitudeIndicator::setup() {
    setupFonts();
    tapeMask.setup(ofGetWidth(), ofGetHeight());
    tapeMask.newLayer();
    buildPaths();
}

void AltitudeIndicator::setupFonts() {
    // Set-up runs before the first update, so the scale is 1 unless the window had no width.
    float scale = initialWidth > 0 ? width / initialWidth : 1;
    smallFont.load(fontFile, static_cast<int>(12 * scale), true, true, false, 0, 0);
    mediumFont.load(fontFile, static_cast<int>(14 * scale), true, true, false, 0, 0);
}

// The shapes keep the size the tape has at set-up (its construction size).
void AltitudeIndicator::buildPaths() {
    float w = width, h = height;
    buildScaleHalf(vsLowerPath, w, h, 1);
    buildScaleHalf(vsUpperPath, w, h, -1);

    // The pointer's half-height continues the slope of the scale's inner edge 0.1 × w further.
    float slope = h > 0 ? 0.4f * w / (0.075f * h) : 0;
    float e = 0.1f * w * slope;
    vsPointerPath.clear();
    vsPointerPath.setFilled(true);
    vsPointerPath.setFillColor(ofColor(0, 0, 0));
    vsPointerPath.setStrokeColor(ofColor(255, 255, 255));
    vsPointerPath.setStrokeWidth(1);
    vsPointerPath.moveTo(0, 0);
    vsPointerPath.lineTo(0.2f * w, e);
    vsPointerPath.lineTo(0.9f * w, e);
    vsPointerPath.lineTo(0.9f * w, -e);
    vsPointerPath.lineTo(0.2f * w, -e);
    vsPointerPath.close();
}

void AltitudeIndicator::update(const FlightData& data) {
    auto windowWidth = static_cast<float>(ofGetWidth());
    auto windowHeight = static_cast<float>(ofGetHeight());
    centerX = centerXRatio * windowWidth;
    centerY = centerYRatio * windowHeight;
    height = heightRatio * windowHeight;
    width = widthRatio * windowWidth;

    float altitude = data.indicatedAltitude.clamped();
    float staticPressure = data.staticPressure.clamped();
    float climb = data.verticalSpeed.clamped();
    float heightAboveEllipsoid = data.gpsHeight.clamped();
    if (unitSystem == 1) {
        // Example: at 1000 ft, label 1000 sits at y = -1000 × pxPerFoot and the scale is shifted
        // down by the same amount, which puts it on the centre line.
        tapeOffset = altitude * pxPerFoot * kFeetPerMetre;
        displayedAltitude = altitude * kFeetPerMetre;
        pressure = staticPressure * kInHgPerPa;
        pressureText.clear();
        appendGeneralText(pressureText, pressure);
        verticalSpeed = climb * kFeetPerMinutePerMps;
        // Climbing gives a negative offset and moves the pointer up; the clamp holds it at the
        // ±2000 ft/min marks, so 3000 ft/min at 0.0828 px per ft/min rests at -165.6 px.
        vsOffset = ofClamp(-verticalSpeed * pxPerFpm, -2000 * pxPerFpm, 2000 * pxPerFpm);
        gpsHeight = truncateToInt(heightAboveEllipsoid * kFeetPerMetre);
    } else {
        displayedAltitude = altitude;
        tapeOffset = displayedAltitude * pxPerMetre;
        pressure = staticPressure;
        setIntegerText(pressureText, pressure);
        verticalSpeed = climb;
        vsOffset = ofClamp(-verticalSpeed * pxPerMps, -10 * pxPerMps, 10 * pxPerMps);
        gpsHeight = truncateToInt(heightAboveEllipsoid);
    }
    setIntegerText(vsText, verticalSpeed);
}

void AltitudeIndicator::draw() {
    // The call order sets the layering: boxes and tape background first, then the masked scale,
    // the read-out over it, and the vertical-speed scale last.
    ofPushMatrix();
    ofTranslate(centerX, centerY);
    drawInfoBoxes();
    drawTape();
    drawReadout();
    drawVerticalSpeed();
    ofPopMatrix();
}

void AltitudeIndicator::drawInfoBoxes() {
    float w = width, h = height, b = 0.08f * h;

    drawTapeBackground(w, h);

    drawTapeBox(-w / 2, h / 2, w, b);
    std::string text = pressureText;  // short enough to stay in the string's own buffer
    text += unitSystem == 1 ? "  IN" : "  Pa";
    ofSetColor(captionColor);
    smallFont.drawString(text, -smallFont.stringWidth(text) / 2, h / 2 + b / 2 + smallFont.stringHeight(text) / 2);
    ofSetColor(255);

    // The GPS box sits just above the tape, and the pressure box just below it, each b = 0.08 × h
    // tall.
    drawTapeBox(-w / 2, -h / 2 - b, w, b);
    ofSetColor(captionColor);
    smallFont.drawString("HGPS", -0.48f * w, -h / 2 - b / 2 + smallFont.stringHeight("HGPS") / 2);
    setIntegerText(text, gpsHeight);
    text += unitSystem == 1 ? " ft" : " M";
    ofSetColor(textColor);
    smallFont.drawString(text, 0.48f * w - smallFont.stringWidth(text), -h / 2 - b / 2 + smallFont.stringHeight(text) / 2);
}

void AltitudeIndicator::drawTape() {
    float w = width, h = height, L = tickLength;

    tapeMask.beginLayer();
    // The layer keeps the previous frame's pixels, so it is cleared to transparent first.
    ofClear(0, 0, 0, 0);
    ofPushMatrix();
    // The layer is window-sized and drawn in window coordinates, so the centre translation from
    // draw does not reach it and is repeated here.
    ofTranslate(centerX, centerY);
    ofPushMatrix();
    ofTranslate(0, tapeOffset);
    drawScale();
    ofPopMatrix();
    // Ten seconds of climb: metres, or feet from ft/min (÷ 6); at the tape's left edge, since
    // 2.5 × L is half the construction width.
    float climbed = unitSystem == 1 ? verticalSpeed * 0.16666667f * pxPerFoot : verticalSpeed * 10 * pxPerMetre;
    // The scale shift has been popped, so the trend bar starts at the centre line, on the current
    // value.
    ofTranslate(-2.5f * L, 0);
    ofSetColor(trendColor);
    // Negative height makes a climb rise above the centre line and a descent hang below it; e.g.
    // metric 2 m/s gives 20 × pxPerMetre pixels.
    ofDrawRectangle(0, 0, L / 2, -climbed);
    ofNoFill();
    ofSetColor(255);
    ofDrawRectangle(0, 0, L / 2, -climbed);
    // Restores the fill mode that draw promises its caller.
    ofFill();
    ofPopMatrix();
    tapeMask.endLayer();

    drawTapeMask(tapeMask, centerX, centerY, w, h);

    // draw has already translated by the centre, so placing the layer at minus the centre puts it
    // back at the window's origin.
    tapeMask.draw(truncateToInt(-centerX), truncateToInt(-centerY));
}

// The whole scale, every frame: the mask hides what lies outside the tape.
void AltitudeIndicator::drawScale() {
    float L = tickLength;
    float k = unitSystem == 1 ? pxPerFoot : pxPerMetre;
    float n;
    if (unitSystem == 1) {
        // Imperial: the metre range is converted to feet and rounded, and a hundredth of it is the
        // count of 100 ft labels.
        scaleSpanFeet = (maxAltitude - lowestAltitude) * kFeetPerMetre;
        scaleSpanFeetWhole = std::round(scaleSpanFeet);
        majorTickBoundFeet = scaleSpanFeetWhole * 0.01f;
        n = majorTickBoundFeet;
    } else {
        // Metric example: (14000 + 300) × 0.01 = 143 labels from -300 to 13900 every 100 m, and 5
        // × 143 = 715 minor ticks from -300 to 13980 every 20 m.
        scaleTopWhole = std::round(maxAltitude);
        majorTickBound = (scaleTopWhole - lowestAltitude) * 0.01f;
        n = majorTickBound;
    }

    ofPushMatrix();
    ofTranslate(-width / 2, 0);
    ofSetLineWidth(2);
    ofSetColor(255);
    for (int i = 0; static_cast<float>(i) < n; ++i) {
        int value = 100 * i + static_cast<int>(lowestAltitude);
        float y = -static_cast<float>(value) * k;
        ofDrawLine(0, y, L, y);
        setIntegerText(labelText, value);
        mediumFont.drawString(labelText, 1.1f * L, y + mediumFont.stringHeight(labelText) / 2);
    }
    for (int j = 0; static_cast<float>(j) < 5 * n; ++j) {
        int value = 20 * j + static_cast<int>(lowestAltitude);
        float y = -static_cast<float>(value) * k;
        ofDrawLine(0, y, L / 2, y);
    }
    ofPopMatrix();
}

void AltitudeIndicator::drawReadout() {
    float w = width;
    std::string value;  // short enough to stay in the string's own buffer
    setIntegerText(value, displayedAltitude);
    ofSetColor(boxColor);
    // The box spans x from -0.375 × w to 0.5 × w - 1 and is w / 2 tall around the centre line; the
    // triangle's tip reaches -0.5 × w, the tape's left edge.
    ofDrawRectRounded(-0.375f * w, -w / 4, 0.875f * w - 1, w / 2, 5);
    ofDrawTriangle(-0.25f * w, 0.2f * w, -0.25f * w, -0.2f * w, -0.5f * w, 0);
    ofSetColor(textColor);
    mediumFont.drawString(value, -mediumFont.stringWidth(value) / 2, mediumFont.stringHeight(value) / 2);
}

void AltitudeIndicator::drawVerticalSpeed() {
    float w = width;
    ofPushMatrix();
    // The vertical-speed scale starts at the tape's right edge.
    ofTranslate(w / 2, 0);
    vsLowerPath.draw();
    drawVerticalSpeedMarks(1);
    vsUpperPath.draw();
    drawVerticalSpeedMarks(-1);

    ofPushMatrix();
    // Only the pointer and its text move; the text is centred at w / 2 inside it.
    ofTranslate(0, vsOffset);
    vsPointerPath.draw();
    ofSetColor(255);
    mediumFont.drawString(vsText, w / 2 - mediumFont.stringWidth(vsText) / 2, mediumFont.stringHeight(vsText) / 2);
    ofPopMatrix();
    ofPopMatrix();
}

// Uses the current width, while the background shapes keep their set-up size.
void AltitudeIndicator::drawVerticalSpeedMarks(float sign) {
    bool imperial = unitSystem == 1;
    float s = imperial ? pxPerFpm : pxPerMps;
    float unit = imperial ? 200 : 1;  // 1000 ft/min stands where 5 m/s does
    float scaleWidth = 0.4f * width;
    // With unit 200 the marks fall at 500, 1000, 1500 and 2000 ft/min, labelled in thousands;
    // metric marks fall at 2.5, 5, 7.5 and 10 m/s.
    const char* middleLabel = imperial ? "1" : "5";
    const char* outerLabel = imperial ? "2" : "10";

    ofSetColor(255);
    ofSetLineWidth(2);
    auto longTick = [&](float y, const char* label) {
        ofDrawLine(0, y, scaleWidth / 3, y);
        mediumFont.drawString(label, scaleWidth * 2 / 3 - mediumFont.stringWidth(label) / 2,
                              y + mediumFont.stringHeight(label) / 2);
    };
    auto shortTick = [&](float y) { ofDrawLine(0, y, scaleWidth / 4, y); };
    // A long tick is a third of the scale width, with its label centred at two thirds; a short
    // tick is a quarter. Example: metric at construction size puts the middle mark 5 × 16.56 =
    // 82.8 px from the centre line.
    longTick(sign * 5 * unit * s, middleLabel);
    shortTick(sign * 2.5f * unit * s);
    longTick(sign * 10 * unit * s, outerLabel);
    shortTick(sign * 7.5f * unit * s);
}
