/*
 * Builds and draws the DATA page. update turns one FlightData snapshot into label and value
 * strings for three tables, using constant row tables that link each label to a FloatChannel
 * member and to a metric and an imperial way of showing it. draw lays those rows out in a
 * two-column grid in the first three quadrants. The fourth quadrant holds four TrendGraph objects
 * in vane and OMRE pairs, drawn over each other; they read the page's angle fields through
 * pointers and take a sample on each of their draws. Before the first update the row vectors are
 * empty, so the tables show only their titles, and before setup the graphs and flag button do not
 * exist.
 */
#include "DataScene.h"

#include <cstdio>

#include "EventFlag.h"
#include "FlightData.h"
#include "ScaledBy.h"
#include "UnitFactors.h"

namespace {

// How one unit system shows a channel: multiplied by a factor, or divided by 9.81 for g.
struct Shown {
    // Same leaves the value as it is, Times multiplies it by factor, and InG divides it by the g
    // constant and ignores factor.
    enum { Same, Times, InG } conversion;
    float factor;
    const char* unit;
};

// Builders for the row tables; factor is 1 where it is not used, so only the conversion decides
// the result.
constexpr Shown same(const char* unit) { return {Shown::Same, 1, unit}; }
constexpr Shown times(float factor, const char* unit) { return {Shown::Times, factor, unit}; }
constexpr Shown inG() { return {Shown::InG, 1, " G"}; }

// Links a label to the FlightData member it shows through a pointer to member, so one loop in
// update can read every channel of a table.
struct ChannelRow {
    DataScene::Label label;
    FloatChannel FlightData::*channel;
    Shown metric, imperial;
};

using L = DataScene::Label;
using FD = FlightData;

// The order here is the order on screen: rows fill left to right, two per grid line, so the first
// two entries share the top line.
const ChannelRow kAirDataRows[] = {
    {L::Oat, &FD::outsideAirTemperature, same(" C"), same(" C")},
    {L::StaticPress, &FD::staticPressure, same(" Pa"), times(kInHgPerPa, " HG IN")},
    {L::PressAltitude, &FD::pressureAltitude, same(" M"), times(kFeetPerMetre, " FEET")},
    {L::DynPress, &FD::dynamicPressure, same(" Pa"), times(kInHgPerPa, " HG IN")},
    {L::RawStPress, &FD::rawStaticPressure, same(" PA"), times(kInHgPerPa, " HG IN")},
    {L::RawDynPress, &FD::rawDynamicPressure, same(" PA"), times(kInHgPerPa, " HG IN")},
    {L::IndAltitude, &FD::indicatedAltitude, same(" M"), times(kFeetPerMetre, " FEET")},
    {L::Cas, &FD::calibratedAirspeed, same(" M/S"), times(kKnotsPerMps, " KNOTS")},
    {L::Ias, &FD::indicatedAirspeed, same(" M/S"), times(kKnotsPerMps, " KNOTS")},
    {L::Tas, &FD::trueAirspeed, same(" M/S"), times(kKnotsPerMps, " KNOTS")},
    {L::AoaOmre, &FD::aoaOmre, same(" DEG"), same(" DEG")},
    {L::AosOmre, &FD::aosOmre, same(" DEG"), same(" DEG")},
    {L::AoaVane, &FD::aoaVane, same(" DEG"), same(" DEG")},
    {L::AosVane, &FD::aosVane, same(" DEG"), same(" DEG")},
};

// Same layout as the air data rows. In imperial, TAS DOT and CLIMB RATE use the knots factor, so
// TAS DOT reads in knots per second.
const ChannelRow kAttitudeRows[] = {
    {L::Roll, &FD::roll, same(" DEG"), same(" DEG")},
    {L::Pitch, &FD::pitch, same(" DEG"), same(" DEG")},
    {L::Yaw, &FD::yaw, same(" DEG"), same(" DEG")},
    {L::TasDot, &FD::tasRate, same(" M/S^2"), times(kKnotsPerMps, " KN/S")},
    {L::ClimbRate, &FD::verticalSpeed, same(" M/S"), times(kKnotsPerMps, " KNOTS")},
    {L::MagHeading, &FD::magneticHeading, same(" DEG"), same(" DEG")},
    {L::MagRoll, &FD::magneticRoll, same(" DEG"), same(" DEG")},
    {L::MagPitch, &FD::magneticPitch, same(" DEG"), same(" DEG")},
    {L::RollRate, &FD::angularVelocityX, same(" DEG/S"), same(" DEG/S")},
    {L::PitchRate, &FD::angularVelocityY, same(" DEG/S"), same(" DEG/S")},
    {L::YawRate, &FD::angularVelocityZ, same(" DEG/S"), same(" DEG/S")},
    {L::XAcc, &FD::bodyAccelerationX, inG(), inG()},
    {L::YAcc, &FD::bodyAccelerationY, inG(), inG()},
    {L::ZAcc, &FD::bodyAccelerationZ, inG(), inG()},
};

// Rows 2 to 7 of the GNSS table; rows 0 and 1 are the time and the empty internal clock.
const ChannelRow kGnssChannelRows[] = {
    {L::Latitude, &FD::latitude, same(" DEG"), same(" DEG")},
    {L::Longitude, &FD::longitude, same(" DEG"), same(" DEG")},
    {L::GpsVelNorth, &FD::gpsVelocityNorth, same(" M/S"), times(kKnotsPerMps, " KNOTS")},
    {L::GpsVelEast, &FD::gpsVelocityEast, same(" M/S"), times(kKnotsPerMps, " KNOTS")},
    {L::GpsVelUp, &FD::gpsVelocityUp, same(" M/S"), times(kKnotsPerMps, " KNOTS")},
    {L::GpsHeight, &FD::gpsHeight, same("M"), times(kFeetPerMetre, " FEET")},
};

// 8: the two fixed rows plus the six channel rows; gnssRows is sized to this before either part is
// written.
constexpr size_t kGnssRowCount = 2 + std::size(kGnssChannelRows);

// Example: a Times row with factor f turns 10 into 10*f, and an InG row turns 19.62 m/s^2 into 2 G
// when the constant is 9.81.
float converted(float v, const Shown& shown) {
    if (shown.conversion == Shown::Times) return v * shown.factor;
    if (shown.conversion == Shown::InG) return v / kMetresPerSecondSquaredPerG;
    return v;
}

// The number in six significant digits, then the unit, written over the row's old text so
// that a frame's rebuild reuses its storage.
void writeValueText(std::string& text, float v, const char* unit) {
    // %g gives at most six significant digits and switches to exponent form for large values, e.g.
    // 1234567 becomes 1.23457e+06; 32 bytes holds any such float text.
    char number[32];
    std::snprintf(number, sizeof number, "%g", static_cast<double>(v));
    text.assign(number);
    text.append(unit);
}

// Used for the two GNSS rows that do not come from a channel table.
void setRow(DataScene::Row& row, const std::string& label, const char* value) {
    row.label.assign(label);
    row.value.assign(value);
}

// Room for the longest value text ("-1.23457e+06 HG IN" and the like), so that a value that
// grows longer than the one before it does not have to move to a larger buffer.
constexpr size_t kValueTextRoom = 32;

// The row counts are constants, so only the first update resizes and reserves; every later call
// returns at once, and the rows keep their storage from frame to frame.
void sizeRows(std::vector<DataScene::Row>& rows, size_t count) {
    if (rows.size() == count) return;
    rows.resize(count);
    for (DataScene::Row& row : rows) row.value.reserve(kValueTextRoom);
}

// Must follow the Label enum order exactly, because the constructor copies the text at index i
// into labels[i] for enum value i.
const char* const kLabelTexts[DataScene::LabelCount] = {
    "TIME", "INT. CLOCK", "OAT", "STATIC PRESS.", "Press. ALTITUDE", "DYN PRESS.", "IAS", "CAS",
    "IND. ALTITUDE", "TAS", "AOA (OMRE)", "AOS (OMRE)", "AOA (VANE)", "AOS (VANE)", "ROLL", "PITCH",
    "YAW", "TAS DOT", "CLIMB RATE", "MAG. HEADING", "MAG. ROLL", "MAG PITCH", "ROLL RATE", "PITCH RATE",
    "YAW RATE", "X ACC.", "Y ACC.", "Z ACC.", "LATITUDE", "LONGITUDE", "GPS HEIGHT", "GPS VEL. NORTH",
    "GPS VEL. EAST", "GPS VEL. UP", "RAW ST. PRESS.", "RAW. DYN. PRESS",
};

const ofColor kDarkSlateGray(47, 79, 79), kDarkSlateBlue(72, 61, 139), kDarkBlue(0, 0, 139);
const ofColor kWhite(255, 255, 255), kBlack(0, 0, 0), kYellow(255, 255, 0);

constexpr float kGraphSamples = 3600;  // one minute at 60 frames per second

}  // namespace

// Every size comes from ofGetWidth and ofGetHeight at this moment, so the window must already
// exist.
DataScene::DataScene() {
    for (int i = 0; i < LabelCount; ++i) labels[i] = kLabelTexts[i];
    const double w = ofGetWidth(), h = ofGetHeight();
    usableHeight = scaledBy(0.96, h);
    quadrantWidth = scaledBy(0.5, w);
    quadrantHeight = scaledBy(0.5, usableHeight);
    titleWidth = quadrantWidth;
    titleHeight = scaledBy(0.05, h);
    cellWidth = scaledBy(0.5, quadrantWidth);
    // Seven grid lines fill each quadrant under its title: the 14 air data rows and the 14
    // attitude rows, at two per line, need exactly seven.
    cellHeight = (quadrantHeight - titleHeight) / 7;
    columns = 2;
    const double tabBar = 0.04 * h, u = usableHeight;
    // Quadrant centres sit a quarter and three quarters of the way down the usable height, each
    // pushed down by a tab bar of 4% of the window height, e.g. 43.2 px at 1080.
    quadrantCentres = {ofVec2f(scaledBy(0.25, w), static_cast<float>(u * 0.25 + tabBar)),
                       ofVec2f(scaledBy(0.75, w), static_cast<float>(u * 0.25 + tabBar)),
                       ofVec2f(scaledBy(0.25, w), static_cast<float>(u * 0.75 + tabBar)),
                       ofVec2f(scaledBy(0.75, w), static_cast<float>(u * 0.75 + tabBar))};
}

// ---- set-up -------------------------------------------------------------------------------

void DataScene::setup() {
    settings.load(ofToDataPath("settings.ini"));
    // Only a value of exactly 1 selects imperial; 0, any other number, or whatever getInt returns
    // for a missing key leaves metric.
    measurementSystem = settings.getInt("DATA", "MEASUREMENT_SYSTEM") == 1 ? 1 : 0;

    const std::string font = ofToDataPath("fonts/Nord-Regular.ttf");
    smallFont.load(font, 12, true, true, false, 0.0f, 0);
    rowFont.load(font, 16, true, true, false, 0.0f, 0);
    titleFont.load(font, 20, true, true, false, 0.0f, 0);

    const double w = ofGetWidth(), h = ofGetHeight(), qh = quadrantHeight;
    // The button sits near the bottom-right corner of the window, sized and placed as fractions of
    // the quadrant height; drawFlagButton draws it in plain window coordinates, the same ones
    // mousePressed tests against.
    flagButton.setSize(scaledBy(0.25, qh), scaledBy(0.15, qh));
    flagButton.setPosition(static_cast<float>(w - 0.3 * qh), static_cast<float>(h - 0.21 * qh));

    const ofColor transparent(0, 0, 0, 0);
    // Each graph watches one of the page's float fields through a pointer and reads whatever
    // update last stored there. The vane graph of each pair carries the caption and the black
    // background; its OMRE partner has neither and is drawn over it.
    aoaVaneGraph = std::make_unique<TrendGraph>(&aoaVaneValue, "AoA - OMRE VS VANE", kGraphSamples, true);
    configureGraph(*aoaVaneGraph, kWhite, kBlack, true);
    aoaOmreGraph = std::make_unique<TrendGraph>(&aoaOmreValue, "", kGraphSamples, true);
    configureGraph(*aoaOmreGraph, kYellow, transparent, false);
    aosVaneGraph = std::make_unique<TrendGraph>(&aosVaneValue, "AOS - OMRE VS VANE", kGraphSamples, true);
    configureGraph(*aosVaneGraph, kWhite, kBlack, true);
    aosOmreGraph = std::make_unique<TrendGraph>(&aosOmreValue, "", kGraphSamples, true);
    configureGraph(*aosOmreGraph, kYellow, transparent, false);
}

// setRange fixes the plot at -35 to 35 degrees, so the data bounds the graph still tracks do not
// move the plot. The final update(0) leaves one sample and starts the smoothed line at 0.
void DataScene::configureGraph(TrendGraph& graph, const ofColor& line, const ofColor& background, bool showCaption) {
    graph.setColor(line);
    graph.setBackgroundColor(background);
    graph.setShowCaption(showCaption);
    graph.addGuide(0, kWhite);
    graph.setRange(-35, 35);
    graph.setRangeFollowsData(false);
    graph.setShowRangeLabels(true);
    graph.setLabelMargin(true);
    graph.setLineWidth(1);
    graph.setShowSmoothed(true);
    graph.setSmoothingFactor(0.1f);
    graph.setClipToRect(true);
    graph.setMirrored(false);
    graph.update(0);
}

// ---- update -------------------------------------------------------------------------------

void DataScene::update(const FlightData& data) {
    // Raw values, not clamped like the table rows, so the graphs and the comparison text follow a
    // channel even outside its range.
    aoaVaneValue = data.aoaVane.value;
    aoaOmreValue = data.aoaOmre.value;
    aosVaneValue = data.aosVane.value;
    aosOmreValue = data.aosOmre.value;
    const bool imperial = measurementSystem == 1;

    // Rows are overwritten in place rather than destroyed and appended again: the lists read
    // the same, and a frame's rebuild allocates nothing.
    auto fill = [&](std::vector<Row>& rows, size_t first, const ChannelRow* table, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const ChannelRow& c = table[i];
            const Shown& shown = imperial ? c.imperial : c.metric;
            Row& row = rows[first + i];
            row.label.assign(labels[c.label]);
            // data.*c.channel picks the row's FloatChannel from the snapshot; its clamped value is
            // converted and written with the unit of the chosen system.
            writeValueText(row.value, converted((data.*c.channel).clamped(), shown), shown.unit);
        }
    };
    // Each sizeRows must come before its fill, which indexes rows directly and would write past an
    // empty vector on the first update.
    sizeRows(airDataRows, std::size(kAirDataRows));
    fill(airDataRows, 0, kAirDataRows, std::size(kAirDataRows));
    sizeRows(attitudeRows, std::size(kAttitudeRows));
    fill(attitudeRows, 0, kAttitudeRows, std::size(kAttitudeRows));

    sizeRows(gnssRows, kGnssRowCount);
    gpsSeconds = data.gpsTime.clamped();
    char time[20];
    gpsTimeToChars(gpsSeconds, time);
    setRow(gnssRows[0], labels[Time], time);
    // The internal clock row always stays empty.
    setRow(gnssRows[1], labels[IntClock], "");
    fill(gnssRows, 2, kGnssChannelRows, std::size(kGnssChannelRows));
}

// ---- drawing ------------------------------------------------------------------------------

void DataScene::draw() {
    ofBackground(169, 169, 169);
    // Each quadrant is drawn with the origin moved to its centre, and the matrix is popped so the
    // next quadrant starts from window coordinates.
    for (int i = 0; i < 4; ++i) {
        ofPushMatrix();
        ofTranslate(quadrantCentres[i].x, quadrantCentres[i].y);
        switch (i) {
            case 0: drawAirDataTable(); break;
            case 1: drawAttitudeTable(); break;
            case 2: drawGnssTable(); break;
            default: drawComparisonTitle(); break;
        }
        ofPopMatrix();
    }
    drawSeparators();
    // drawComparisonValues moves the origin without restoring it; this push and pop keep that
    // shift from reaching the flag button.
    ofPushMatrix();
    drawGraphs();
    drawComparisonValues();
    ofPopMatrix();
    drawFlagButton();
}

void DataScene::drawAirDataTable() { drawTable(airDataRows, "AIR DATA"); }
void DataScene::drawAttitudeTable() { drawTable(attitudeRows, "ATTITUDE & HEADING DATA"); }
void DataScene::drawGnssTable() { drawTable(gnssRows, "GNSS DATA"); }

void DataScene::drawComparisonTitle() {
    drawTableTitle(-quadrantWidth * 0.5f, -quadrantHeight * 0.5f, "OMRE VS VANE");
}

// Row k goes to column k % 2 and grid line k / 2, e.g. row 5 lands in the right column of the
// third line; the eight GNSS rows fill four lines.
void DataScene::drawTable(const std::vector<Row>& rows, const std::string& title) {
    const float left = -quadrantWidth * 0.5f, top = -quadrantHeight * 0.5f;
    drawTableTitle(left, top, title);
    for (size_t k = 0; k < rows.size(); ++k) {
        const float column = static_cast<float>(k % static_cast<size_t>(columns));
        const float gridRow = static_cast<float>(k / static_cast<size_t>(columns));
        drawTableRow(left + column * cellWidth, top + titleHeight + gridRow * cellHeight, cellWidth, cellHeight,
                     rows[k].label, rows[k].value);
    }
}

// A box filled with an inset of 3 px under a 3 px outline, then the title centred with its
// baseline half the text height below the box middle.
void DataScene::drawTableTitle(float x, float y, const std::string& title) {
    ofSetLineWidth(3);
    ofSetColor(kDarkSlateBlue);
    ofFill();
    ofDrawRectangle(x + 3, y + 3, titleWidth - 6, titleHeight - 6);
    ofSetColor(kDarkSlateGray);
    ofSetLineWidth(3);
    ofNoFill();
    ofDrawRectangle(x, y, titleWidth, titleHeight);
    ofFill();
    ofSetColor(kWhite);
    const float textWidth = titleFont.stringWidth(title), textHeight = titleFont.stringHeight(title);
    titleFont.drawString(title, x + titleWidth * 0.5f - textWidth * 0.5f, y + titleHeight * 0.5f + textHeight * 0.5f);
}

void DataScene::drawTableRow(float x, float y, float w, float h, const std::string& label, const std::string& value) {
    ofNoFill();
    ofSetLineWidth(2);
    ofSetColor(kDarkSlateGray);
    ofDrawRectangle(x, y, w, h);
    ofFill();
    // The value shares the label's baseline, whatever its own height.
    const float baseline = y + h * 0.5f + rowFont.stringHeight(label) * 0.5f;
    ofSetColor(kDarkBlue);
    rowFont.drawString(label, x + 7, baseline);
    ofSetColor(kBlack);
    // Right-aligned: the value ends 7 px inside the cell, matching the label's 7 px left inset.
    rowFont.drawString(value, x + w - rowFont.stringWidth(value) - 7, baseline);
}

// Works in a frame centred on the page area below the tab bar: one horizontal line across the full
// width between the top and bottom quadrants, the vertical divider, and the outline of the page
// area.
void DataScene::drawSeparators() {
    const float w = static_cast<float>(ofGetWidth()), h = static_cast<float>(ofGetHeight());
    const float u = usableHeight;
    ofPushMatrix();
    ofTranslate(w / 2, u / 2 + scaledBy(0.04, h));
    ofSetColor(kDarkSlateGray);
    ofSetLineWidth(3);
    ofDrawLine(-w / 2, 0, w / 2, 0);
    // Runs from the bottom of the page area up out of the window, under the tab bar.
    ofDrawLine(0, u / 2, 0, -u);
    ofSetLineWidth(3);
    ofNoFill();
    ofDrawRectangle(-w / 2, -u / 2, w, u);
    ofFill();
    ofPopMatrix();
}

// The overlays go over their main graphs: their transparent backgrounds leave the black.
void DataScene::drawGraphs() {
    if (!aoaVaneGraph) return;  // not set up
    const double qw = quadrantWidth, qh = quadrantHeight, th = titleHeight, h = ofGetHeight();
    // The graphs start 0.07 quadrant heights inside the bottom-right quadrant, below the top half,
    // the 4% tab bar and the comparison title. Both graphs of a pair share one rectangle so that
    // the overlay lines up.
    const float gx = static_cast<float>(qw + 0.07 * qh), gy = static_cast<float>(qh + 0.04 * h + th + 0.07 * qh);
    const float gw = static_cast<float>(0.55 * qw), gh = static_cast<float>(0.35 * qh);
    // The lower pair starts one graph height plus a gap of 0.06 quadrant heights below the upper
    // pair.
    const float lowerY = static_cast<float>(gy + 0.35 * qh + 0.06 * qh);
    // Each vane graph draws first with its black background, then its OMRE graph draws over it;
    // with autoUpdate on, each of these draws also takes a sample.
    aoaVaneGraph->draw(gx, gy, gw, gh);
    aoaOmreGraph->draw(gx, gy, gw, gh);
    aosVaneGraph->draw(gx, lowerY, gw, gh);
    aosOmreGraph->draw(gx, lowerY, gw, gh);
}

void DataScene::drawComparisonValues() {
    const double qw = quadrantWidth, qh = quadrantHeight, th = titleHeight, h = ofGetHeight();
    const double gy = qh + 0.04 * h + th + 0.07 * qh;
    // 20 px to the right of the graphs' right edge, level with the top of the upper graph; the x
    // and y are worked out from the same sizes as in drawGraphs.
    ofTranslate(static_cast<float>(20 + 0.55 * qw + qw + 0.07 * qh), static_cast<float>(gy));
    drawValueText(labels[AoaVane], aoaVaneValue, kWhite, 1);
    drawValueText(labels[AoaOmre], aoaOmreValue, kYellow, 2.5f);
    // Moves down by the same step as the lower graph pair.
    ofTranslate(0, static_cast<float>(0.35 * qh + 0.06 * qh));
    drawValueText(labels[AosVane], aosVaneValue, kWhite, 1);
    drawValueText(labels[AosOmre], aosOmreValue, kYellow, 2.5f);
}

// The baseline lies `heights` times the text's own height below the current origin.
void DataScene::drawValueText(const std::string& label, float value, const ofColor& color, float heights) {
    // Shows the raw angle as formatted by ofToString, not the clamped six-digit form used in the
    // tables.
    const std::string text = label + ":   " + ofToString(value);
    ofSetColor(color);
    smallFont.drawString(text, 0, heights * smallFont.stringHeight(text));
}

void DataScene::drawFlagButton() {
    // Red while the event flag is set, black otherwise.
    ofSetColor(eventFlag ? ofColor(255, 0, 0) : kBlack);
    ofFill();  // the button is a filled box whatever the graphs before it left
    ofDrawRectRounded(flagButton, 5);
    ofSetColor(kWhite);
    const std::string flag = "FLAG";
    const float centreX = flagButton.x + flagButton.width / 2, centreY = flagButton.y + flagButton.height / 2;
    titleFont.drawString(flag, centreX - titleFont.stringWidth(flag) / 2, centreY + titleFont.stringHeight(flag) / 2);
}

// ---- input --------------------------------------------------------------------------------

void DataScene::keyPressed(int key) {
    // A key press and a button press both toggle, so one of each cancels out.
    if (key == 'f' || key == 'F') eventFlag = !eventFlag;
}

void DataScene::mousePressed(int x, int y, int) {
    if (flagButton.inside(static_cast<float>(x), static_cast<float>(y))) eventFlag = !eventFlag;
}

// Only presses matter on this page.
void DataScene::mouseMoved(int, int) {}
void DataScene::mouseDragged(int, int, int) {}
void DataScene::mouseReleased(int, int, int) {}
