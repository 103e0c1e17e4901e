/*
 * Drives the altitude instrument headlessly on a 1920 × 1080 window and checks what a recording
 * renderer captures from one draw: the altitude tape and its labels, the read-out, the pressure
 * and GPS-height boxes, the vertical-speed scale beside the tape, and the trend bar. drawWith
 * writes settings.ini and builds a new instrument, then runs loadSettings, setup, update with the
 * fixture's FlightData, a recorder clear and draw, so only that frame's primitives are checked.
 * Layer primitives reach the window offset by the composite's first point. The helpers split texts
 * and shapes by layer and skip the mask's clipping rectangle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AltitudeIndicator.h"
#include "FlightData.h"
#include "ScratchData.h"
#include "TextPlacement.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

// The default layout on a 1920 × 1080 window.
constexpr float centreX = 0.75f * 1920, centreY = 0.333f * 1080;
// tapeWidth is 153.6 px and tapeHeight 540 px, so the tape's left edge stands at 1440 − 76.8 =
// 1363.2 and a tick is 30.72 px.
constexpr float tapeWidth = 0.08f * 1920, tapeHeight = 0.5f * 1080;
constexpr float tickLength = 0.2f * tapeWidth;
// The tape spans 600 units over 95 % of its height, 0.855 px per unit, so one hundred metres or
// feet is 85.5 px.
constexpr float pxPerMetre = tapeHeight / 600 * 0.95f;  // and per foot
// The vertical-speed scale uses 90 % of the height, times 0.92, for 20 m/s or 4000 ft/min. That is
// 22.356 px per m/s and 0.11178 px per ft/min, so both 10 m/s and 2000 ft/min land 223.56 px from
// the centre.
constexpr float pxPerMps = 0.9f * tapeHeight / 20 * 0.92f;
constexpr float pxPerFpm = 0.9f * tapeHeight / 4000 * 0.92f;

// Builds an INI section with CRLF endings; an empty measurementLine leaves the key absent. The
// width and height defaults match the layout constants.
std::string settingsWith(const std::string& measurementLine, const std::string& width = "0.08",
                         const std::string& height = "0.5") {
    return "[ALTITUDE INDICATOR]\r\n" + measurementLine + "\r\ncenter_x = 0.75\r\ncenter_y = 0.333\r\nwidth = " +
           width + "\r\nheight = " + height;
}
const std::string metric = settingsWith("measurement_system = 0");
const std::string imperial = settingsWith("measurement_system = 1");

// The bounds start inverted so the first point sets all four; a primitive with no points keeps
// them inverted.
struct Extent {
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
};
Extent extentOf(const ofPrimitive& p) {
    Extent e;
    for (auto& q : p.points) {
        e.left = std::min(e.left, q.x);
        e.right = std::max(e.right, q.x);
        e.top = std::min(e.top, q.y);
        e.bottom = std::max(e.bottom, q.y);
    }
    return e;
}

class AltitudeIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override { recorder = ofSetupHeadless(1920, 1080); }

    // The page's sequence: construct, load the settings, set up, update, draw.
    void drawWith(const std::string& settingsText) {
        // settings.ini must exist before loadSettings, and a new instrument per call keeps cases
        // from sharing settings.
        scratch.write("settings.ini", settingsText);
        altitude = std::make_unique<AltitudeIndicator>();
        altitude->loadSettings();
        altitude->setup();
        altitude->update(data);
        // Clearing after update leaves only this draw's primitives, so counts such as labels,
        // ticks and the nine window texts are per frame.
        recorder->clear();
        altitude->draw();
    }

    const ofPrimitive* text(const std::string& s) const {
        auto found = recorder->texts(s);
        return found.empty() ? nullptr : found.front();
    }
    // Texts drawn on the window itself, in order: pressure, "HGPS", GPS height, read-out, the
    // vertical-speed labels (lower half, then upper), the vertical-speed value.
    std::vector<const ofPrimitive*> windowTexts() const {
        return recorder->where([](const ofPrimitive& p) { return p.kind == ofPrimitiveKind::Text && p.layer < 0; });
    }
    std::vector<const ofPrimitive*> inLayer(ofPrimitiveKind kind) const {
        // Skipping primitives drawn into the mask keeps the clipping rectangle out of the shape
        // and tick counts.
        return recorder->where([kind](const ofPrimitive& p) { return p.kind == kind && p.layer >= 0 && !p.intoMask; });
    }
    std::string readout() const {
        auto texts = windowTexts();
        // The read-out is the fourth window text; with fewer texts a marker string is returned,
        // which fails any equality check.
        return texts.size() > 3 ? texts[3]->text : "<none>";
    }
    // Where a point of the tape's layer lands on the window.
    glm::vec2 onWindow(glm::vec2 layerPoint) const {
        auto found = recorder->ofKind(ofPrimitiveKind::Composite);
        // With no composite the result is a far-off point, so checks fail instead of dereferencing
        // null.
        return found.empty() ? glm::vec2(-1e9f) : layerPoint + found.front()->points[0];
    }
    const ofPrimitive* filledPolygon(const ofColor& color) const {
        auto found = recorder->where([&color](const ofPrimitive& p) {
            return p.kind == ofPrimitiveKind::Polygon && p.filled && p.color == color;
        });
        return found.empty() ? nullptr : found.front();
    }

    ScratchData scratch;
    std::shared_ptr<ofRecordingRenderer> recorder;
    std::unique_ptr<AltitudeIndicator> altitude;
    FlightData data;
};

TEST_F(AltitudeIndicatorTest, AltitudeStandsOnTheCentreLineLevelWithTheReadoutPointer) {
    // Covers negative, zero and positive altitudes; the read-out is the integer part of the value.
    for (float metres : {-300.0f, 0.0f, 1234.0f}) {
        SCOPED_TRACE(metres);
        data.indicatedAltitude.value = metres;
        drawWith(metric);
        std::string shown = std::to_string(static_cast<int>(metres));
        EXPECT_EQ(readout(), shown);
        auto pointers = recorder->where([](const ofPrimitive& p) {
            return p.kind == ofPrimitiveKind::Triangle && p.layer < 0 && p.color == ofColor(0, 0, 0);
        });
        ASSERT_EQ(pointers.size(), 1u);
        EXPECT_NEAR(pointers[0]->points[2].x, centreX - tapeWidth / 2, 1e-3);  // tip on the left edge
        EXPECT_NEAR(pointers[0]->points[2].y, centreY, 1e-3);
        // A label on the centre line where the altitude is a whole hundred; otherwise the nearest
        // hundred where it belongs.
        int hundred = static_cast<int>(metres) / 100 * 100;
        const ofPrimitive* label = nullptr;
        for (auto* t : inLayer(ofPrimitiveKind::Text))
            if (t->text == std::to_string(hundred)) label = t;
        ASSERT_NE(label, nullptr);
        // The layer lands within a pixel of its window place (its position is truncated).
        EXPECT_NEAR(onWindow(placedCentre(*label)).y, centreY + (metres - hundred) * pxPerMetre, 1);
        // 1363.2 + 1.1 × 30.72 ≈ 1397.0, just past the end of the ticks.
        EXPECT_NEAR(onWindow(label->points[0]).x, centreX - tapeWidth / 2 + 1.1f * tickLength, 1e-2);
    }
}

TEST_F(AltitudeIndicatorTest, TopAltitudeAndTheWholeScalePerUnitSystem) {
    struct Case {
        const std::string* settings;
        const char* readout;
        const char* topLabel;
        const char* beyondTop;
        size_t labels, minorTicks;
        float topLabelBelowCentre;  // display units
        bool emptyAboveCentre;
    };
    // Metric: 14000 m reads 14000, but labels run from −300 to 13900 in hundreds, 143 of them,
    // with the top one 100 m below the centre line; 715 minor ticks is 5 per label. Imperial:
    // 14000 × 3.28084 ≈ 45931.8 ft reads 45931, and labels run to 46600, 470 of them, with the top
    // one about 668 ft above the centre.
    const Case cases[] = {{&metric, "14000", "13900", "14000", 143, 715, 100, true},
                          {&imperial, "45931", "46600", "46700", 470, 2346, 14000 * 3.28084f - 46600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readout);
        data.indicatedAltitude.value = 14000;
        drawWith(*c.settings);
        EXPECT_EQ(readout(), c.readout);
        auto labels = inLayer(ofPrimitiveKind::Text);
        EXPECT_EQ(labels.size(), c.labels);
        EXPECT_EQ(labels.front()->text, "-300");
        EXPECT_EQ(labels.back()->text, c.topLabel);
        // ASSERT stops at the first label that shows the value beyond the top.
        for (auto* label : labels) ASSERT_NE(label->text, c.beyondTop);
        EXPECT_NEAR(onWindow(placedCentre(*labels.back())).y, centreY + c.topLabelBelowCentre * pxPerMetre, 1);
        // Every major tick has a minor one under it. In metres the scale ends below the centre line.
        auto lines = inLayer(ofPrimitiveKind::Line);
        // The layer's lines are the majors and minors together, 143 + 715 = 858 in metres.
        EXPECT_EQ(lines.size(), c.labels + c.minorTicks);
        if (c.emptyAboveCentre) {
            for (auto* line : lines) ASSERT_GT(onWindow(line->points[0]).y, centreY);
        }
    }
}

TEST_F(AltitudeIndicatorTest, VerticalSpeedPointerStopsAtTheOuterMarks) {
    struct Case {
        const std::string* settings;
        float climb;  // m/s
        const char* text;
        float pointerY;  // window pixels
    };
    // The text shows the full value while the pointer is held at the ±10 m/s marks. 50 reads 50
    // with the pointer 223.56 px up. −0.7 reads 0 after truncation, yet the pointer still moves
    // 15.65 px down. In feet, 50 m/s is 9842.5 ft/min, which reads 9842 and is held at 2000; −2
    // m/s is −393.7 ft/min, which reads −393.
    const Case cases[] = {{&metric, 50, "50", centreY - 10 * pxPerMps},
                          {&metric, -50, "-50", centreY + 10 * pxPerMps},
                          {&metric, 2, "2", centreY - 2 * pxPerMps},
                          {&metric, -0.7f, "0", centreY + 0.7f * pxPerMps},
                          {&imperial, 50, "9842", centreY - 2000 * pxPerFpm},
                          {&imperial, -2, "-393", centreY + 393.7f * pxPerFpm}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        data.verticalSpeed.value = c.climb;
        drawWith(*c.settings);
        auto texts = windowTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back()->text, c.text);
        const ofPrimitive* pointer = filledPolygon(ofColor(0, 0, 0));
        ASSERT_NE(pointer, nullptr);
        // The pointer's first point lies on the tape's right edge, at 1516.8.
        EXPECT_NEAR(pointer->points[0].x, centreX + tapeWidth / 2, 1e-2);
        EXPECT_NEAR(pointer->points[0].y, c.pointerY, 1e-2);
        // The value stands centred on the pointer box.
        EXPECT_NEAR(placedCentre(*texts.back()).x, centreX + tapeWidth, 1e-2);
        EXPECT_NEAR(placedCentre(*texts.back()).y, c.pointerY, 1e-2);
    }
}

TEST_F(AltitudeIndicatorTest, VerticalSpeedMarksAndLabelsPerUnitSystem) {
    struct Case {
        const std::string* settings;
        const char* middle;
        const char* outer;
        float outerY;  // below the centre line, window pixels
    };
    // Imperial labels count thousands of ft/min. Both outer marks fall 223.56 px from the centre
    // line, the same in either system.
    const Case cases[] = {{&metric, "5", "10", 10 * pxPerMps}, {&imperial, "1", "2", 2000 * pxPerFpm}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outer);
        drawWith(*c.settings);
        auto texts = windowTexts();
        // Nine texts: three box texts, the read-out, four scale labels and the value.
        ASSERT_EQ(texts.size(), 9u);
        const char* expected[] = {c.middle, c.outer, c.middle, c.outer};
        // The lower half comes first: its middle and outer labels, then the upper half's.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(texts[4 + i]->text, expected[i]);
        // The outer labels stand at the ends' marks, below and above the centre line alike.
        EXPECT_NEAR(placedCentre(*texts[5]).y, centreY + c.outerY, 1e-2);
        EXPECT_NEAR(placedCentre(*texts[7]).y, centreY - c.outerY, 1e-2);
        // 1516.8 + 0.4 × 153.6 × 2/3 ≈ 1557.8.
        EXPECT_NEAR(placedCentre(*texts[5]).x, centreX + tapeWidth / 2 + 0.4f * tapeWidth * 2 / 3, 1e-2);
    }
}

TEST_F(AltitudeIndicatorTest, BoxTextsPerUnitSystem) {
    struct Case {
        const std::string* settings;
        float pressure, gpsHeight;
        const char* pressureText;
        const char* gpsText;
    };
    // Texts are truncated: 100000.6 Pa → 100000, 1234.9 m → 1234, and −1000 m ≈ −3280.84 ft →
    // −3280. Pressure is held to a range: 0 reads 22600 Pa, or 6.667 IN in inches, and 200000
    // reads 31.86 IN. A GPS height of 30000 m reads 72178 ft, about 22000 m. Pressure texts carry
    // two spaces before the unit.
    const Case cases[] = {{&metric, 100000.6f, -1000, "100000  Pa", "-1000 M"},
                          {&imperial, 100000, -1000, "29.5  IN", "-3280 ft"},
                          {&imperial, 22600, 0, "6.667  IN", "0 ft"},
                          {&imperial, 200000, 30000, "31.86  IN", "72178 ft"},  // held at the ranges' tops
                          {&metric, 0, 1234.9f, "22600  Pa", "1234 M"},
                          // Not-a-number values pass the range clamp; their integer texts read 0.
                          {&metric, std::nanf(""), std::nanf(""), "0  Pa", "0 M"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressureText);
        data.staticPressure.value = c.pressure;
        data.gpsHeight.value = c.gpsHeight;
        drawWith(*c.settings);
        auto texts = windowTexts();
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0]->text, c.pressureText);
        EXPECT_EQ(texts[0]->color, ofColor(0, 255, 255));
        EXPECT_NEAR(placedCentre(*texts[0]).x, centreX, 1e-2);  // centred in the bottom box
        // The pressure text lies below the tape's bottom edge at 629.64, while the GPS text lies
        // above its top edge at 89.64.
        EXPECT_GT(placedCentre(*texts[0]).y, centreY + tapeHeight / 2);
        EXPECT_EQ(texts[1]->text, "HGPS");
        EXPECT_EQ(texts[2]->text, c.gpsText);
        EXPECT_NEAR(placedRight(*texts[2]), centreX + 0.48f * tapeWidth, 1e-2);  // right-aligned
        EXPECT_LT(placedCentre(*texts[2]).y, centreY - tapeHeight / 2);
    }
}

TEST_F(AltitudeIndicatorTest, OnlyMeasurementSystemOneSelectsImperial) {
    struct Case {
        std::string settings;
        const char* pressureText;
    };
    // Only the value 1 gives inches; with no data set, the pressure reads the range's bottom
    // value, 22600 Pa.
    const Case cases[] = {{settingsWith("measurement_system = 0"), "22600  Pa"},
                          {settingsWith("measurement_system = 2"), "22600  Pa"},
                          {settingsWith(""), "22600  Pa"},
                          {"", "22600  Pa"},  // no section: every ratio 0, drawn at the corner
                          {settingsWith("measurement_system = 1"), "6.667  IN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        drawWith(c.settings);
        auto texts = windowTexts();
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0]->text, c.pressureText);
    }
}

TEST_F(AltitudeIndicatorTest, ChangedSizeMovesEdgesButKeepsScalesTicksFontsAndShapes) {
    drawWith(settingsWith("measurement_system = 0", "0.1", "0.6"));
    // The new size is 192 × 648 px, against 153.6 × 540 at setup.
    const float width = 0.1f * 1920, height = 0.6f * 1080;

    // Boxes, clipping rectangle and read-out take the new size.
    auto background = recorder->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::RoundedRectangle && p.color == ofColor(0, 0, 0, 100);
    });
    ASSERT_EQ(background.size(), 1u);
    EXPECT_NEAR(extentOf(*background[0]).right - extentOf(*background[0]).left, width, 0.5);
    EXPECT_NEAR(extentOf(*background[0]).bottom - extentOf(*background[0]).top, height, 0.5);
    auto mask = recorder->where([](const ofPrimitive& p) { return p.kind == ofPrimitiveKind::Rectangle && p.intoMask; });
    ASSERT_EQ(mask.size(), 1u);
    EXPECT_NEAR(extentOf(*mask[0]).right - extentOf(*mask[0]).left, width, 1e-2);
    EXPECT_NEAR(extentOf(*mask[0]).bottom - extentOf(*mask[0]).top, height, 1e-2);

    // Ticks start at the new left edge with the construction length and spacing.
    auto lines = inLayer(ofPrimitiveKind::Line);
    ASSERT_GT(lines.size(), 6u);
    // The new left edge is 1440 − 96 = 1344; the tick length stays 30.72 px and the first two
    // lines stay 85.5 px apart.
    EXPECT_NEAR(lines[0]->points[0].x, centreX - width / 2, 1e-2);
    EXPECT_NEAR(lines[0]->points[1].x - lines[0]->points[0].x, tickLength, 1e-3);
    EXPECT_NEAR(lines[0]->points[0].y - lines[1]->points[0].y, 100 * pxPerMetre, 1e-2);

    // Fonts keep their set-up sizes.
    auto texts = windowTexts();
    ASSERT_EQ(texts.size(), 9u);
    // The box texts use size 12, the read-out 14 and the tape labels 14.
    EXPECT_EQ(texts[0]->fontSize, 12);
    EXPECT_EQ(texts[3]->fontSize, 14);
    EXPECT_EQ(inLayer(ofPrimitiveKind::Text).front()->fontSize, 14);

    // The vertical-speed shapes keep their set-up size at the new right edge; its ticks follow
    // the new width.
    const ofPrimitive* pointer = filledPolygon(ofColor(0, 0, 0));
    const ofPrimitive* half = filledPolygon(ofColor(0, 0, 0, 40));
    ASSERT_NE(pointer, nullptr);
    ASSERT_NE(half, nullptr);
    // The pointer starts at the new right edge, 1536, and keeps its 0.9 × 153.6 = 138.24 px width;
    // the half polygon keeps 61.44 × 243 px.
    EXPECT_NEAR(extentOf(*pointer).left, centreX + width / 2, 1e-2);
    EXPECT_NEAR(extentOf(*pointer).right - extentOf(*pointer).left, 0.9f * tapeWidth, 1e-2);
    EXPECT_NEAR(extentOf(*half).right - extentOf(*half).left, 0.4f * tapeWidth, 1e-2);
    EXPECT_NEAR(extentOf(*half).bottom - extentOf(*half).top, 0.45f * tapeHeight, 1e-2);
    auto vsTicks = recorder->where([](const ofPrimitive& p) { return p.kind == ofPrimitiveKind::Line && p.layer < 0; });
    ASSERT_EQ(vsTicks.size(), 8u);
    // The eight vertical-speed ticks take the new width, 0.4 × 192 / 3 = 25.6 px, but keep the
    // set-up spacing of 22.356 px per m/s, so the first lies 111.78 px below the centre.
    EXPECT_NEAR(vsTicks[0]->points[1].x - vsTicks[0]->points[0].x, 0.4f * width / 3, 1e-3);
    EXPECT_NEAR(vsTicks[0]->points[0].y - centreY, 5 * pxPerMps, 1e-2);
}

TEST_F(AltitudeIndicatorTest, TrendBarShowsTenSecondsOfClimbAtTheLeftEdge) {
    struct Case {
        const std::string* settings;
        float climb;
        float expectedLength;  // window pixels, positive downwards
    };
    // The bar shows ten seconds of climb. 5 m/s rises 50 m, 50 × 0.855 = 42.75 px up. In feet, 5
    // m/s is 984.25 ft/min, or 164.04 ft over ten seconds, about 140.3 px up.
    const Case cases[] = {{&metric, 0, 0},
                          {&metric, 5, -50 * pxPerMetre},
                          {&metric, -5, 50 * pxPerMetre},
                          {&imperial, 5, -5 * 196.85f / 6 * pxPerMetre}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.climb);
        data.verticalSpeed.value = c.climb;
        drawWith(*c.settings);
        auto bars = recorder->where([](const ofPrimitive& p) {
            return p.kind == ofPrimitiveKind::Rectangle && p.filled && p.color == ofColor(128, 0, 128);
        });
        ASSERT_EQ(bars.size(), 1u);
        // The bar starts on the tape's left edge, at 1363.2, on the centre line.
        EXPECT_NEAR(bars[0]->points[0].x, centreX - tapeWidth / 2, 1e-2);
        EXPECT_NEAR(bars[0]->points[0].y, centreY, 1e-2);
        EXPECT_NEAR(bars[0]->points[2].y - bars[0]->points[0].y, c.expectedLength, 0.05);
    }
}

TEST_F(AltitudeIndicatorTest, DrawingLeavesFillModeAndTransformAsFound) {
    drawWith(imperial);
    // A fill mode or matrix left changed would carry over into whatever is drawn after the
    // instrument.
    EXPECT_TRUE(ofGetStyle().filled);
    EXPECT_EQ(ofGetCurrentMatrix(), glm::mat4(1.0f));
}

}  // namespace
