/*
 * Tests the OtherReadings panel by running setup, update and draw on a headless 1920 x 1080 window
 * and checking the primitives the recorder captures. The fixture builds the panel once in SetUp.
 * Each drawWith call edits the shared FlightData, updates the panel, then clears the recorder, so
 * only that draw's output is inspected. Expected geometry comes from the panel constants at the
 * top of the file, and spanOf turns a primitive's points into a bounding box. The cases cover
 * read-out formatting and range limits, row layout, placement after a resize, the style left after
 * drawing, and a draw with no update before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FlightData.h"
#include "OtherReadings.h"
#include "ScratchData.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

// The panel on 1920 x 1080: left edge 0.71 W, top 0.64 H, 0.43 H wide, 0.25 H high.
const float panelLeft = 1363.2f, panelRight = 1827.6f, panelTop = 691.2f, panelBottom = 961.2f;
// With the constants above, the width is 1827.6 - 1363.2 = 464.4 and the height is 961.2 - 691.2 =
// 270, so one row is 270 / 4 = 67.5 pixels.
const float panelWidth = panelRight - panelLeft, panelHeight = panelBottom - panelTop;
// The divider is at (1363.2 + 1827.6) / 2 = 1595.4. It splits the captions into a left and a right
// half, and the panel's only line is expected to stand there.
const float divider = (panelLeft + panelRight) / 2;

class OtherReadingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = ofSetupHeadless(1920, 1080);
        panel = std::make_unique<OtherReadings>();
        panel->setup();
    }
    // The change is applied on top of whatever data already holds. The recorder is cleared after
    // update and before draw, so the recorded primitives come from this draw alone.
    void drawWith(const std::function<void(FlightData&)>& change) {
        change(data);
        panel->update(data);
        recorder->clear();
        panel->draw();
    }
    // Returns null both when the text is absent and when it was drawn more than once, so a
    // duplicated value fails the callers' ASSERT_NE just like a missing one.
    const ofPrimitive* text(const std::string& s) const {
        auto found = recorder->texts(s);
        return found.size() == 1 ? found.front() : nullptr;
    }
    // The first rounded rectangle recorded is the filled panel. The outline is taken as the last
    // one.
    const ofPrimitive* panelFill() const {
        auto boxes = recorder->ofKind(ofPrimitiveKind::RoundedRectangle);
        return boxes.empty() ? nullptr : boxes.front();
    }

    ScratchData scratch;
    std::shared_ptr<ofRecordingRenderer> recorder;
    std::unique_ptr<OtherReadings> panel;
    FlightData data;
};

struct Span {
    float left, right, top, bottom;
};
// Passing first = 1 skips points[0], which these tests treat as a text's baseline start, and keeps
// only the box corners. If no points are scanned, the ±1e9 starting values come back as an
// inverted span.
Span spanOf(const ofPrimitive& p, size_t first = 0) {
    Span s{1e9f, -1e9f, 1e9f, -1e9f};
    for (size_t i = first; i < p.points.size(); ++i) {
        s.left = std::min(s.left, p.points[i].x);
        s.right = std::max(s.right, p.points[i].x);
        s.top = std::min(s.top, p.points[i].y);
        s.bottom = std::max(s.bottom, p.points[i].y);
    }
    return s;
}

TEST_F(OtherReadingsTest, ReadOutTexts) {
    struct Case {
        const char* what;
        std::function<void(FlightData&)> change;
        const char* shown;
    };
    // Values are truncated toward zero: -12.7 shows "-12 C" and 101325.9 shows "101325 Pa".
    // Out-of-range inputs are held at an end: 99 shows "70 C", and a latitude of 50 with max
    // 45.1217 shows "45.1217".
    const std::vector<Case> cases = {
        {"cold", [](FlightData& d) { d.outsideAirTemperature.value = -12.7f; }, "-12 C"},
        {"warm", [](FlightData& d) { d.outsideAirTemperature.value = 12.7f; }, "12 C"},
        {"above range", [](FlightData& d) { d.outsideAirTemperature.value = 99; }, "70 C"},
        {"latitude", [](FlightData& d) { d.latitude.value = 45.0712345f; }, "45.0712"},
        {"longitude", [](FlightData& d) { d.longitude.value = 7.6f; }, "7.6"},
        {"latitude held to the map area",
         [](FlightData& d) {
             d.latitude.min = 45.0184f;
             d.latitude.max = 45.1217f;
             d.latitude.value = 50;
         },
         "45.1217"},
        {"pressure", [](FlightData& d) { d.staticPressure.value = 101325.9f; }, "101325 Pa"},
        {"height", [](FlightData& d) { d.gpsHeight.value = -3.9f; }, "-3 m"},
        {"pitch", [](FlightData& d) { d.magneticPitch.value = 12.9f; }, "12 DEG"},
        {"roll", [](FlightData& d) { d.magneticRoll.value = 359.99f; }, "359 DEG"},
        {"time", [](FlightData& d) { d.gpsTime.value = 18; }, "1980-01-06 00:00:00"},
        {"time above range", [](FlightData& d) { d.gpsTime.value = 4294967295u; }, "2030-12-31 23:06:22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting to a fresh FlightData keeps one case's change, such as the latitude bounds,
        // from carrying into the next case.
        data = FlightData();
        drawWith(c.change);
        const ofPrimitive* shown = text(c.shown);
        ASSERT_NE(shown, nullptr) << "no text " << c.shown;
        EXPECT_EQ(shown->color, ofColor::white);
        EXPECT_EQ(shown->fontName, "Nord-Regular.ttf");
        EXPECT_EQ(shown->fontSize, 12);
    }
}

// Every caption stands at the left of its half, in green, and its value ends 0.01 of the
// width inside that half's right end, in white, on the same row; the texts are centred in it.
TEST_F(OtherReadingsTest, CaptionsAndValuesShareTheirRows) {
    struct Row {
        const char* caption;
        const char* value;
        int row;
        bool right;
    };
    const std::vector<Row> rows = {
        {"OUT TEMP.", "-12 C", 0, false}, {"GPS HEIG.", "1234 m", 1, false},
        {"LON", "7.6", 2, false},         {"MAG PITCH", "12 DEG", 3, false},
        {"TIME", "1980-01-06 00:00:00", 0, true}, {"ST. PRESS.", "90000 Pa", 1, true},
        {"LAT", "45.07", 2, true},    {"MAG ROLL", "34 DEG", 3, true},
    };
    // Fractional inputs check truncation in the layout test too: 1234.5 must read "1234 m" and
    // 34.8 must read "34 DEG".
    drawWith([](FlightData& d) {
        d.outsideAirTemperature.value = -12.7f;
        d.gpsHeight.value = 1234.5f;
        d.longitude.value = 7.6f;
        d.magneticPitch.value = 12.3f;
        d.gpsTime.value = 18;
        d.staticPressure.value = 90000;
        d.latitude.value = 45.07f;
        d.magneticRoll.value = 34.8f;
    });
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caption);
        const ofPrimitive* caption = text(r.caption);
        const ofPrimitive* value = text(r.value);
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(value, nullptr) << r.value;
        EXPECT_EQ(caption->color, ofColor(124, 252, 0));
        EXPECT_EQ(value->color, ofColor::white);
        // For a right-half row the caption is expected at 1595.4 + 0.01 * 464.4 = 1600.044.
        const float half = r.right ? divider : panelLeft;
        const float end = r.right ? panelRight : divider;
        EXPECT_NEAR(caption->points[0].x, half + 0.01f * panelWidth, 1e-2f);
        // Right-aligned by the ink's width: the baseline starts that far before the end.
        const Span ink = spanOf(*value, 1);
        // The value's right end is its baseline start plus its ink width. For a left-half row it
        // must reach 1595.4 - 4.644 = 1590.756.
        EXPECT_NEAR(value->points[0].x + (ink.right - ink.left), end - 0.01f * panelWidth, 1e-2f);
        // Row 1's middle, for example, is 691.2 + 1.5 * 67.5 = 792.45.
        const float rowMiddle = panelTop + (r.row + 0.5f) * panelHeight / 4;
        for (const ofPrimitive* t : {caption, value}) {
            const Span box = spanOf(*t, 1);
            EXPECT_NEAR((box.top + box.bottom) / 2, rowMiddle, 1.0f) << t->text;  // overshoot
        }
    }
}

// Placed from the window at construction; a later resize moves nothing.
TEST_F(OtherReadingsTest, PanelSpanIsFixedAtConstruction) {
    // Both passes expect the 1920 x 1080 coordinates, because the panel was built in SetUp before
    // either resize.
    for (auto size : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
        ofSetWindowShape(size.first, size.second);
        drawWith([](FlightData&) {});
        const ofPrimitive* box = panelFill();
        ASSERT_NE(box, nullptr);
        const Span span = spanOf(*box);
        EXPECT_NEAR(span.left, panelLeft, 0.01f);
        EXPECT_NEAR(span.right, panelRight, 0.01f);
        EXPECT_NEAR(span.top, panelTop, 0.01f);
        EXPECT_NEAR(span.bottom, panelBottom, 0.01f);
        EXPECT_EQ(box->color, ofColor(47, 79, 79));
        EXPECT_TRUE(box->filled);
        auto outline = recorder->ofKind(ofPrimitiveKind::RoundedRectangle).back();
        EXPECT_FALSE(outline->filled);
        EXPECT_EQ(outline->color, ofColor::white);
        auto lines = recorder->ofKind(ofPrimitiveKind::Line);
        // Exactly one line, the divider, running from the panel's top edge to its bottom edge.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(lines[0]->points[0].x, divider, 0.01f);
        EXPECT_NEAR(lines[0]->points[0].y, panelTop, 0.01f);
        EXPECT_NEAR(lines[0]->points[1].y, panelBottom, 0.01f);
    }
}

// The minimap inset drawn next relies on the white left behind, fonts or not.
TEST_F(OtherReadingsTest, DrawEndsInWhiteAndFilled) {
    // The false pass replaces the panel and never calls setup. Setting red first means the white
    // checked afterwards must come from draw itself.
    for (bool fonts : {true, false}) {
        SCOPED_TRACE(fonts ? "with fonts" : "without fonts");
        panel = std::make_unique<OtherReadings>();
        if (fonts) panel->setup();
        ofSetColor(200, 0, 0);
        drawWith([](FlightData&) {});
        EXPECT_EQ(ofGetStyle().color, ofColor::white);
        EXPECT_TRUE(ofGetStyle().filled);
        // Fill and outline are both drawn in either pass.
        EXPECT_EQ(recorder->ofKind(ofPrimitiveKind::RoundedRectangle).size(), 2u);
    }
}

// A draw that comes before any update shows the captions and empty values.
TEST_F(OtherReadingsTest, DrawBeforeUpdateShowsCaptionsOnly) {
    // This draw comes straight after SetUp's setup, with no update in between.
    panel->draw();
    for (const char* caption : {"OUT TEMP.", "GPS HEIG.", "LON", "MAG PITCH", "TIME", "ST. PRESS.", "LAT", "MAG ROLL"})
        EXPECT_NE(text(caption), nullptr) << caption;
}

}  // namespace
