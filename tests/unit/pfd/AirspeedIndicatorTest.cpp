/*
 * Drives the airspeed instrument headlessly on a 1920 × 1080 window and checks the primitives a
 * recording renderer captures from one draw. Each test writes a settings text to settings.ini in
 * scratch data, then drawWith builds a new instrument and runs loadSettings, setup, update with
 * the fixture's FlightData, and draw, clearing the recorder just before draw so only that frame's
 * primitives remain. Primitives with a non-negative layer belong to the tape's layer and reach the
 * window offset by the composite primitive's first point; those with a negative layer are drawn on
 * the window directly. The constants restate the default layout so expected positions can be
 * computed in window pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AirspeedIndicator.h"
#include "FlightData.h"
#include "ScratchData.h"
#include "TextPlacement.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

// The default layout on a 1920 × 1080 window.
constexpr float centreX = 0.25f * 1920, centreY = 0.333f * 1080;
// tapeWidth is 163.2 px and tapeHeight 540 px, so the tape's right edge stands at 480 + 81.6 =
// 561.6 and a major tick is 40.8 px long.
constexpr float tapeWidth = 0.085f * 1920, tapeHeight = 0.5f * 1080;
constexpr float tickLength = 0.25f * tapeWidth;
// The tape spans 30 m/s over 95 % of its height, 540 / 30 × 0.95 = 17.1 px per m/s; in knots it
// spans 60, giving 8.55 px per knot.
constexpr float pxPerMps = tapeHeight / 30 * 0.95f;
constexpr float pxPerKnot = tapeHeight / 60 * 0.95f;

// Builds an INI section with CRLF line endings; an empty measurementLine leaves a blank line, so
// that key is absent while the layout keys still load. The width default matches the layout
// constants.
std::string settingsWith(const std::string& measurementLine, const std::string& width = "0.085") {
    return "[AIRSPEED INDICATOR]\r\n" + measurementLine + "\r\ncenter_x = 0.25\r\ncenter_y = 0.333\r\nwidth = " +
           width + "\r\nheight = 0.5";
}
const std::string metric = settingsWith("measurement_system = 0");
const std::string imperial = settingsWith("measurement_system = 1");

class AirspeedIndicatorTest : public ::testing::Test {
protected:
    // Each test starts from a fresh headless window, and the returned recorder captures everything
    // drawn afterwards.
    void SetUp() override { recorder = ofSetupHeadless(1920, 1080); }

    // The page's sequence: construct, load the settings, set up, update, draw.
    void drawWith(const std::string& settingsText) {
        // The file is written before loadSettings reads it, and a new instrument is made on each
        // call so no earlier settings carry over between cases.
        scratch.write("settings.ini", settingsText);
        airspeed = std::make_unique<AirspeedIndicator>();
        airspeed->loadSettings();
        airspeed->setup();
        redraw();
    }
    // Clearing after update and before draw leaves only this draw's primitives, so counts of
    // labels and ticks are per frame.
    void redraw() {
        airspeed->update(data);
        recorder->clear();
        airspeed->draw();
    }

    // Returns the first match or null, so a test can assert either that a label is drawn or that
    // it is not.
    const ofPrimitive* text(const std::string& s) const {
        auto found = recorder->texts(s);
        return found.empty() ? nullptr : found.front();
    }
    // Texts drawn on the window itself (not into the tape's layer), e.g. the boxes and read-out.
    std::vector<std::string> windowTexts() const {
        std::vector<std::string> out;
        for (auto* p : recorder->ofKind(ofPrimitiveKind::Text))
            if (p->layer < 0) out.push_back(p->text);
        return out;
    }
    // The read-out pointer: the triangle whose tip lies furthest right.
    glm::vec2 readoutTip() const {
        // Starts far to the left so any point replaces it; with no black window triangle the
        // result stays at x = -1e9 and the position checks fail.
        glm::vec2 tip{-1e9f, 0};
        for (auto* t : recorder->ofKind(ofPrimitiveKind::Triangle))
            if (t->layer < 0 && t->color == ofColor(0, 0, 0))
                for (auto& p : t->points)
                    if (p.x > tip.x) tip = p;
        return tip;
    }
    const ofPrimitive* trendBar() const {
        auto bars = recorder->where([](const ofPrimitive& p) {
            return p.kind == ofPrimitiveKind::Rectangle && p.filled && p.color == ofColor(128, 0, 128);
        });
        return bars.empty() ? nullptr : bars.front();
    }
    const ofPrimitive* composite() const {
        auto found = recorder->ofKind(ofPrimitiveKind::Composite);
        return found.empty() ? nullptr : found.front();
    }
    // Where a point of the tape's layer lands on the window.
    glm::vec2 onWindow(glm::vec2 layerPoint) const {
        const ofPrimitive* c = composite();
        // With no composite the result is a far-off point, so position checks fail instead of
        // dereferencing null.
        return c ? layerPoint + c->points[0] : glm::vec2(-1e9f);
    }

    ScratchData scratch;
    std::shared_ptr<ofRecordingRenderer> recorder;
    std::unique_ptr<AirspeedIndicator> airspeed;
    FlightData data;
};

TEST_F(AirspeedIndicatorTest, SpeedZeroPutsLabelZeroLevelWithTheReadoutPointer) {
    data.indicatedAirspeed.value = 0;
    drawWith(metric);
    const ofPrimitive* zero = nullptr;
    // Keeps the last "0" in the tape's layer, skipping the read-out's "0", which is drawn on the
    // window.
    for (auto* p : recorder->texts("0"))
        if (p->layer >= 0) zero = p;
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(composite(), nullptr);
    // At the construction width the layer lands on its window place, but for the truncation of
    // its position to whole pixels.
    EXPECT_NEAR(composite()->points[0].x, 0, 1);
    EXPECT_NEAR(composite()->points[0].y, 0, 1);
    glm::vec2 tip = readoutTip();
    // The tip is expected at (561.6, 359.64), on the tape's right edge at the centre line.
    EXPECT_NEAR(tip.x, centreX + tapeWidth / 2, 1e-3);
    EXPECT_NEAR(tip.y, centreY, 1e-3);
    EXPECT_NEAR(onWindow(placedCentre(*zero)).y, tip.y, 1);
    // The label stands right-aligned 1.1 tick lengths left of the tape's right edge.
    EXPECT_NEAR(onWindow({placedRight(*zero), 0}).x, centreX + tapeWidth / 2 - 1.1f * tickLength, 1);
    // The read-out shows 0 centred on the instrument.
    std::vector<std::string> shown = windowTexts();
    EXPECT_EQ(shown.back(), "0");
    // The last text of any layer is the read-out here; its centre must sit at x = 480.
    EXPECT_NEAR(placedCentre(*recorder->ofKind(ofPrimitiveKind::Text).back()).x, centreX, 1e-2);
}

TEST_F(AirspeedIndicatorTest, TopSpeedReadsAndTheScaleEndsPerUnitSystem) {
    struct Case {
        const std::string* settings;
        const char* readout;
        const char* topLabel;
        const char* beyondTop;
        size_t labels;
        float unitsPerMps, k;
    };
    // Metric: 237 m/s reads 237, and labels every 10 from 0 to 230 make 24. Imperial: 237 ×
    // 1.9438444 ≈ 460.69 kt reads 460 after truncation, and labels 0 to 460 make 47. No label
    // beyond the top one is drawn.
    const Case cases[] = {{&metric, "237", "230", "240", 24, 1, pxPerMps},
                          {&imperial, "460", "460", "470", 47, 1.9438444f, pxPerKnot}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readout);
        data.indicatedAirspeed.value = 237;
        drawWith(*c.settings);
        EXPECT_EQ(windowTexts().back(), c.readout);
        auto labels = recorder->where([](const ofPrimitive& p) { return p.kind == ofPrimitiveKind::Text && p.layer >= 0; });
        EXPECT_EQ(labels.size(), c.labels);
        ASSERT_NE(text(c.topLabel), nullptr);
        EXPECT_EQ(text(c.beyondTop), nullptr);
        // The label stands where its value lies below the speed on the centre line.
        float expectedY = centreY + (237 * c.unitsPerMps - std::stof(c.topLabel)) * c.k;
        EXPECT_NEAR(onWindow(placedCentre(*text(c.topLabel))).y, expectedY, 1);
        // Ticks: a major one per label and a minor one between each two.
        auto ticks = recorder->where([](const ofPrimitive& p) { return p.kind == ofPrimitiveKind::Line && p.layer >= 0; });
        // So 24 labels give 47 lines and 47 labels give 93.
        EXPECT_EQ(ticks.size(), 2 * c.labels - 1);
    }
}

TEST_F(AirspeedIndicatorTest, OnlyMeasurementSystemOneSelectsKnots) {
    struct Case {
        std::string settings;
        const char* unit;
    };
    // A value other than 1, a missing key and an empty file all give m/s; the expected value is 0
    // because these cases set no speeds.
    const Case cases[] = {{settingsWith("measurement_system = 0"), "0 m/s"},
                          {settingsWith("measurement_system = 2"), "0 m/s"},
                          {settingsWith(""), "0 m/s"},
                          {"", "0 m/s"},  // no section at all: every key reads 0
                          {settingsWith("measurement_system = 1"), "0 KT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        drawWith(c.settings);
        std::vector<std::string> shown = windowTexts();
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(shown[1], c.unit);  // TAS value
        EXPECT_EQ(shown[3], c.unit);  // GS value
    }
}

TEST_F(AirspeedIndicatorTest, BoxValuesAreTruncatedSpeeds) {
    struct Case {
        const std::string* settings;
        float tas, north, east;
        const char* tasText;
        const char* gsText;
    };
    // Speeds are truncated: 12.9 → 12. Ground speed is √(300² + 300²) ≈ 424.26 → 424. In knots,
    // 12.9 × 1.9438 ≈ 25.08 → 25 and 424.26 × 1.9438 ≈ 824.7 → 824. A true airspeed of 500 reads
    // 237, and a north velocity of −400 reads as a ground speed of 300.
    const Case cases[] = {
        {&metric, 12.9f, 300, 300, "12 m/s", "424 m/s"},
        {&metric, 0, 0, 0, "0 m/s", "0 m/s"},
        {&metric, 500, -400, 0, "237 m/s", "300 m/s"},  // held at the channels' ranges
        {&imperial, 12.9f, 300, 300, "25 KT", "824 KT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tasText);
        data.trueAirspeed.value = c.tas;
        data.gpsVelocityNorth.value = c.north;
        data.gpsVelocityEast.value = c.east;
        drawWith(*c.settings);
        std::vector<std::string> shown = windowTexts();
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(shown[0], "TAS");
        EXPECT_EQ(shown[1], c.tasText);
        EXPECT_EQ(shown[2], "GS");
        EXPECT_EQ(shown[3], c.gsText);
        // Values stand right-aligned at 0.48 of the width.
        EXPECT_NEAR(placedRight(*text(c.tasText)), centreX + 0.48f * tapeWidth, 1e-2);
    }
}

TEST_F(AirspeedIndicatorTest, VaneAngleOfAttackPointerStaysOnTheBar) {
    // The bar is 432 px high for 44 degrees, about 9.82 px per degree.
    const float barHeight = 0.8f * tapeHeight;
    const float pxPerDegree = barHeight / 44;
    struct Case {
        float vane;
        float expectedY;
    };
    // The bar's centre stands for 2 degrees: a vane angle of 0 sits 2 degrees below the centre
    // line and 10 sits 8 above it. Both −90 and 90 lie beyond the 22 degrees from centre to either
    // end, so they are expected at the bar's bottom and top.
    const Case cases[] = {{-90, centreY + barHeight / 2},
                          {90, centreY - barHeight / 2},
                          {0, centreY + 2 * pxPerDegree},
                          {10, centreY - 8 * pxPerDegree}};
    std::vector<float> redBandTops;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vane);
        data.aoaVane.value = c.vane;
        drawWith(metric);
        auto pointers = recorder->where([](const ofPrimitive& p) {
            return p.kind == ofPrimitiveKind::Triangle && p.color == ofColor(255, 255, 255);
        });
        ASSERT_EQ(pointers.size(), 1u);
        // The white triangle's first point is taken as its tip.
        glm::vec2 tip = pointers[0]->points[0];
        EXPECT_NEAR(tip.y, c.expectedY, 1e-2);
        // 480 − 81.6 − 85.68 + 28.56 = 341.28, a column left of the tape.
        EXPECT_NEAR(tip.x, centreX - tapeWidth / 2 - 1.5f * 0.35f * tapeWidth + 0.35f * tapeWidth / 2, 1e-2);
        auto red = recorder->where([](const ofPrimitive& p) {
            return p.kind == ofPrimitiveKind::Rectangle && p.color == ofColor(255, 0, 0);
        });
        ASSERT_EQ(red.size(), 1u);
        // The red band's top is collected for each vane angle, so the loop after can check that it
        // never moves with the pointer.
        redBandTops.push_back(red[0]->points[0].y);
    }
    for (float top : redBandTops) EXPECT_FLOAT_EQ(top, redBandTops.front());  // the bands stay
    // The band's top is 1 px under the bar's top, at 359.64 − 216 + 1 = 144.64.
    EXPECT_NEAR(redBandTops.front(), centreY - barHeight / 2 + 1, 1e-2);
}

TEST_F(AirspeedIndicatorTest, TrendBarShowsTenSecondsOfTasRate) {
    struct Case {
        const std::string* settings;
        float rate;
        float expectedLength;  // window pixels, positive downwards
    };
    // The bar shows ten seconds of rate. −5 m/s² gives a 50 m/s drop, 50 × 17.1 = 855 px
    // downwards, and +5 the same length upwards. In knots the drop is 50 × 1.9438444 × 8.55 ≈ 831
    // px.
    const Case cases[] = {{&metric, 0, 0},
                          {&metric, -5, 50 * pxPerMps},
                          {&metric, 5, -50 * pxPerMps},
                          {&imperial, -5, 50 * 1.9438444f * pxPerKnot}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        data.tasRate.value = c.rate;
        drawWith(*c.settings);
        const ofPrimitive* bar = trendBar();
        ASSERT_NE(bar, nullptr);
        // The bar lies in the tape's layer, yet it is compared with window positions; this works
        // because at the default width the layer lands within a pixel of (0, 0).
        EXPECT_GE(bar->layer, 0);
        // Starts on the centre line at the tape's right edge less half a tick.
        EXPECT_NEAR(bar->points[0].x, centreX + tapeWidth / 2 - tickLength / 2, 1e-2);
        EXPECT_NEAR(bar->points[0].y, centreY, 1e-2);
        EXPECT_NEAR(bar->points[2].y - bar->points[0].y, c.expectedLength, 0.05);
        // The bar is half a tick wide, 20.4 px, so it ends on the tape's right edge.
        EXPECT_NEAR(bar->points[2].x - bar->points[0].x, tickLength / 2, 1e-3);
    }
}

TEST_F(AirspeedIndicatorTest, ChangedWidthMovesTheTapeButKeepsTicksAndFonts) {
    drawWith(settingsWith("measurement_system = 0", "0.1"));
    const float width = 0.1f * 1920;

    // The composited tape (scale, bar and clipping rectangle together) shifts by half the change.
    ASSERT_NE(composite(), nullptr);
    // (163.2 − 192) / 2 = −14.4 px: the layer moves left by half of the 28.8 px growth.
    EXPECT_NEAR(composite()->points[0].x, (tapeWidth - width) / 2, 1);
    EXPECT_NEAR(composite()->points[0].y, 0, 1);

    // The clipping rectangle and the boxes take the new width.
    auto maskRects = recorder->where([](const ofPrimitive& p) { return p.kind == ofPrimitiveKind::Rectangle && p.intoMask; });
    ASSERT_EQ(maskRects.size(), 1u);
    // The difference in x between points[1] and points[0] is the rectangle's width, expected to be
    // 192 px.
    EXPECT_NEAR(maskRects[0]->points[1].x - maskRects[0]->points[0].x, width, 1e-2);
    auto boxes = recorder->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::RoundedRectangle && p.filled && p.color == ofColor(0, 0, 0, 100);
    });
    ASSERT_EQ(boxes.size(), 1u);
    float left = 1e9f, right = -1e9f;
    // Every outline point is scanned, because the rounded shape has more than four.
    for (auto& p : boxes[0]->points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    EXPECT_NEAR(right - left, width, 0.5);

    // Major ticks keep the construction length; fonts keep their set-up sizes.
    auto lines = recorder->where([](const ofPrimitive& p) { return p.kind == ofPrimitiveKind::Line && p.layer >= 0; });
    ASSERT_FALSE(lines.empty());
    // The first line is taken as a major tick; it keeps its 40.8 px length.
    EXPECT_NEAR(lines[0]->points[1].x - lines[0]->points[0].x, tickLength, 1e-3);
    for (auto* t : recorder->ofKind(ofPrimitiveKind::Text)) {
        // Layer labels use size 14, the last text (the read-out) uses 18, and the other window
        // texts use 12.
        int expected = t->layer >= 0 ? 14 : (t == recorder->ofKind(ofPrimitiveKind::Text).back() ? 18 : 12);
        EXPECT_EQ(t->fontSize, expected) << t->text;
    }
}

TEST_F(AirspeedIndicatorTest, DrawingLeavesFillModeAndTransformAsFound) {
    drawWith(imperial);
    // A fill mode or matrix left changed would carry over into whatever is drawn after the
    // instrument.
    EXPECT_TRUE(ofGetStyle().filled);
    EXPECT_EQ(ofGetCurrentMatrix(), glm::mat4(1.0f));
}

}  // namespace
