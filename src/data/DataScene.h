// DataScene: the DATA page, page 2. The window below the tab bar is cut into four quadrants:
// the "AIR DATA" table top left, "ATTITUDE & HEADING DATA" top right, "GNSS DATA" bottom left,
// and bottom right the comparison of the OMRE and vane angles of attack and sideslip in two
// pairs of overlaid trend graphs, with their values as text, and the "FLAG" button.
//
// The three tables list all 35 channels, each row a label and its value with the unit, in
// metric units or, when [DATA] MEASUREMENT_SYSTEM is 1, imperial ones (accelerations in g in
// both). Values are shown clamped to their channel's range; the graphs take the raw values.
//
// The page is drawn on every frame, also under another page: each draw takes one sample for
// every graph, so the graphs advance one sample per frame whichever page is shown. Its layout
// comes from the window size at construction and stays fixed for the run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BaseScene.h"
#include "IniConfig.h"
#include "TrendGraph.h"
#include "ofMain.h"

class DataScene : public BaseScene {
public:
    // One table row: a label and its value text (number and unit).
    struct Row {
        std::string label;
        std::string value;
    };

    // Lays the page out for the window's current size.
    DataScene();

    // Reads the measurement system, loads the fonts, places the flag button and creates the
    // four graphs, each holding one sample 0.
    void setup() override;
    // Copies the four watched angles (raw) and rebuilds the three tables' rows.
    void update(const FlightData& data) override;
    void draw() override;
    // 'f' (102) or 'F' (70) toggles the event flag; page keys are the application's.
    void keyPressed(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    // A press strictly inside the flag button toggles the event flag.
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;

    // Each draws its table around the current origin, the centre of its quadrant.
    void drawAirDataTable();
    void drawAttitudeTable();
    void drawGnssTable();
    // The title box of the comparison quadrant, around its centre as the tables are.
    void drawComparisonTitle();
    // A title box of titleWidth x titleHeight with its top-left corner at (x, y).
    void drawTableTitle(float x, float y, const std::string& title);
    // One cell with its top-left corner at (x, y): the label from the left, the value ending
    // 7 pixels inside the right edge, both on a baseline taken from the label's height.
    void drawTableRow(float x, float y, float w, float h, const std::string& label, const std::string& value);

    const std::vector<Row>& getAirDataRows() const { return airDataRows; }
    const std::vector<Row>& getAttitudeRows() const { return attitudeRows; }
    const std::vector<Row>& getGnssRows() const { return gnssRows; }
    int getMeasurementSystem() const { return measurementSystem; }
    // Null before setup.
    const TrendGraph* getAoaVaneGraph() const { return aoaVaneGraph.get(); }
    const TrendGraph* getAosVaneGraph() const { return aosVaneGraph.get(); }
    const TrendGraph* getAoaOmreGraph() const { return aoaOmreGraph.get(); }
    const TrendGraph* getAosOmreGraph() const { return aosOmreGraph.get(); }
    const ofRectangle& getFlagButton() const { return flagButton; }

    // Row labels: each indexes its text in the page's labels, whose texts kLabelTexts in
    // DataScene.cpp lists in this order.
    enum Label {
        Time, IntClock, Oat, StaticPress, PressAltitude, DynPress, Ias, Cas, IndAltitude, Tas, AoaOmre, AosOmre,
        AoaVane, AosVane, Roll, Pitch, Yaw, TasDot, ClimbRate, MagHeading, MagRoll, MagPitch, RollRate, PitchRate,
        YawRate, XAcc, YAcc, ZAcc, Latitude, Longitude, GpsHeight, GpsVelNorth, GpsVelEast, GpsVelUp, RawStPress,
        RawDynPress, LabelCount
    };

private:
    void drawTable(const std::vector<Row>& rows, const std::string& title);
    void drawSeparators();
    void drawGraphs();
    void drawComparisonValues();
    void drawValueText(const std::string& label, float value, const ofColor& color, float heights);
    void drawFlagButton();
    void configureGraph(TrendGraph& graph, const ofColor& line, const ofColor& background, bool showCaption);

    IniConfig settings;
    int measurementSystem = 0;  // 0 metric, 1 imperial
    std::array<std::string, LabelCount> labels;
    std::vector<Row> airDataRows;   // 14
    std::vector<Row> gnssRows;      // 8
    std::vector<Row> attitudeRows;  // 14
    ofTrueTypeFont smallFont, rowFont, titleFont;  // 12, 16 and 20 points
    std::unique_ptr<TrendGraph> aoaVaneGraph, aosVaneGraph, aoaOmreGraph, aosOmreGraph;
    // Raw angles in degrees, read by the graphs when they draw.
    float aoaVaneValue = 0, aoaOmreValue = 0, aosVaneValue = 0, aosOmreValue = 0;
    float usableHeight = 0;    // window pixels below the tab bar
    float quadrantWidth = 0;   // window pixels
    float quadrantHeight = 0;  // window pixels
    float titleWidth = 0;      // window pixels
    float titleHeight = 0;     // window pixels
    float cellWidth = 0;       // window pixels
    float cellHeight = 0;      // window pixels
    int columns = 2;           // cells side by side
    ofRectangle flagButton;    // window pixels; empty until setup
    std::array<ofVec2f, 4> quadrantCentres;  // window pixels: top left, top right, bottom left, bottom right
    uint32_t gpsSeconds = 0;   // clamped GPS time of the last update, s since the GPS epoch
};
