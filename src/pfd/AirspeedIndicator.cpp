/*
 * Draws the airspeed tape of the flight display: the speed scale with a trend bar, the
 * true-airspeed and ground-speed boxes, an angle-of-attack bar with its pointer, and the
 * current-speed read-out. The constructor sizes everything from the window. loadSettings reads the
 * unit system and placement ratios. setup loads the fonts and a window-sized mask layer. Each
 * update recomputes the geometry from the ratios and converts the flight data to knots or metres
 * per second. draw translates to the centre and draws the parts in order. The tape goes through
 * the mask layer, so only the part inside the tape's window shows.
 */
#include "AirspeedIndicator.h"

#include <cmath>
#include <iterator>

#include "FlightData.h"
#include "TapeDrawing.h"
#include "TapeNumbers.h"
#include "Truncate.h"
#include "UnitFactors.h"

namespace {
const char* const section = "AIRSPEED INDICATOR";
const char* const fontFile = "fonts/Orbitron-Regular.ttf";

// The bar spans 24 degrees nose up to -20 nose down; the pointer never leaves it.
constexpr float aoaTop = 24, aoaBottom = -20;

const ofColor captionColor(0, 255, 255);
const ofColor trendColor(128, 0, 128);

// Unit system 1 shows knots; any other value shows metres per second.
const char* unitSuffix(int unitSystem) { return unitSystem == 1 ? " KT" : " m/s"; }
}  // namespace

AirspeedIndicator::AirspeedIndicator()
    : centerX(0.25f * static_cast<float>(ofGetWidth())),
      centerY(0.333f * static_cast<float>(ofGetHeight())),
      height(0.5f * static_cast<float>(ofGetHeight())),
      width(0.085f * static_cast<float>(ofGetWidth())),
      aoaBarHeight(0.8f * height),
      aoaBarWidth(0.35f * width),
      maxSpeed(237),
      tapeOffset(0),
      speed(0),
      trueAirspeed(0),
      groundSpeed(0),
      tasRate(0),
      tickLength(0.25f * width),
      pxPerKnot(height / 60 * 0.95f),
      pxPerMps(height / 30 * 0.95f),
      pxPerDegree(aoaBarHeight / 44),
      aoaOffset(0),
      unitSystem(1),
      scaleTop(0),
      majorTickBound(0),
      scaleTopKnots(0),
      centerXRatio(0.25f),
      centerYRatio(0.333f),
      widthRatio(0.085f),
      heightRatio(0.5f),
      measurementSystem(1),
      initialWidth(width),
      boxColor(0, 0, 0),
      textColor(255, 255, 255),
      scaleColor(255, 255, 255) {}

void AirspeedIndicator::loadSettings() {
    // Until this is called, the ratios set in the constructor stay in use.
    settings.load(ofToDataPath("settings.ini"));
    measurementSystem = settings.getInt(section, "MEASUREMENT_SYSTEM");
    // Any setting other than 1 selects metres per second.
    unitSystem = measurementSystem == 1 ? 1 : 0;
    centerXRatio = settings.getFloat(section, "CENTER_X");
    centerYRatio = settings.getFloat(section, "CENTER_Y");
    widthRatio = settings.getFloat(section, "WIDTH");
    heightRatio = settings.getFloat(section, "HEIGHT");
}

void AirspeedIndicator::setup() {
    setupFonts();
    // The layer takes the window's size at set-up and is not resized on later frames.
    tapeMask.setup(ofGetWidth(), ofGetHeight());
    tapeMask.newLayer();
}

void AirspeedIndicator::setupFonts() {
    // Set-up runs before the first update, so the scale is 1 unless the window had no width.
    float scale = initialWidth > 0 ? width / initialWidth : 1;
    // The cast truncates: a scale of 0.9 gives the small font 10 points rather than 10.8.
    smallFont.load(fontFile, static_cast<int>(12 * scale), true, true, false, 0, 0);
    mediumFont.load(fontFile, static_cast<int>(14 * scale), true, true, false, 0, 0);
    largeFont.load(fontFile, static_cast<int>(18 * scale), true, true, false, 0, 0);
}

void AirspeedIndicator::update(const FlightData& data) {
    auto windowWidth = static_cast<float>(ofGetWidth());
    auto windowHeight = static_cast<float>(ofGetHeight());
    // The geometry follows the window on every frame, but tickLength and initialWidth keep their
    // construction values.
    centerX = centerXRatio * windowWidth;
    centerY = centerYRatio * windowHeight;
    width = widthRatio * windowWidth;
    height = heightRatio * windowHeight;
    aoaBarWidth = 0.35f * width;
    aoaBarHeight = 0.8f * height;
    // Sixty knots, or thirty m/s, fill 0.95 of the tape's height: a height of 540 gives 8.55 px
    // per knot.
    pxPerKnot = height / 60 * 0.95f;
    pxPerMps = height / 30 * 0.95f;
    // 44 degrees is the bar's span, from 24 down to −20.
    pxPerDegree = aoaBarHeight / 44;

    // A vane reading of 30 degrees is clamped to 24, which puts the pointer at the top of the bar.
    aoaOffset = ofClamp(data.aoaVane.value, aoaBottom, aoaTop) * pxPerDegree;

    float indicated = data.indicatedAirspeed.clamped();
    float north = data.gpsVelocityNorth.clamped();
    float east = data.gpsVelocityEast.clamped();
    // The ground speed stays in double, the factor included, up to its one rounding to float.
    double overGround = std::sqrt(static_cast<double>(north) * north + static_cast<double>(east) * east);
    if (unitSystem == 1) {
        speed = indicated * kKnotsPerMps;
        // The offset equals the speed times the pixels per knot, so the speed's tick lands on the
        // centre line: at 100 kt and 8.55 px per knot, the 100 tick at −855 is moved by 855 to 0.
        tapeOffset = indicated * pxPerKnot * kKnotsPerMps;
        trueAirspeed = data.trueAirspeed.clamped() * kKnotsPerMps;
        tasRate = data.tasRate.clamped() * kKnotsPerMps;
        groundSpeed = static_cast<float>(overGround * kKnotsPerMps);
    } else {
        speed = indicated;
        tapeOffset = speed * pxPerMps;
        trueAirspeed = data.trueAirspeed.clamped();
        tasRate = data.tasRate.clamped();
        groundSpeed = static_cast<float>(overGround);
    }
}

void AirspeedIndicator::draw() {
    ofPushMatrix();
    ofTranslate(centerX, centerY);
    // The boxes draw the tape background first, so the bar, the tape and the read-out all draw
    // over it.
    drawInfoBoxes();
    drawAoaBar();
    ofPushMatrix();
    // The tape is drawn 2L to the right of the centre; drawTape's layer offset depends on this
    // shift.
    ofTranslate(2 * tickLength, 0);
    drawTape();
    ofPopMatrix();
    drawReadout();
    ofPopMatrix();
}

void AirspeedIndicator::drawInfoBoxes() {
    // b is the height of each caption box: 8% of the tape's height, one box above the tape and one
    // below.
    float w = width, h = height, b = 0.08f * h;

    drawTapeBackground(w, h);

    drawTapeBox(-w / 2, -h / 2 - b, w, b);
    ofSetColor(captionColor);
    smallFont.drawString("TAS", -0.48f * w, -h / 2 - b / 2 + smallFont.stringHeight("TAS") / 2);
    drawBoxValue(trueAirspeed, -h / 2 - b / 2);

    drawTapeBox(-w / 2, h / 2, w, b);
    ofSetColor(captionColor);
    smallFont.drawString("GS", -0.48f * w, h / 2 + b / 2 + smallFont.stringHeight("GS") / 2);
    drawBoxValue(groundSpeed, h / 2 + b / 2);
}

void AirspeedIndicator::drawBoxValue(float value, float y) {
    std::string text;  // short enough to stay in the string's own buffer
    setIntegerText(text, value);
    text += unitSuffix(unitSystem);
    ofSetColor(textColor);
    // The value is right-aligned at 0.48 of the width, opposite the caption at −0.48.
    smallFont.drawString(text, 0.48f * width - smallFont.stringWidth(text), y + smallFont.stringHeight(text) / 2);
}

void AirspeedIndicator::drawAoaBar() {
    float w = width, a = aoaBarWidth, c = aoaBarHeight, p = pxPerDegree;

    ofPushMatrix();
    // The bar sits left of the tape with a 1 px gap; its outline is one pixel taller than the
    // bands.
    ofTranslate(-(w / 2 + a + 1), -c / 2);
    ofNoFill();
    ofSetLineWidth(1);
    ofSetColor(255);
    ofDrawRectangle(0, 0, a, c + 1);
    ofFill();
    struct Band {
        ofColor color;
        float degrees;
    };
    // The bands total 4 + 15 + 20 + 5 = 44 degrees, the bar's whole span, so each band starts
    // where the previous one ended.
    const Band bands[] = {{ofColor(255, 0, 0), 4},
                          {ofColor(255, 255, 0), 15},
                          {ofColor(34, 139, 34), 20},
                          {ofColor(0, 0, 139), 5}};
    for (size_t i = 0; i < std::size(bands); ++i) {
        ofSetColor(bands[i].color);
        ofDrawRectangle(1, 1, a - 0.5f, bands[i].degrees * p - 0.5f);
        // The last band needs no shift, since the pop undoes all of them.
        if (i + 1 < std::size(bands)) ofTranslate(0, bands[i].degrees * p);
    }
    ofPopMatrix();

    // An angle sits 2 degrees' worth below its place counted from the centre: 24 at the top.
    ofPushMatrix();
    ofTranslate(-(w / 2 + 1.5f * a), 2 * p);
    // An angle of 5 puts the pointer at 2p − 5p = −3p, the edge between the 15-degree and
    // 20-degree bands.
    ofTranslate(0, -aoaOffset);
    ofSetColor(255);
    // The tip lies at x = −(w/2 + a), the bar's outer edge, and points toward the bar.
    ofDrawTriangle(a / 2, 0, 0, 0.05f * c, 0, -0.05f * c);
    ofPopMatrix();
}

void AirspeedIndicator::drawTape() {
    float w = width, h = height, L = tickLength;
    float k = unitSystem == 1 ? pxPerKnot : pxPerMps;

    tapeMask.beginLayer();
    // The layer is cleared to transparent on every frame, so the previous frame's scale does not
    // show through.
    ofClear(0, 0, 0, 0);
    ofPushMatrix();
    ofTranslate(centerX + w / 2, centerY);
    ofPushMatrix();
    ofTranslate(0, tapeOffset);
    drawScale();
    ofPopMatrix();
    ofTranslate(-L / 2, 0);
    ofSetColor(trendColor);
    // The trend bar is 10 × tasRate tape units tall, upward for a positive rate: a rate of 2 at
    // 8.55 px per unit gives 171 px.
    ofDrawRectangle(0, 0, L / 2, -tasRate * 10 * k);
    ofNoFill();
    ofSetColor(255);
    ofDrawRectangle(0, 0, L / 2, -tasRate * 10 * k);
    ofFill();
    ofPopMatrix();
    tapeMask.endLayer();

    drawTapeMask(tapeMask, centerX, centerY, w, h);

    // Under draw's translate(centerX + 2L, centerY) this lands the layer 2L - w/2 right of its
    // window place: no shift while the width is its construction value.
    tapeMask.draw(truncateToInt(-centerX - w / 2), truncateToInt(-centerY));
}

void AirspeedIndicator::drawScale() {
    float L = tickLength;
    float k = unitSystem == 1 ? pxPerKnot : pxPerMps;
    float top = maxSpeed;
    if (unitSystem == 1) {
        scaleTopKnots = maxSpeed * kKnotsPerMps;
        top = scaleTopKnots;
    }
    // With the top at 237, majorTickBound is 23.7, so labels run from 0 to 230 and half ticks from
    // 5 to 225.
    scaleTop = std::round(top);
    majorTickBound = scaleTop * 0.1f;

    ofSetLineWidth(2);
    ofSetColor(scaleColor);
    for (int i = 0; static_cast<float>(i) < majorTickBound; ++i) {
        float y = -10.0f * static_cast<float>(i) * k;
        ofDrawLine(-L, y, 0, y);
        setIntegerText(labelText, 10 * i);
        // Each label is right-aligned 1.1 tick lengths left of the tape's edge and centred
        // vertically on its tick.
        mediumFont.drawString(labelText, -mediumFont.stringWidth(labelText) - 1.1f * L,
                              y + mediumFont.stringHeight(labelText) / 2);
    }
    for (int i = 1; static_cast<float>(i) < majorTickBound; ++i) {
        float y = -(10.0f * static_cast<float>(i) - 5) * k;
        ofDrawLine(-L / 2, y, 0, y);
    }
}

void AirspeedIndicator::drawReadout() {
    float w = width;
    std::string value;  // short enough to stay in the string's own buffer
    setIntegerText(value, speed);
    ofSetColor(boxColor);
    // The rounded box and the triangle to its right form one pointer toward the tape; the speed is
    // centred inside the box.
    ofDrawRectRounded(-w / 2 + 1, -w / 4, 0.875f * w, w / 2, 5);
    ofDrawTriangle(0.375f * w, 0.1f * w, 0.375f * w, -0.1f * w, 0.5f * w, 0);
    ofSetColor(textColor);
    largeFont.drawString(value, -largeFont.stringWidth(value) / 2, largeFont.stringHeight(value) / 2);
}
