#include "CompassIndicator.h"

#include <array>

#include "AircraftSymbol.h"
#include "FlightData.h"

namespace {

const char* const fontPath = "fonts/Orbitron-Regular.ttf";
const int numberFontSize = 14;  // points at the construction size
const int letterFontSize = 20;
const std::array<const char*, 4> cardinalLetters = {"N", "E", "S", "W"};

// Where the 10-degree ticks end inside the disc, as a fraction of the radius; the labels
// hang from there.
const float tickInnerEnd = 0.874f;

}  // namespace

CompassIndicator::CompassIndicator() {
    const float w = static_cast<float>(ofGetWidth());
    const float h = static_cast<float>(ofGetHeight());
    centerX = 0.5f * w;
    centerY = 0.8f * h;
    radius = 0.185f * h;
    initialRadius = radius;
}

void CompassIndicator::loadSettings() {
    settings.load(ofToDataPath("settings.ini"));
    centerXRatio = settings.getFloat("NAV", "CENTER_X");
    centerYRatio = settings.getFloat("NAV", "CENTER_Y");
    radiusRatio = settings.getFloat("NAV", "COMPASS_RADIUS");
}

void CompassIndicator::setup() {
    setupFonts();
    buildAircraftSymbol(aircraftSymbol, 0.05f * static_cast<float>(ofGetHeight()), symbolColor);
}

float CompassIndicator::sizeScale() const {
    // A window of no height at construction leaves nothing to scale against.
    return initialRadius > 0 ? radius / initialRadius : 1.0f;
}

void CompassIndicator::setupFonts() {
    const float scale = sizeScale();
    numberFont.load(fontPath, static_cast<int>(numberFontSize * scale), true, true);
    letterFont.load(fontPath, static_cast<int>(letterFontSize * scale), true, true);
}

void CompassIndicator::update(const FlightData& data) {
    const float w = static_cast<float>(ofGetWidth());
    const float h = static_cast<float>(ofGetHeight());
    centerX = centerXRatio * w;
    centerY = centerYRatio * h;
    radius = radiusRatio * h;
    heading = data.magneticHeading.clamped();
}

void CompassIndicator::draw() {
    ofPushMatrix();
    ofTranslate(centerX, centerY);
    drawRose();
    ofPushMatrix();
    ofTranslate(0, 10);  // pixels, at any size
    const float k = sizeScale();
    ofScale(1.2f * k, 1.7f * k, 1);
    drawAircraftSymbol();
    ofPopMatrix();
    ofPopMatrix();
}

// Origin at the centre. Everything up to the index is drawn in the rose's own frame, turned
// so that the heading stands at the top: its north is at (0, -r), its angles grow clockwise.
void CompassIndicator::drawRose() {
    const float r = radius;
    ofPushMatrix();
    ofRotateDeg(-heading);
    ofSetColor(112, 128, 144, 80);
    ofSetLineWidth(2);
    ofDrawCircle(0, 0, r);
    drawRoseBars();
    drawTensAndLabels();
    drawFiveDegreeTicks();
    ofPopMatrix();
    drawHeadingIndexAndBox();
}

void CompassIndicator::drawRoseBars() {
    const float r = radius;
    ofSetLineWidth(3);
    ofSetColor(255);
    ofDrawLine(-1.126f * r, 0, -r - 1, 0);
    ofDrawLine(r + 1, 0, 1.126f * r, 0);

    // The diagonals: 19-pixel bars whatever the radius.
    ofSetLineWidth(2);
    ofSetColor(255);
    ofPushMatrix();
    ofRotateDeg(45);
    for (int i = 0; i < 4; ++i) {
        ofRotateDeg(-90.0f * i);
        ofDrawLine(0, r + 1, 0, r + 20);
        ofRotateDeg(90.0f * i);
    }
    ofPopMatrix();
}

void CompassIndicator::drawTensAndLabels() {
    const float r = radius;
    ofSetLineWidth(2);
    ofSetColor(255);
    ofPushMatrix();
    for (int j = 0; j < 36; ++j) {
        ofRotateDeg(10.0f * j);
        ofDrawLine(0, 1 - r, 0, -tickInnerEnd * r);
        ofSetColor(labelColor);
        if (j % 3 == 0) {
            if (j % 9 == 0) {
                drawLetter(cardinalLetters[j / 9], j);
            } else {
                drawNumber(std::to_string(j));
            }
        }
        ofRotateDeg(-10.0f * j);
    }
    ofPopMatrix();
}

// Turned back by the rose's and the tick's rotation, so the letter stands upright on the
// screen, centred on the point just inside the tick's inner end.
void CompassIndicator::drawLetter(const std::string& letter, int tenDegrees) {
    labelText = letter;
    const float tw = letterFont.stringWidth(labelText);
    const float th = letterFont.stringHeight(labelText);
    ofPushMatrix();
    ofTranslate(0, -tickInnerEnd * radius + 1 + th / 2);
    ofRotateDeg(heading - 10.0f * tenDegrees);
    letterFont.drawString(labelText, -tw / 2, th / 2);
    ofPopMatrix();
}

// Centred on the tick with its top at the tick's inner end; it turns with the rose.
void CompassIndicator::drawNumber(const std::string& number) {
    labelText = number;
    const float tw = numberFont.stringWidth(labelText);
    const float th = numberFont.stringHeight(labelText);
    ofPushMatrix();
    numberFont.drawString(labelText, -tw / 2, -tickInnerEnd * radius + 1 + th);
    ofPopMatrix();
}

// The shorter ticks at 5, 15, ... 355 degrees.
void CompassIndicator::drawFiveDegreeTicks() {
    const float r = radius;
    ofSetLineWidth(2);
    ofSetColor(255);
    ofPushMatrix();
    ofRotateDeg(5);
    for (int k = 0; k < 36; ++k) {
        ofRotateDeg(10.0f * k);
        ofDrawLine(0, 1 - r, 0, -0.932f * r);
        ofRotateDeg(-10.0f * k);
    }
    ofPopMatrix();
}

// Fixed on the screen: the index's apex just inside the disc's top edge, pointing to the
// centre, and the read-out box above it.
void CompassIndicator::drawHeadingIndexAndBox() {
    const float r = radius;
    ofSetColor(255);
    ofDrawTriangle(0, -0.912f * r, -0.068f * r, -1.068f * r, 0.068f * r, -1.068f * r);

    ofSetColor(headingBoxColor);
    ofDrawRectangle(-0.3f * r, -1.3f * r, 0.6f * r, 0.23f * r);
    ofNoFill();
    ofSetColor(255);
    ofSetLineWidth(2);
    ofDrawRectangle(-0.3f * r, -1.3f * r, 0.6f * r, 0.23f * r);
    ofFill();

    ofSetColor(headingTextColor);
    headingText = std::to_string(static_cast<int>(heading));
    const float tw = letterFont.stringWidth(headingText);
    const float th = letterFont.stringHeight(headingText);
    letterFont.drawString(headingText, -tw / 2, -1.185f * r + th / 2);
}

void CompassIndicator::drawAircraftSymbol() { aircraftSymbol.draw(); }
