/*
 * Checks DataScene, a page of four quadrants: air data, attitude and GNSS tables, plus four trend
 * graphs comparing OMRE and vane angles beside a flag button. makeScene writes a settings file and
 * runs setup, which reads the measurement system and fixes the layout for the 1920 x 1080 headless
 * window. update rebuilds the table rows from a FlightData, and draw paints the page and adds one
 * sample to each graph. Drawing goes to an ofRecordingRenderer, and the tests search its recorded
 * primitives by kind, colour, line width and text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataScene.h"
#include "EventFlag.h"
#include "FlightData.h"
#include "ScratchData.h"
#include "TextPlacement.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

// The page on 1920 x 1080: quadrants of 960 x 518.4 below a tab bar of 43.2, titles 54 high,
// cells of 480 x 66.342857.
constexpr float kTabBar = 43.2f, kQuadrantW = 960, kQuadrantH = 518.4f, kTitleH = 54;
// 518.4 is half of the 1036.8 below the tab bar. A cell is one seventh of a quadrant's height less
// its title, 464.4 / 7 = 66.342857, and two cells of 480 fill a quadrant's width.
constexpr float kCellW = 480, kCellH = (518.4f - 54) / 7;

class DataSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // eventFlag is a global that the flag button toggles, so it is cleared before and after
        // each test.
        eventFlag = false;
        recorder = ofSetupHeadless(1920, 1080);
    }
    void TearDown() override { eventFlag = false; }

    // A page set up with the given [DATA] section ("" for a file without one).
    std::unique_ptr<DataScene> makeScene(const std::string& dataSection = "") {
        // Each call overwrites settings.ini, so two scenes made in one test can read different
        // sections.
        scratch.write("settings.ini", "[GENERAL]\r\nframe_rate = 60\r\n" + dataSection);
        auto scene = std::make_unique<DataScene>();
        scene->setup();
        return scene;
    }
    static const DataScene::Row* row(const std::vector<DataScene::Row>& rows, const std::string& label) {
        // Returns the first row with that label, or null when no row has it.
        for (const auto& r : rows)
            if (r.label == label) return &r;
        return nullptr;
    }
    static const DataScene::Row* anyRow(const DataScene& scene, const std::string& label) {
        // Searches the air data, attitude and GNSS rows in that order.
        for (auto* rows : {&scene.getAirDataRows(), &scene.getAttitudeRows(), &scene.getGnssRows()})
            if (const DataScene::Row* r = row(*rows, label)) return r;
        return nullptr;
    }
    const ofPrimitive* onlyText(const std::string& text) const {
        // Null unless exactly one text with these characters was drawn, so a duplicate fails the
        // test just as a missing text does.
        auto found = recorder->texts(text);
        return found.size() == 1 ? found.front() : nullptr;
    }

    ScratchData scratch;
    std::shared_ptr<ofRecordingRenderer> recorder;
    FlightData data;
};

void expectPoint(const glm::vec2& p, float x, float y, const std::string& what) {
    // The tolerance of 2e-3 pixel absorbs float rounding in the layout arithmetic.
    EXPECT_NEAR(p.x, x, 2e-3f) << what;
    EXPECT_NEAR(p.y, y, 2e-3f) << what;
}

// ---- tables -------------------------------------------------------------------------------

TEST_F(DataSceneTest, ValueTextsInBothSystems) {
    struct Case {
        const char* label;
        std::function<void(FlightData&)> change;
        const char* metric;
        const char* imperial;
    };
    // Numbers show with up to six significant digits, and 1.5e-05 keeps its exponent form. Static
    // pressure 108500 and OAT -80 appear held at 108000 and -70, 98.1 reads 10 G, 237 M/S reads
    // 460.691 KNOTS and 22000M has no space.
    const std::vector<Case> cases = {
        {"STATIC PRESS.", [](FlightData& d) { d.staticPressure.value = 108500; }, "108000 Pa", "31.86 HG IN"},
        {"RAW ST. PRESS.", [](FlightData& d) { d.rawStaticPressure.value = 108000; }, "108000 PA", "31.86 HG IN"},
        {"GPS HEIGHT", [](FlightData& d) { d.gpsHeight.value = 22000; }, "22000M", "72178.5 FEET"},
        {"Press. ALTITUDE", [](FlightData& d) { d.pressureAltitude.value = 1000; }, "1000 M", "3280.84 FEET"},
        {"X ACC.", [](FlightData& d) { d.bodyAccelerationX.value = 98.1f; }, "10 G", "10 G"},
        {"Z ACC.", [](FlightData& d) { d.bodyAccelerationZ.value = -98.1f; }, "-10 G", "-10 G"},
        {"IAS", [](FlightData& d) { d.indicatedAirspeed.value = 237; }, "237 M/S", "460.691 KNOTS"},
        {"CAS", [](FlightData& d) { d.calibratedAirspeed.value = 100; }, "100 M/S", "194.384 KNOTS"},
        {"CLIMB RATE", [](FlightData& d) { d.verticalSpeed.value = -10; }, "-10 M/S", "-19.4384 KNOTS"},
        {"TAS DOT", [](FlightData& d) { d.tasRate.value = 10; }, "10 M/S^2", "19.4384 KN/S"},
        {"AOS (OMRE)", [](FlightData& d) { d.aosOmre.value = 1.5e-05f; }, "1.5e-05 DEG", "1.5e-05 DEG"},
        {"ROLL", [](FlightData& d) { d.roll.value = 0; }, "0 DEG", "0 DEG"},
        {"MAG. ROLL", [](FlightData& d) { d.magneticRoll.value = 12.5f; }, "12.5 DEG", "12.5 DEG"},
        {"MAG PITCH", [](FlightData& d) { d.magneticPitch.value = 33; }, "33 DEG", "33 DEG"},
        {"OAT", [](FlightData& d) { d.outsideAirTemperature.value = -80; }, "-70 C", "-70 C"},
        {"YAW RATE", [](FlightData& d) { d.angularVelocityZ.value = 12.25f; }, "12.25 DEG/S", "12.25 DEG/S"},
        {"GPS VEL. UP", [](FlightData& d) { d.gpsVelocityUp.value = 1; }, "1 M/S", "1.94384 KNOTS"},
        {"INT. CLOCK", [](FlightData&) {}, "", ""},
        {"TIME", [](FlightData& d) { d.gpsTime.value = 18; }, "1980-01-06 00:00:00", "1980-01-06 00:00:00"},
    };
    auto metric = makeScene("[DATA]\r\nmeasurement_system = 0");
    auto imperial = makeScene("[DATA]\r\nmeasurement_system = 1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from a fresh FlightData so only its own field differs, and both scenes
        // see the same data.
        data = FlightData();
        c.change(data);
        metric->update(data);
        imperial->update(data);
        const DataScene::Row* m = anyRow(*metric, c.label);
        const DataScene::Row* i = anyRow(*imperial, c.label);
        ASSERT_TRUE(m && i);
        EXPECT_EQ(m->value, c.metric);
        EXPECT_EQ(i->value, c.imperial);
    }
}

TEST_F(DataSceneTest, RowsInTableOrder) {
    auto scene = makeScene();
    scene->update(data);
    auto labelsOf = [](const std::vector<DataScene::Row>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.label);
        return out;
    };
    EXPECT_EQ(labelsOf(scene->getAirDataRows()),
              (std::vector<std::string>{"OAT", "STATIC PRESS.", "Press. ALTITUDE", "DYN PRESS.", "RAW ST. PRESS.",
                                        "RAW. DYN. PRESS", "IND. ALTITUDE", "CAS", "IAS", "TAS", "AOA (OMRE)",
                                        "AOS (OMRE)", "AOA (VANE)", "AOS (VANE)"}));
    EXPECT_EQ(labelsOf(scene->getAttitudeRows()),
              (std::vector<std::string>{"ROLL", "PITCH", "YAW", "TAS DOT", "CLIMB RATE", "MAG. HEADING", "MAG. ROLL",
                                        "MAG PITCH", "ROLL RATE", "PITCH RATE", "YAW RATE", "X ACC.", "Y ACC.",
                                        "Z ACC."}));
    EXPECT_EQ(labelsOf(scene->getGnssRows()),
              (std::vector<std::string>{"TIME", "INT. CLOCK", "LATITUDE", "LONGITUDE", "GPS VEL. NORTH",
                                        "GPS VEL. EAST", "GPS VEL. UP", "GPS HEIGHT"}));
    // Rebuilt every frame, never appended to.
    scene->update(data);
    EXPECT_EQ(scene->getAirDataRows().size(), 14u);
    EXPECT_EQ(scene->getGnssRows().size(), 8u);
}

TEST_F(DataSceneTest, GpsTimeMovesInStepsOf128SecondsFromTwoToTheThirty) {
    auto scene = makeScene();
    auto timeAt = [&](uint32_t seconds) {
        data.gpsTime.value = seconds;
        scene->update(data);
        return scene->getGnssRows()[0].value;
    };
    // The steps match the spacing of floats near 2^30, where a 24-bit significand leaves 2^(30-23)
    // = 128 between neighbours. base+63 gives base and base+65 gives base+128; base+64, a tie, is
    // not tested.
    const uint32_t base = 1u << 30;
    EXPECT_EQ(timeAt(base), gpsTimeToString(base));
    EXPECT_EQ(timeAt(base + 63), gpsTimeToString(base));
    EXPECT_EQ(timeAt(base + 65), gpsTimeToString(base + 128));
    EXPECT_EQ(timeAt(base + 127), gpsTimeToString(base + 128));
    EXPECT_EQ(timeAt(4294967295u), "2030-12-31 23:06:22");  // held at the range's float maximum
}

TEST_F(DataSceneTest, OnlyMeasurementSystemOneIsImperial) {
    struct Case {
        const char* section;
        int system;
    };
    // Only 1 selects imperial. 2, -1, a [DATA] section without the key and a file without the
    // section all leave 0, and then IAS 100 shows 100 M/S instead of 194.384 KNOTS.
    for (const Case& c : {Case{"[DATA]\r\nmeasurement_system = 1", 1}, Case{"[DATA]\r\nmeasurement_system = 2", 0},
                          Case{"[DATA]\r\nmeasurement_system = -1", 0}, Case{"[DATA]\r\noutput_frequency = 10", 0},
                          Case{"", 0}}) {
        SCOPED_TRACE(c.section);
        auto scene = makeScene(c.section);
        EXPECT_EQ(scene->getMeasurementSystem(), c.system);
        data.indicatedAirspeed.value = 100;
        scene->update(data);
        EXPECT_EQ(row(scene->getAirDataRows(), "IAS")->value, c.system == 1 ? "194.384 KNOTS" : "100 M/S");
    }
}

TEST_F(DataSceneTest, TitleAndCellsOfATable) {
    auto scene = makeScene();
    data.outsideAirTemperature.value = 21.5f;
    scene->update(data);
    recorder->clear();
    ofPushMatrix();
    // The table draws around an origin at its quadrant's centre. Moving the origin to (480, 302.4)
    // = (960 / 2, 43.2 + 518.4 / 2) makes the recorded points come out in window coordinates.
    ofTranslate(480, 302.4f);
    scene->drawAirDataTable();
    ofPopMatrix();

    auto rects = recorder->ofKind(ofPrimitiveKind::Rectangle);
    // The title's fill and frame come first, then one rectangle per air data row.
    ASSERT_EQ(rects.size(), 2u + 14u);
    // Title: a dark slate blue fill 3 pixels inside a dark slate grey frame.
    expectPoint(rects[0]->points[0], 3, kTabBar + 3, "title fill");
    expectPoint(rects[0]->points[2], kQuadrantW - 3, kTabBar + kTitleH - 3, "title fill");
    EXPECT_EQ(rects[0]->color, ofColor(72, 61, 139));
    EXPECT_TRUE(rects[0]->filled);
    expectPoint(rects[1]->points[0], 0, kTabBar, "title frame");
    expectPoint(rects[1]->points[2], kQuadrantW, kTabBar + kTitleH, "title frame");
    EXPECT_FALSE(rects[1]->filled);
    EXPECT_EQ(rects[1]->lineWidth, 3);
    EXPECT_EQ(rects[1]->color, ofColor(47, 79, 79));

    // Cell k: column k mod 2, grid row k div 2, the first row right under the title.
    for (int k : {0, 1, 2, 3, 13}) {
        const ofPrimitive& cell = *rects[2 + k];
        const float x = static_cast<float>(k % 2) * kCellW;
        const float y = kTabBar + kTitleH + static_cast<float>(k / 2) * kCellH;
        expectPoint(cell.points[0], x, y, "cell " + std::to_string(k));
        expectPoint(cell.points[2], x + kCellW, y + kCellH, "cell " + std::to_string(k));
        EXPECT_FALSE(cell.filled);
        EXPECT_EQ(cell.lineWidth, 2);
    }
    // The cells are drawn unfilled, yet fill is on again once the table is done.
    EXPECT_TRUE(ofGetStyle().filled);

    const ofPrimitive* title = onlyText("AIR DATA");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->fontSize, 20);
    // The title is centred on (480, 70.2): half the quadrant's width, and half-way down the title
    // box.
    expectPoint(placedCentre(*title), kQuadrantW / 2, kTabBar + kTitleH / 2, "title centre");

    // Row 0: the label 7 pixels in, the value ending 7 pixels inside, on the label's baseline.
    const ofPrimitive* label = onlyText("OAT");
    const ofPrimitive* value = onlyText("21.5 C");
    ASSERT_TRUE(label && value);
    EXPECT_EQ(label->fontSize, 16);
    EXPECT_EQ(label->color, ofColor(0, 0, 139));
    EXPECT_EQ(value->color, ofColor(0, 0, 0));
    const float labelHeight = label->points[3].y - label->points[1].y;
    // The baseline is the cell's middle, 43.2 + 54 + 33.171 = 130.371, plus half the label's
    // height, which is taken from points 1 and 3 of the text.
    const float baseline = kTabBar + kTitleH + kCellH / 2 + labelHeight / 2;
    expectPoint(label->points[0], 7, baseline, "label");
    EXPECT_NEAR(value->points[0].y, baseline, 2e-3f);
    EXPECT_NEAR(placedRight(*value), kCellW - 7, 2e-3f);
}

TEST_F(DataSceneTest, GnssTableLeavesItsLowerThreeGridRowsEmpty) {
    auto scene = makeScene();
    scene->update(data);
    recorder->clear();
    // Drawn without a translation, the table lies around the window origin, and its lowest cell
    // edge is at -259.2 + 54 + 4 x 66.343 = 60.171.
    scene->drawGnssTable();
    // Cells are the rectangles with line width 2; eight rows in two columns fill four of the seven
    // grid rows.
    auto cells = recorder->where([](const ofPrimitive& p) { return p.kind == ofPrimitiveKind::Rectangle && p.lineWidth == 2; });
    ASSERT_EQ(cells.size(), 8u);
    float lowest = 0;
    for (auto* c : cells) lowest = std::max(lowest, c->points[2].y);
    EXPECT_NEAR(lowest, -kQuadrantH / 2 + kTitleH + 4 * kCellH, 2e-3f);
    ASSERT_NE(onlyText("INT. CLOCK"), nullptr);
    EXPECT_EQ(recorder->texts("").size(), 1u);  // its value: nothing on the right
}

// Every title box comes out filled even when the drawing before it left fill off.
TEST_F(DataSceneTest, TitleBoxesAreFilledWhateverFillWasLeftOn) {
    auto scene = makeScene();
    scene->update(data);
    const std::vector<std::pair<std::string, std::function<void()>>> titles = {
        {"AIR DATA", [&] { scene->drawAirDataTable(); }},
        {"ATTITUDE & HEADING DATA", [&] { scene->drawAttitudeTable(); }},
        {"GNSS DATA", [&] { scene->drawGnssTable(); }},
        {"OMRE VS VANE", [&] { scene->drawComparisonTitle(); }},
    };
    for (const auto& [title, draw] : titles) {
        SCOPED_TRACE(title);
        recorder->clear();
        ofNoFill();
        draw();
        auto rects = recorder->ofKind(ofPrimitiveKind::Rectangle);
        ASSERT_GE(rects.size(), 2u);
        EXPECT_EQ(rects[0]->color, ofColor(72, 61, 139));
        EXPECT_TRUE(rects[0]->filled);
        EXPECT_FALSE(rects[1]->filled);  // its frame
        EXPECT_TRUE(ofGetStyle().filled);
    }
}

TEST_F(DataSceneTest, LayoutStaysAfterAResize) {
    auto scene = makeScene();
    scene->update(data);
    // The window shrinks to 1280 x 720 after setup, yet the frames and the flag button keep their
    // 1920 x 1080 places, so the layout is fixed at setup.
    ofSetWindowShape(1280, 720);
    recorder->clear();
    scene->draw();
    // Title frames are the unfilled slate grey rectangles of width 3, taken in drawing order.
    auto frames = recorder->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::Rectangle && p.lineWidth == 3 && !p.filled && p.color == ofColor(47, 79, 79);
    });
    ASSERT_GE(frames.size(), 4u);
    for (int q = 0; q < 4; ++q) {  // the four title frames, in quadrant order
        // Quadrant q sits in column q mod 2 and row q div 2.
        const float x = static_cast<float>(q % 2) * kQuadrantW, y = kTabBar + static_cast<float>(q / 2) * kQuadrantH;
        expectPoint(frames[q]->points[0], x, y, "title " + std::to_string(q));
        expectPoint(frames[q]->points[2], x + kQuadrantW, y + kTitleH, "title " + std::to_string(q));
    }
    const ofRectangle& button = scene->getFlagButton();
    EXPECT_NEAR(button.x, 1764.48f, 2e-3f);
}

// ---- page ---------------------------------------------------------------------------------

TEST_F(DataSceneTest, QuadrantsSeparatorsAndFrame) {
    auto scene = makeScene();
    scene->update(data);
    recorder->clear();
    scene->draw();
    const auto& all = recorder->primitives();
    ASSERT_FALSE(all.empty());
    // The page starts by clearing to grey (169, 169, 169) before anything else is recorded.
    EXPECT_EQ(all[0].kind, ofPrimitiveKind::Clear);
    EXPECT_EQ(all[0].color, ofColor(169, 169, 169));
    for (const char* title : {"AIR DATA", "ATTITUDE & HEADING DATA", "GNSS DATA", "OMRE VS VANE"})
        EXPECT_NE(onlyText(title), nullptr) << title;
    // The point (1440, 588.6) is the middle of the lower right quadrant's title: 960 + 480 across
    // and 43.2 + 518.4 + 27 down.
    expectPoint(placedCentre(*onlyText("OMRE VS VANE")), 1440, kTabBar + kQuadrantH + kTitleH / 2, "comparison title");

    auto separators = recorder->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::Line && p.color == ofColor(47, 79, 79) && p.lineWidth == 3;
    });
    ASSERT_EQ(separators.size(), 2u);
    // The horizontal separator at 43.2 + 518.4 = 561.6 runs the full width. The vertical one rises
    // from the bottom at x 960 to 561.6 - 1036.8 = -475.2, above the window.
    expectPoint(separators[0]->points[0], 0, 561.6f, "horizontal");
    expectPoint(separators[0]->points[1], 1920, 561.6f, "horizontal");
    expectPoint(separators[1]->points[0], 960, 1080, "vertical");
    expectPoint(separators[1]->points[1], 960, 561.6f - 1036.8f, "vertical");
    auto frame = recorder->where([](const ofPrimitive& p) {
        // Only the page frame is taller than 1000 pixels; it spans from the tab bar's bottom to
        // the window's bottom.
        return p.kind == ofPrimitiveKind::Rectangle && !p.filled && p.points[2].y - p.points[0].y > 1000;
    });
    ASSERT_EQ(frame.size(), 1u);
    expectPoint(frame[0]->points[0], 0, kTabBar, "frame");
    expectPoint(frame[0]->points[2], 1920, 1080, "frame");
    EXPECT_TRUE(ofGetStyle().filled);
}

TEST_F(DataSceneTest, GraphsAndOverlaysShareTheirRectangles) {
    auto scene = makeScene();
    scene->update(data);
    recorder->clear();
    scene->draw();
    auto backgrounds = recorder->where([](const ofPrimitive& p) {
        // Graph backgrounds are the filled rectangles 528 wide, and each rectangle serves two
        // graphs. The first of each pair paints it opaque black and the second paints it fully
        // transparent over the first.
        return p.kind == ofPrimitiveKind::Rectangle && p.filled && std::abs(p.points[2].x - p.points[0].x - 528) < 1e-3f;
    });
    ASSERT_EQ(backgrounds.size(), 4u);
    const float tops[] = {651.888f, 651.888f, 864.432f, 864.432f};
    const ofColor fills[] = {ofColor(0, 0, 0, 255), ofColor(0, 0, 0, 0), ofColor(0, 0, 0, 255), ofColor(0, 0, 0, 0)};
    for (int i = 0; i < 4; ++i) {
        expectPoint(backgrounds[i]->points[0], 996.288f, tops[i], "graph " + std::to_string(i));
        expectPoint(backgrounds[i]->points[2], 996.288f + 528, tops[i] + 181.44f, "graph " + std::to_string(i));
        EXPECT_EQ(backgrounds[i]->color, fills[i]);
    }
    EXPECT_EQ(recorder->texts("AoA - OMRE VS VANE").size(), 1u);
    EXPECT_EQ(recorder->texts("AOS - OMRE VS VANE").size(), 1u);
    // Each of the four graphs labels its upper limit +35.00 once.
    EXPECT_EQ(recorder->texts("+35.00").size(), 4u);
    // The guide at 0, drawn by each graph, half-way down its rectangle.
    auto guides = recorder->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::Line && p.color == ofColor(255, 255, 255, 64);
    });
    ASSERT_EQ(guides.size(), 4u);
    EXPECT_NEAR(guides[0]->points[0].y, 651.888f + 90.72f, 2e-3f);
    // Clipped to the rectangle.
    auto boxes = recorder->ofKind(ofPrimitiveKind::ScissorBegin);
    ASSERT_EQ(boxes.size(), 4u);
    // The scissor box is in whole pixels and measured from the window's bottom: 1080 - 651.888 -
    // 181.44 = 246.672 becomes 246, 996.288 becomes 996 and 181.44 becomes 181. The lower pair
    // gives 1080 - 864.432 - 181.44 = 34.128, so 34.
    EXPECT_EQ(boxes[0]->points[0], glm::vec2(996, 246));
    EXPECT_EQ(boxes[0]->points[1], glm::vec2(528, 181));
    EXPECT_EQ(boxes[2]->points[0], glm::vec2(996, 34));
}

TEST_F(DataSceneTest, EveryGraphHoldsOneSampleZeroAfterSetup) {
    auto scene = makeScene();
    for (const TrendGraph* g : {scene->getAoaVaneGraph(), scene->getAoaOmreGraph(), scene->getAosVaneGraph(),
                                scene->getAosOmreGraph()}) {
        ASSERT_NE(g, nullptr);
        // Setup leaves one sample of 0 in both the raw and the smoothed series, and a range of -35
        // to 35, for every graph.
        ASSERT_EQ(g->getValues().size(), 1u);
        EXPECT_EQ(g->getValues()[0], 0);
        EXPECT_EQ(g->getSmoothedValues().size(), 1u);
        EXPECT_EQ(g->getSmoothedValues()[0], 0);
        EXPECT_EQ(g->getRangeLow(), -35);
        EXPECT_EQ(g->getRangeHigh(), 35);
    }
    EXPECT_EQ(scene->getAoaVaneGraph()->getCaption(), "AoA - OMRE VS VANE");
    // The OMRE graph is drawn in opaque yellow.
    EXPECT_EQ(scene->getAoaOmreGraph()->getColor(), ofColor(255, 255, 0, 255));
}

TEST_F(DataSceneTest, EachDrawTakesOneRawSamplePerGraph) {
    auto scene = makeScene();
    data.aoaVane.value = 60;   // within its channel's range, outside the graph's
    data.aoaOmre.value = 30;   // outside its channel's range (-20 .. 24)
    data.aosVane.value = -4;
    data.aosOmre.value = 2.5f;
    // One sample from setup plus one per draw makes three, and update adds none. Each graph keeps
    // its raw value, even outside its own -35 to 35 or its channel's range.
    scene->update(data);
    scene->draw();
    scene->draw();
    EXPECT_EQ(scene->getAoaVaneGraph()->getValues().size(), 3u);
    EXPECT_EQ(scene->getAoaVaneGraph()->getValues().back(), 60);
    EXPECT_EQ(scene->getAoaOmreGraph()->getValues().back(), 30);
    EXPECT_EQ(scene->getAosVaneGraph()->getValues().back(), -4);
    EXPECT_EQ(scene->getAosOmreGraph()->getValues().back(), 2.5f);
    EXPECT_EQ(row(scene->getAirDataRows(), "AOA (OMRE)")->value, "24 DEG");  // the table clamps
}

TEST_F(DataSceneTest, ValueTextsBesideTheGraphs) {
    auto scene = makeScene();
    data.aoaVane.value = 60;
    data.aoaOmre.value = -3.25f;
    data.aosVane.value = 0;
    data.aosOmre.value = 1.5e-05f;
    scene->update(data);
    recorder->clear();
    scene->draw();
    struct Case {
        const char* text;
        ofColor color;
        float top, heights;
    };
    // Each value text starts 20 pixels right of its graph, at 996.288 + 528 + 20 = 1544.288. The
    // vane text's baseline is one text height below the rectangle's top and the OMRE text's is 2.5
    // heights below, each in its graph's colour.
    for (const Case& c : {Case{"AOA (VANE):   60", ofColor(255, 255, 255), 651.888f, 1},
                          Case{"AOA (OMRE):   -3.25", ofColor(255, 255, 0), 651.888f, 2.5f},
                          Case{"AOS (VANE):   0", ofColor(255, 255, 255), 864.432f, 1},
                          Case{"AOS (OMRE):   1.5e-05", ofColor(255, 255, 0), 864.432f, 2.5f}}) {
        SCOPED_TRACE(c.text);
        const ofPrimitive* t = onlyText(c.text);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->fontSize, 12);
        EXPECT_EQ(t->color, c.color);
        const float height = t->points[3].y - t->points[1].y;
        expectPoint(t->points[0], 1544.288f, c.top + c.heights * height, c.text);
    }
    // The vane's 60 lies above the upper graph and is cut at its rectangle.
    auto lines = recorder->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::Mesh && p.mesh->getMode() == OF_PRIMITIVE_LINE_STRIP;
    });
    ASSERT_EQ(lines.size(), 8u);  // value and smoothed line of each graph
    // The newest vertex of the first line strip, moved by its own matrix into window coordinates,
    // lies above the rectangle's top at 651.888.
    const glm::vec4 newest = lines[0]->matrix * glm::vec4(lines[0]->mesh->getVertices().back(), 1);
    EXPECT_LT(newest.y, 651.888f);
}

TEST_F(DataSceneTest, FlagButtonRedWhenSetBlackWhenClear) {
    auto scene = makeScene();
    scene->update(data);
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        // Each 'f' toggles the global flag: the first pass sets it and the second clears it, and
        // the button is drawn red or black to match.
        scene->keyPressed('f');
        EXPECT_EQ(eventFlag, flag);
        recorder->clear();
        scene->draw();
        auto buttons = recorder->ofKind(ofPrimitiveKind::RoundedRectangle);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0]->color, flag ? ofColor(255, 0, 0) : ofColor(0, 0, 0));
        EXPECT_EQ(buttons[0]->radius, 5);
    }
    const ofRectangle& b = scene->getFlagButton();
    // The button spans 1764.48 to 1894.08 across (129.6 wide) and 971.136 to 1048.896 down (77.76
    // high).
    EXPECT_NEAR(b.getLeft(), 1764.48f, 2e-3f);
    EXPECT_NEAR(b.getRight(), 1894.08f, 2e-3f);
    EXPECT_NEAR(b.getTop(), 971.136f, 2e-3f);
    EXPECT_NEAR(b.getBottom(), 1048.896f, 2e-3f);
    const ofPrimitive* label = onlyText("FLAG");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->fontSize, 20);
    EXPECT_EQ(label->color, ofColor(255, 255, 255));
    expectPoint(placedCentre(*label), (1764.48f + 1894.08f) / 2, (971.136f + 1048.896f) / 2, "FLAG");
}

TEST_F(DataSceneTest, FlagKeysAndPressesStrictlyInside) {
    auto scene = makeScene();
    struct Case {
        const char* what;
        std::function<void()> act;
        bool toggles;
    };
    // Integer coordinates are compared with the button's float edges. 1764 < 1764.48 and 971 <
    // 971.136 lie outside, while 1765 and 972 lie inside, and 1895 is past 1894.08. Any button
    // number counts, as the press with 2 shows.
    const std::vector<Case> cases = {
        {"'f'", [&] { scene->keyPressed('f'); }, true},
        {"'F'", [&] { scene->keyPressed('F'); }, true},
        {"'d'", [&] { scene->keyPressed('d'); }, false},
        {"left edge", [&] { scene->mousePressed(1764, 1000, 0); }, false},
        {"one pixel inside the left edge", [&] { scene->mousePressed(1765, 1000, 0); }, true},
        {"top edge row", [&] { scene->mousePressed(1800, 971, 0); }, false},
        {"just inside the top", [&] { scene->mousePressed(1800, 972, 2); }, true},
        {"right of the button", [&] { scene->mousePressed(1895, 1000, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eventFlag = false;
        c.act();
        EXPECT_EQ(eventFlag, c.toggles);
        c.act();
        EXPECT_FALSE(eventFlag);  // a second press restores it
    }
    // Moving, dragging and releasing inside the button never toggle the flag.
    scene->mouseMoved(1800, 1000);
    scene->mouseDragged(1800, 1000, 0);
    scene->mouseReleased(1800, 1000, 0);
    EXPECT_FALSE(eventFlag);
}

}  // namespace
