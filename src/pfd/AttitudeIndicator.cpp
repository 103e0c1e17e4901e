#include "AttitudeIndicator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "FlightData.h"

namespace {

const char* const section = "ATTITUDE INDICATOR";

// The roll scale spans 60 degrees either side of straight up (270).
constexpr float rollScaleStart = 210;
constexpr float rollScaleEnd = 330;
// Beyond this roll the arc is lengthened to keep reaching the fixed index.
constexpr float rollScaleHalfSpan = 60;

constexpr int arcResolution = 100;
constexpr int labelBaseSize = 12;

// Pitch scale: pixels per degree, from the window height at the moment of use.
float pixelsPerDegree() { return static_cast<float>(ofGetHeight()) / 99.0f; }

}  // namespace

RollArc rollArcFor(float rollDegrees, float start, float end) {
    RollArc arc{start, end};
    if (rollDegrees >= rollScaleHalfSpan)
        arc.begin = start - (rollDegrees - rollScaleHalfSpan);
    else if (rollDegrees < -rollScaleHalfSpan)
        arc.end = end + std::abs(rollDegrees) - rollScaleHalfSpan;
    return arc;
}

std::vector<glm::vec3> ladderMaskOutline(float radius) {
    if (!std::isfinite(radius)) return {};
    // The chord radius / 2 below the centre meets the circle at 150 and 30 degrees; the arc runs
    // the long way round, through straight up, so the slip box below the chord stays uncovered.
    float halfChord = std::sqrt(radius * radius - (radius / 2) * (radius / 2));
    float leftEnd = ofRadToDeg(std::atan2(radius / 2, -halfChord));
    float rightEnd = ofRadToDeg(std::atan2(radius / 2, halfChord));
    ofPath path;
    path.setCircleResolution(arcResolution);
    path.arc(glm::vec3(0, 0, 0), radius, radius, std::max(leftEnd, rightEnd), std::min(leftEnd, rightEnd));
    if (path.getOutline().empty()) return {};
    return path.getOutline().front().getVertices();
}

AttitudeIndicator::AttitudeIndicator() {
    auto w = static_cast<float>(ofGetWidth());
    auto h = static_cast<float>(ofGetHeight());
    horizonLength = 4 * w;
    skyWidth = 4 * w;
    skyHeight = 4 * w;
    centerX = centerXRatio * w;
    centerY = centerYRatio * h;
    radius = radiusRatio * h;
    initialRadius = radius;
    ballBoxWidth = 0.7f * initialRadius;
    ballBoxHeight = 0.15f * initialRadius;
    ballRadius = 0.48f * ballBoxHeight;
    ballTravel = ballBoxWidth / 2 - ballRadius;
}

void AttitudeIndicator::loadSettings() {
    settings.load(ofToDataPath("settings.ini"));
    centerXRatio = settings.getFloat(section, "CENTER_X");
    centerYRatio = settings.getFloat(section, "CENTER_Y");
    radiusRatio = settings.getFloat(section, "ROLL_INDICATOR_RADIUS");
}

void AttitudeIndicator::setup() {
    ladderMask.setup(ofGetWidth(), ofGetHeight());
    ladderMask.newLayer();
    rollScaleMask.setup(ofGetWidth(), ofGetHeight());
    rollScaleMask.newLayer();
    setupFonts();
}

void AttitudeIndicator::setupFonts() {
    // A window of height 0 gives no construction radius to scale against: keep the base size.
    float scale = initialRadius > 0 ? radius / initialRadius : 1.0f;
    labelFont.load("fonts/Nord-Regular.ttf", static_cast<int>(labelBaseSize * scale), true, true);
}

void AttitudeIndicator::update(const FlightData& data) {
    auto w = static_cast<float>(ofGetWidth());
    auto h = static_cast<float>(ofGetHeight());
    centerX = centerXRatio * w;
    centerY = centerYRatio * h;
    radius = radiusRatio * h;
    pitchOffset = data.pitch.clamped() * pixelsPerDegree();
    // Simulated accelerations stay within ±1, keeping the ring in the box; larger ones are
    // shown as they are, past the box's ends.
    ballOffset = data.bodyAccelerationY.clamped() * ballTravel;
    rollAngle = data.roll.clamped();
}

void AttitudeIndicator::draw() {
    ofPushMatrix();
    ofTranslate(centerX, centerY);

    ofPushMatrix();
    ofRotateDeg(rollAngle);
    ofTranslate(0, -pitchOffset);
    ofSetColor(skyColor);
    ofDrawRectangle(-skyWidth / 2, -skyHeight, skyWidth, skyHeight);
    ofSetColor(groundColor);
    ofDrawRectangle(-skyWidth / 2, 0, skyWidth, skyHeight);
    ofSetColor(255);
    ofSetLineWidth(2);
    ofDrawLine(-horizonLength / 2, 0, horizonLength / 2, 0);
    ofPopMatrix();

    drawSlipIndicator();
    ofPopMatrix();

    drawPitchLadderLayer();
    drawRollScaleLayer();

    ofPushMatrix();
    ofTranslate(centerX, centerY);
    drawAircraftReference();
    ofPopMatrix();
}

// The box's size comes from the construction radius, its place from the current one.
void AttitudeIndicator::drawSlipIndicator() {
    float top = 0.52f * radius;

    ofPushMatrix();
    ofTranslate(0, top);
    ofSetColor(0, 0, 0, 40);
    ofSetLineWidth(2);
    ofDrawRectRounded(-ballBoxWidth / 2, 0, ballBoxWidth, ballBoxHeight, 10);
    ofNoFill();
    ofSetColor(255);
    ofDrawRectRounded(-ballBoxWidth / 2, 0, ballBoxWidth, ballBoxHeight, 10);
    ofFill();
    ofPopMatrix();

    ofPushMatrix();
    ofTranslate(0, top + ballBoxHeight / 2);
    ofTranslate(ballOffset, 0);
    ofSetColor(255);
    ofNoFill();
    ofDrawCircle(0, 0, ballRadius);
    ofPopMatrix();
    ofFill();

    ofPushMatrix();
    ofTranslate(0, top);
    ofSetColor(255);
    ofSetLineWidth(2);
    ofDrawLine(-ballTravel / 2, 0, -ballTravel / 2, ballBoxHeight);
    ofDrawLine(ballTravel / 2, 0, ballTravel / 2, ballBoxHeight);
    ofDrawLine(0, 0, 0, 0.3f * ballBoxHeight);
    ofDrawLine(0, 0.7f * ballBoxHeight, 0, ballBoxHeight);
    ofPopMatrix();
}

void AttitudeIndicator::drawPitchLadderLayer() {
    ladderMask.beginLayer();
    ofClear(0, 0, 0, 0);
    ofPushMatrix();
    ofTranslate(centerX, centerY);
    ofRotateDeg(rollAngle);
    ofTranslate(0, -pitchOffset);
    drawPitchLadder();
    ofPopMatrix();
    ladderMask.endLayer();

    ladderMask.beginMask();
    ofClear(0, 0, 0, 0);
    ofPushMatrix();
    ofTranslate(centerX, centerY);
    drawLadderMask();
    ofPopMatrix();
    ladderMask.endMask();

    ladderMask.draw(0, 0);
}

// Full lines every 10 degrees carry the same unsigned number above and below the horizon;
// half lines stand at odd multiples of 5 degrees, quarter lines at odd multiples of 2.5.
void AttitudeIndicator::drawPitchLadder() {
    float length = 0.505f * radius;
    float p = pixelsPerDegree();
    ofSetColor(ladderColor);
    ofSetLineWidth(2);
    for (int i = -9; i <= 9; ++i) {
        if (i == 0) continue;  // the horizon line stands for 0
        float y = -10.0f * static_cast<float>(i) * p;
        ofDrawLine(-length / 2, y, length / 2, y);
        labelText = std::to_string(std::abs(10 * i));
        float textWidth = labelFont.stringWidth(labelText);
        float baseline = y + labelFont.stringHeight(labelText) / 2;
        labelFont.drawString(labelText, -length / 2 - 1.2f * textWidth, baseline);
        labelFont.drawString(labelText, length / 2 + 0.2f * textWidth, baseline);
    }
    for (int j = -17; j <= 17; j += 2) {
        float y = -5.0f * static_cast<float>(j) * p;
        ofDrawLine(-length / 4, y, length / 4, y);
    }
    for (int k = -35; k <= 35; k += 2) {
        float y = -2.5f * static_cast<float>(k) * p;
        ofDrawLine(-length / 8, y, length / 8, y);
    }
}

void AttitudeIndicator::drawLadderMask() {
    ofSetColor(255, 0, 0);
    ofFill();
    ofBeginShape();
    for (const glm::vec3& point : ladderMaskOutline(0.908f * radius)) ofVertex(point);
    ofEndShape(true);
}

void AttitudeIndicator::drawRollScaleLayer() {
    rollScaleMask.beginLayer();
    ofClear(0, 0, 0, 0);
    ofPushMatrix();
    ofTranslate(centerX, centerY);
    ofRotateDeg(rollAngle);
    drawRollTicks(rollScaleStart, rollScaleEnd);
    ofPopMatrix();
    rollScaleMask.endLayer();

    // The window does not turn with the roll.
    rollScaleMask.beginMask();
    ofClear(0, 0, 0, 0);
    ofPushMatrix();
    ofTranslate(centerX, centerY);
    ofSetColor(255);
    ofFill();
    ofDrawRectangle(-1.1f * radius, -1.1f * radius, 2.4f * radius, 2 * radius);
    ofPopMatrix();
    rollScaleMask.endMask();

    rollScaleMask.draw(0, 0);
}

void AttitudeIndicator::drawRollTicks(float start, float end) {
    RollArc ends = rollArcFor(rollAngle, start, end);
    ofPath arc;
    arc.setFillColor(ofColor(0, 0, 0, 0));
    arc.setStrokeColor(ofColor(255));
    arc.setStrokeWidth(2);
    arc.setCircleResolution(arcResolution);
    arc.arc(glm::vec3(0, 0, 0), radius, radius, ends.begin, ends.end);
    arc.draw();

    float longTick = 0.175f * radius, shortTick = 0.1f * radius;
    drawTick(longTick, 2, 0, start);
    drawTick(longTick, 2, 120, start);
    drawTick(shortTick, 2, 60, start);
    drawTick(longTick, 2, 30, start);
    drawTick(longTick, 2, 90, start);
    drawTick(shortTick, 2, 40, start);
    drawTick(shortTick, 2, 50, start);
    drawTick(shortTick, 2, 70, start);
    drawTick(shortTick, 2, 80, start);
    drawTick(shortTick, 2, 15, start);
    drawTick(shortTick, 2, 105, start);

    // Moving index: turns with the scale, apex on the arc at the scale's zero.
    ofSetColor(255);
    ofFill();
    ofDrawTriangle(0, -radius, -0.05f * radius, -1.1f * radius, 0.05f * radius, -1.1f * radius);

    // Fixed index: the roll turn cancelled, apex on the arc straight above the centre.
    ofPushMatrix();
    ofRotateDeg(-rollAngle);
    ofSetColor(255);
    ofDrawTriangle(0, -radius, -0.05f * radius, -0.9f * radius, 0.05f * radius, -0.9f * radius);
    ofPopMatrix();
}

void AttitudeIndicator::drawTick(float length, float width, float offset, float start) {
    float angle = ofDegToRad(start + offset);
    float c = std::cos(angle), s = std::sin(angle);
    ofSetColor(255);
    ofSetLineWidth(width);
    ofDrawLine(radius * c, radius * s, (radius + length) * c, (radius + length) * s);
}

// A chevron with its apex at the centre and two wing bars, yellow with a black edge.
void AttitudeIndicator::drawAircraftReference() {
    float r = radius;
    auto chevron = [r] {
        ofDrawTriangle(0, 0, 0.5f * r, 0.15f * r, 0.3f * r, 0.15f * r);
        ofDrawTriangle(0, 0, -0.5f * r, 0.15f * r, -0.3f * r, 0.15f * r);
    };
    ofSetColor(symbolColor);
    chevron();
    ofSetColor(0);
    ofNoFill();
    ofSetLineWidth(1);
    chevron();
    ofFill();

    ofSetColor(0);
    ofSetLineWidth(7);
    ofDrawLine(-0.95f * r - 1, 0, -0.5f * r + 1, 0);
    ofDrawLine(0.95f * r + 1, 0, 0.5f * r - 1, 0);
    ofSetColor(symbolColor);
    ofSetLineWidth(5);
    ofDrawLine(-0.95f * r, 0, -0.5f * r, 0);
    ofDrawLine(0.95f * r, 0, 0.5f * r, 0);
}
