#include "AttitudeIndicator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cmath>
#include <memory>
#include <set>

#include "FlightData.h"
#include "ScratchData.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

constexpr float W = 1920, H = 1080;
constexpr float pixelsPerDegree = H / 99;

const std::string defaultSection =
    "[ATTITUDE INDICATOR]\r\nCENTER_X=0.5\r\nCENTER_Y=0.333\r\nROLL_INDICATOR_RADIUS=0.25";

std::string sectionWithRadius(const std::string& radius) {
    return "[attitude indicator]\r\ncenter_x=0.5\r\ncenter_y=0.333\r\nroll_indicator_radius=" + radius;
}

float angleOf(glm::vec2 v) {
    float a = ofRadToDeg(std::atan2(v.y, v.x));
    return a < 0 ? a + 360 : a;
}

// Screen angles differ by whole turns only.
void expectSameAngle(float got, float want) {
    float d = std::fmod(std::fabs(got - want), 360.0f);
    EXPECT_LT(std::min(d, 360 - d), 0.01f) << got << " vs " << want;
}

void expectNear(glm::vec2 got, glm::vec2 want, float tolerance = 0.05f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

class AttitudeIndicatorTest : public ::testing::Test {
protected:
    std::shared_ptr<ofRecordingRenderer> rec = ofSetupHeadless(1920, 1080);
    ScratchData scratch;
    FlightData data;
    std::unique_ptr<AttitudeIndicator> attitude;
    glm::vec2 centre{0.5f * W, 0.333f * H};

    // An empty text leaves the settings file out.
    void build(const std::string& settingsText = defaultSection) {
        std::remove(scratch.path("settings.ini").c_str());
        if (!settingsText.empty()) scratch.write("settings.ini", settingsText);
        ofSetCircleResolution(100);
        attitude = std::make_unique<AttitudeIndicator>();
        attitude->loadSettings();
        attitude->setup();
    }

    void frame(float pitch, float roll, float lateral = 0) {
        data.pitch.value = pitch;
        data.roll.value = roll;
        data.bodyAccelerationY.value = lateral;
        attitude->update(data);
        rec->clear();
        ofFill();
        attitude->draw();
    }

    // A point of the turned and shifted picture (horizon frame: x along the horizon, y down,
    // 0 on the horizon) in window pixels, worked out here apart from the indicator's code: the
    // picture moves pitch × H / 99 towards its sky side and turns clockwise by the roll about
    // the centre.
    glm::vec2 pictureToWindow(float x, float y, float pitch, float roll) const {
        float a = ofDegToRad(roll);
        float yy = y - pitch * pixelsPerDegree;
        return centre + glm::vec2(x * std::cos(a) - yy * std::sin(a), x * std::sin(a) + yy * std::cos(a));
    }

    int layerId(int which) const {  // 0: the ladder, 1: the roll scale, in drawing order
        auto begins = rec->ofKind(ofPrimitiveKind::LayerBegin);
        return begins.size() > static_cast<size_t>(which) ? begins[which]->layer : -2;
    }

    std::vector<const ofPrimitive*> drawn(ofPrimitiveKind kind, int layer, bool intoMask = false) const {
        return rec->where([&](const ofPrimitive& p) {
            return p.kind == kind && p.layer == layer && p.intoMask == intoMask;
        });
    }

    float r() const { return attitude->radius; }
};

TEST_F(AttitudeIndicatorTest, ConstructionTakesItsSizesFromTheWindow) {
    attitude = std::make_unique<AttitudeIndicator>();
    EXPECT_FLOAT_EQ(attitude->skyWidth, 4 * W);
    EXPECT_FLOAT_EQ(attitude->skyHeight, 4 * W);
    EXPECT_FLOAT_EQ(attitude->horizonLength, 4 * W);
    EXPECT_FLOAT_EQ(attitude->initialRadius, 0.25f * H);
    EXPECT_FLOAT_EQ(attitude->ballBoxWidth, 0.7f * 0.25f * H);
    EXPECT_FLOAT_EQ(attitude->ballRadius, 0.072f * 0.25f * H);
    EXPECT_NEAR(attitude->ballTravel, 0.278f * 0.25f * H, 1e-3f);
    expectNear({attitude->centerX, attitude->centerY}, centre, 1e-3f);
}

// Horizon, sky and ground for pitch and roll: the picture turns clockwise for a positive roll
// and moves pitch × H / 99 pixels towards its sky side.
TEST_F(AttitudeIndicatorTest, HorizonTurnsWithRollAndShiftsWithPitch) {
    build();
    struct Case {
        float pitch, roll;
    };
    for (Case c : {Case{0, 0}, Case{10, 0}, Case{-25, 0}, Case{20, 30}, Case{0, -90}, Case{90, 0}, Case{-5, 180}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " roll " << c.roll);
        frame(c.pitch, c.roll);
        auto rects = drawn(ofPrimitiveKind::Rectangle, -1);
        auto lines = drawn(ofPrimitiveKind::Line, -1);
        ASSERT_GE(rects.size(), 2u);
        ASSERT_FALSE(lines.empty());
        const ofPrimitive& sky = *rects[0];
        const ofPrimitive& ground = *rects[1];
        const ofPrimitive& horizon = *lines[0];
        EXPECT_EQ(sky.color, ofColor(0, 0, 255));
        EXPECT_EQ(ground.color, ofColor(165, 42, 42));
        EXPECT_EQ(horizon.color, ofColor(255));
        EXPECT_EQ(horizon.lineWidth, 2);
        expectNear(horizon.points[0], pictureToWindow(-2 * W, 0, c.pitch, c.roll));
        expectNear(horizon.points[1], pictureToWindow(2 * W, 0, c.pitch, c.roll));
        // The sky spans the horizon and 4 W above it, the ground 4 W below it.
        expectNear(sky.points[0], pictureToWindow(-2 * W, -4 * W, c.pitch, c.roll));
        expectNear(sky.points[2], pictureToWindow(2 * W, 0, c.pitch, c.roll));
        expectNear(ground.points[0], pictureToWindow(-2 * W, 0, c.pitch, c.roll));
        expectNear(ground.points[2], pictureToWindow(2 * W, 4 * W, c.pitch, c.roll));
    }
}

TEST_F(AttitudeIndicatorTest, PositiveRollLowersTheRightEndOfTheHorizon) {
    build();
    frame(0, 30);
    const ofPrimitive& horizon = *drawn(ofPrimitiveKind::Line, -1)[0];
    glm::vec2 left = horizon.points[0], right = horizon.points[1];
    EXPECT_GT(right.x, left.x);
    EXPECT_GT(right.y, left.y);  // y grows downwards: clockwise on the screen
    expectSameAngle(angleOf(right - left), 30);
}

// At pitch +90 the horizon is 90 H / 99 above the centre and the ground still covers the window.
TEST_F(AttitudeIndicatorTest, PitchNinetyLeavesTheWindowInTheGround) {
    build();
    frame(90, 0);
    const ofPrimitive& ground = *drawn(ofPrimitiveKind::Rectangle, -1)[1];
    EXPECT_NEAR(ground.points[0].y, centre.y - 90 * pixelsPerDegree, 0.05f);
    EXPECT_LE(ground.points[0].x, 0);
    EXPECT_GE(ground.points[2].x, W);
    EXPECT_GE(ground.points[2].y, H);
}

struct LadderLine {
    float degrees;  // pitch the line stands for, positive above the horizon
    float length;
};

// The ladder lines in the ladder layer, read back into degrees and lengths at level attitude.
std::vector<LadderLine> ladderLinesAtLevel(const std::vector<const ofPrimitive*>& lines, glm::vec2 centre) {
    std::vector<LadderLine> found;
    for (const ofPrimitive* line : lines) {
        glm::vec2 a = line->points[0], b = line->points[1];
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR((a.x + b.x) / 2, centre.x, 1e-3f);
        found.push_back({(centre.y - a.y) / pixelsPerDegree, b.x - a.x});
    }
    return found;
}

TEST_F(AttitudeIndicatorTest, LadderHasFullHalfAndQuarterLines) {
    build();
    frame(0, 0);
    auto lines = drawn(ofPrimitiveKind::Line, layerId(0));
    float full = 0.505f * r();
    std::set<int> fullTenths, halfTenths, quarterTenths;  // degrees × 10
    for (const LadderLine& l : ladderLinesAtLevel(lines, centre)) {
        int tenths = static_cast<int>(std::lround(l.degrees * 10));
        if (std::fabs(l.length - full) < 0.01f) fullTenths.insert(tenths);
        else if (std::fabs(l.length - full / 2) < 0.01f) halfTenths.insert(tenths);
        else if (std::fabs(l.length - full / 4) < 0.01f) quarterTenths.insert(tenths);
        else ADD_FAILURE() << "ladder line of unexpected length " << l.length;
    }
    std::set<int> wantFull, wantHalf, wantQuarter;
    for (int i = -9; i <= 9; ++i)
        if (i != 0) wantFull.insert(100 * i);
    for (int j = -17; j <= 17; j += 2) wantHalf.insert(50 * j);
    for (int k = -35; k <= 35; k += 2) wantQuarter.insert(25 * k);
    EXPECT_EQ(fullTenths, wantFull);
    EXPECT_EQ(halfTenths, wantHalf);
    EXPECT_EQ(quarterTenths, wantQuarter);
    EXPECT_EQ(lines.size(), wantFull.size() + wantHalf.size() + wantQuarter.size());
    for (const ofPrimitive* line : lines) {
        EXPECT_EQ(line->color, ofColor(255));
        EXPECT_EQ(line->lineWidth, 2);
    }
}

// At pitch 20 and roll 30 the picture moves 20 degrees towards its sky side, so the horizon
// stands 20 degrees of pitch above the centre along the turned vertical and the line 20 degrees
// below the horizon crosses the centre, turned 30 degrees clockwise.
TEST_F(AttitudeIndicatorTest, LadderMovesWithPitchAndRoll) {
    build();
    frame(20, 30);
    float full = 0.505f * r();
    float a = ofDegToRad(30.0f);
    glm::vec2 towardsSky(std::sin(a), -std::cos(a));
    const ofPrimitive& horizon = *drawn(ofPrimitiveKind::Line, -1)[0];
    expectNear((horizon.points[0] + horizon.points[1]) / 2.0f, centre + 20 * pixelsPerDegree * towardsSky);

    std::vector<const ofPrimitive*> atCentre;
    for (const ofPrimitive* line : drawn(ofPrimitiveKind::Line, layerId(0))) {
        glm::vec2 middle = (line->points[0] + line->points[1]) / 2.0f;
        if (glm::length(middle - centre) < 0.05f) atCentre.push_back(line);
        // Every rung lies on the turned vertical through the horizon's middle.
        float along = glm::dot(middle - centre, towardsSky);
        expectNear(middle, centre + along * towardsSky, 0.05f);
        expectSameAngle(angleOf(line->points[1] - line->points[0]), 30);
    }
    ASSERT_EQ(atCentre.size(), 1u);
    EXPECT_NEAR(glm::length(atCentre[0]->points[1] - atCentre[0]->points[0]), full, 0.01f);
}

// Each full line carries its unsigned number on both sides, the same above and below.
TEST_F(AttitudeIndicatorTest, LadderLabelsAreUnsignedOnBothSides) {
    build();
    ASSERT_TRUE(attitude->labelFont.isLoaded());
    frame(0, 0);
    float half = 0.505f * r() / 2;
    for (int degrees : {10, 20, 50, 90}) {
        SCOPED_TRACE(degrees);
        auto labels = rec->texts(std::to_string(degrees));
        ASSERT_EQ(labels.size(), 4u);  // above and below, left and right
        float width = attitude->labelFont.stringWidth(std::to_string(degrees));
        float height = attitude->labelFont.stringHeight(std::to_string(degrees));
        std::multiset<int> baselines;
        for (const ofPrimitive* label : labels) {
            EXPECT_EQ(label->layer, layerId(0));
            EXPECT_EQ(label->fontName, "Nord-Regular.ttf");
            EXPECT_EQ(label->fontSize, 12);
            float x = label->points[0].x - centre.x;
            bool left = x < 0;
            EXPECT_NEAR(x, left ? -half - 1.2f * width : half + 0.2f * width, 0.01f);
            float lineY = label->points[0].y - height / 2;
            baselines.insert(static_cast<int>(std::lround((centre.y - lineY) / pixelsPerDegree)));
        }
        EXPECT_EQ(baselines, (std::multiset<int>{degrees, degrees, -degrees, -degrees}));
    }
    EXPECT_TRUE(rec->texts("-10").empty());
    EXPECT_TRUE(rec->texts("0").empty());
}

// The ladder shows through the arc 150 -> 270 -> 390 degrees of radius 0.908 r, closed by the
// chord 0.454 r below the centre, which keeps it off the slip box.
TEST_F(AttitudeIndicatorTest, LadderMaskIsTheArcPolygonAboveTheChord) {
    build();
    frame(10, 40);
    auto masks = drawn(ofPrimitiveKind::Polygon, layerId(0), true);
    ASSERT_EQ(masks.size(), 1u);
    const ofPrimitive& mask = *masks[0];
    EXPECT_EQ(mask.color, ofColor(255, 0, 0));
    EXPECT_TRUE(mask.filled);
    EXPECT_TRUE(mask.closed);
    EXPECT_FALSE(mask.triangles.empty());
    float radius = 0.908f * r();
    for (glm::vec2 p : mask.points) EXPECT_NEAR(glm::length(p - centre), radius, 0.01f);
    expectSameAngle(angleOf(mask.points.front() - centre), 150);
    expectSameAngle(angleOf(mask.points.back() - centre), 30);
    float top = H, bottom = 0;
    for (glm::vec2 p : mask.points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    EXPECT_NEAR(top, centre.y - radius, 0.2f);  // it passes straight up, not down
    EXPECT_NEAR(bottom, centre.y + radius / 2, 0.01f);
    EXPECT_LT(bottom, centre.y + 0.52f * r());  // the slip box's top edge
    // Every point in between goes in the direction of increasing angle.
    for (size_t i = 1; i < mask.points.size(); ++i) {
        float a = angleOf(mask.points[i - 1] - centre), b = angleOf(mask.points[i] - centre);
        float step = std::fmod(b - a + 360, 360.0f);
        EXPECT_GT(step, 0);
        EXPECT_LT(step, 5);
    }
}

TEST(LadderMaskOutline, RunsFromOneHundredFiftyToThreeNinetyDegrees) {
    auto outline = ladderMaskOutline(100);
    ASSERT_GE(outline.size(), 60u);
    expectNear(outline.front(), {-100 * std::sqrt(3.0f) / 2, 50}, 1e-3f);
    expectNear(outline.back(), {100 * std::sqrt(3.0f) / 2, 50}, 1e-3f);
    EXPECT_TRUE(ladderMaskOutline(INFINITY).empty());
}

// The roll scale's window does not turn: x from -1.1 r to 1.3 r, y from -1.1 r to 0.9 r.
TEST_F(AttitudeIndicatorTest, RollScaleMaskIsAFixedRectangle) {
    build();
    for (float roll : {0.0f, 45.0f, -120.0f}) {
        SCOPED_TRACE(roll);
        frame(5, roll);
        auto masks = drawn(ofPrimitiveKind::Rectangle, layerId(1), true);
        ASSERT_EQ(masks.size(), 1u);
        EXPECT_TRUE(masks[0]->filled);
        EXPECT_EQ(masks[0]->color.r, 255);
        expectNear(masks[0]->points[0], centre + glm::vec2(-1.1f, -1.1f) * r());
        expectNear(masks[0]->points[2], centre + glm::vec2(1.3f, 0.9f) * r());
    }
}

TEST(RollArcFor, LengthensTheArcBeyondSixtyDegrees) {
    struct Case {
        float roll, begin, end;
    };
    for (Case c : {Case{0, 210, 330}, Case{60, 210, 330}, Case{-60, 210, 330}, Case{59.5f, 210, 330},
                   Case{90, 180, 330}, Case{-90, 210, 360}, Case{180, 90, 330}, Case{-180, 210, 450}}) {
        SCOPED_TRACE(c.roll);
        RollArc arc = rollArcFor(c.roll, 210, 330);
        EXPECT_FLOAT_EQ(arc.begin, c.begin);
        EXPECT_FLOAT_EQ(arc.end, c.end);
    }
}

// Drawn, the arc turns with the roll; beyond ±60 degrees its end stays under the fixed index,
// straight above the centre.
TEST_F(AttitudeIndicatorTest, RollArcReachesTheFixedIndex) {
    build();
    struct Case {
        float roll;
        float firstOnScreen, lastOnScreen;  // screen angles of the drawn arc's ends
    };
    for (Case c : {Case{0, 210, 330}, Case{60, 270, 390}, Case{-60, 150, 270}, Case{90, 270, 420},
                   Case{-90, 120, 270}, Case{180, 270, 510}, Case{-180, 30, 270}}) {
        SCOPED_TRACE(c.roll);
        frame(0, c.roll);
        auto strokes = rec->where([&](const ofPrimitive& p) {
            return p.kind == ofPrimitiveKind::Polygon && p.layer == layerId(1) && !p.intoMask && !p.filled;
        });
        ASSERT_EQ(strokes.size(), 1u);
        const ofPrimitive& arc = *strokes[0];
        EXPECT_FALSE(arc.closed);
        EXPECT_EQ(arc.color, ofColor(255));
        EXPECT_EQ(arc.lineWidth, 2);
        for (glm::vec2 p : arc.points) EXPECT_NEAR(glm::length(p - centre), r(), 0.01f);
        expectSameAngle(angleOf(arc.points.front() - centre), c.firstOnScreen);
        expectSameAngle(angleOf(arc.points.back() - centre), c.lastOnScreen);
        // Nothing visible fills the arc.
        for (const ofPrimitive* fill : rec->where([&](const ofPrimitive& p) {
                 return p.kind == ofPrimitiveKind::Polygon && p.layer == layerId(1) && p.filled;
             }))
            EXPECT_EQ(fill->color.a, 0);
    }
}

// Eleven ticks from -60 to +60 degrees of the scale, long at 0, ±30 and ±60; the moving index
// turns with the scale, the fixed one stays on top.
TEST_F(AttitudeIndicatorTest, RollTicksAndIndices) {
    build();
    const float roll = 25;
    frame(0, roll);
    std::map<int, float> lengthByScaleAngle;
    for (const ofPrimitive* tick : drawn(ofPrimitiveKind::Line, layerId(1))) {
        glm::vec2 inner = tick->points[0] - centre, outer = tick->points[1] - centre;
        EXPECT_NEAR(glm::length(inner), r(), 0.01f);
        EXPECT_EQ(tick->lineWidth, 2);
        EXPECT_EQ(tick->color, ofColor(255));
        float scaleAngle = std::fmod(angleOf(inner) - roll - 270 + 720 + 180, 360.0f) - 180;
        lengthByScaleAngle[static_cast<int>(std::lround(scaleAngle))] = glm::length(outer) - glm::length(inner);
    }
    float longTick = 0.175f * r(), shortTick = 0.1f * r();
    std::map<int, float> want{{-60, longTick}, {-45, shortTick}, {-30, longTick}, {-20, shortTick},
                              {-10, shortTick}, {0, shortTick},  {10, shortTick},  {20, shortTick},
                              {30, longTick},   {45, shortTick}, {60, longTick}};
    ASSERT_EQ(lengthByScaleAngle.size(), want.size());
    for (auto [angle, length] : want) EXPECT_NEAR(lengthByScaleAngle[angle], length, 0.01f) << angle;

    auto triangles = drawn(ofPrimitiveKind::Triangle, layerId(1));
    ASSERT_EQ(triangles.size(), 2u);
    const ofPrimitive& moving = *triangles[0];
    const ofPrimitive& fixed = *triangles[1];
    expectSameAngle(angleOf(moving.points[0] - centre), 270 + roll);
    EXPECT_NEAR(glm::length(moving.points[0] - centre), r(), 0.01f);
    EXPECT_NEAR(glm::length(moving.points[1] - centre), glm::length(glm::vec2(0.05f, 1.1f)) * r(), 0.01f);
    expectNear(fixed.points[0], centre + glm::vec2(0, -r()));
    expectNear(fixed.points[1], centre + glm::vec2(-0.05f, -0.9f) * r());
    expectNear(fixed.points[2], centre + glm::vec2(0.05f, -0.9f) * r());
}

// The ring touches the box's ends at ±1 and, beyond, moves past them without limit.
TEST_F(AttitudeIndicatorTest, SlipRingMovesWithLateralAcceleration) {
    build();
    struct Case {
        float lateral;
        float ringEdgeBeyondBoxEnd;  // pixels the ring's outer edge stands past the box's end
    };
    float travel = attitude->ballTravel;
    for (Case c : {Case{1, 0}, Case{-1, 0}, Case{2.5f, 1.5f * travel}, Case{-4, 3 * travel}, Case{0.5f, -0.5f * travel}}) {
        SCOPED_TRACE(c.lateral);
        frame(0, 0, c.lateral);
        auto boxes = drawn(ofPrimitiveKind::RoundedRectangle, -1);
        ASSERT_EQ(boxes.size(), 2u);
        auto rings = drawn(ofPrimitiveKind::Circle, -1);
        ASSERT_EQ(rings.size(), 1u);
        const ofPrimitive& ring = *rings[0];
        EXPECT_FALSE(ring.filled);
        EXPECT_FLOAT_EQ(ring.radius, attitude->ballRadius);
        float boxLeft = W, boxRight = 0, boxTop = H, boxBottom = 0;
        for (glm::vec2 p : boxes[0]->points) {
            boxLeft = std::min(boxLeft, p.x);
            boxRight = std::max(boxRight, p.x);
            boxTop = std::min(boxTop, p.y);
            boxBottom = std::max(boxBottom, p.y);
        }
        EXPECT_NEAR(ring.center.y, (boxTop + boxBottom) / 2, 0.01f);
        float edgePast = c.lateral > 0 ? ring.center.x + ring.radius - boxRight : boxLeft - (ring.center.x - ring.radius);
        EXPECT_NEAR(edgePast, c.ringEdgeBeyondBoxEnd, 0.01f);
    }
}

TEST_F(AttitudeIndicatorTest, SlipBoxIsShadedAndOutlinedBelowTheCentre) {
    build();
    frame(0, 0);
    auto boxes = drawn(ofPrimitiveKind::RoundedRectangle, -1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0]->filled);
    EXPECT_EQ(boxes[0]->color, ofColor(0, 0, 0, 40));
    EXPECT_FALSE(boxes[1]->filled);
    EXPECT_EQ(boxes[1]->color, ofColor(255));
    EXPECT_EQ(boxes[0]->radius, 10);
    float top = H;
    for (glm::vec2 p : boxes[0]->points) top = std::min(top, p.y);
    EXPECT_NEAR(top, centre.y + 0.52f * r(), 0.01f);
}

struct Extents {
    float ladderLine, rollArcRadius, wingTip, slipBoxWidth, slipBoxTop;
};

Extents measure(const ofRecordingRenderer& rec, int ladderLayer, int rollLayer, glm::vec2 centre) {
    Extents e{};
    for (const ofPrimitive& p : rec.primitives()) {
        if (p.kind == ofPrimitiveKind::Line && p.layer == ladderLayer && !p.intoMask)
            e.ladderLine = std::max(e.ladderLine, glm::length(p.points[1] - p.points[0]));
        if (p.kind == ofPrimitiveKind::Polygon && p.layer == rollLayer && !p.filled)
            e.rollArcRadius = glm::length(p.points[0] - centre);
        if (p.kind == ofPrimitiveKind::Line && p.layer == -1 && p.lineWidth == 5)
            e.wingTip = std::max(e.wingTip, std::fabs(p.points[0].x - centre.x));
        if (p.kind == ofPrimitiveKind::RoundedRectangle && p.filled && p.layer == -1) {
            float left = W, right = 0, top = H;
            for (glm::vec2 q : p.points) {
                left = std::min(left, q.x);
                right = std::max(right, q.x);
                top = std::min(top, q.y);
            }
            e.slipBoxWidth = right - left;
            e.slipBoxTop = top - centre.y;
        }
    }
    return e;
}

// A larger radius ratio grows the ladder, the roll scale and the reference; the slip box keeps
// its construction size and moves down to 0.52 of the new radius.
TEST_F(AttitudeIndicatorTest, LargerRadiusGrowsAllButTheSlipBox) {
    build(sectionWithRadius("0.4"));
    frame(0, 0);
    Extents e = measure(*rec, layerId(0), layerId(1), centre);
    float r = 0.4f * H, r0 = 0.25f * H;
    EXPECT_NEAR(e.ladderLine, 0.505f * r, 0.01f);
    EXPECT_NEAR(e.rollArcRadius, r, 0.01f);
    EXPECT_NEAR(e.wingTip, 0.95f * r, 0.01f);
    EXPECT_NEAR(e.slipBoxWidth, 0.7f * r0, 0.01f);
    EXPECT_NEAR(e.slipBoxTop, 0.52f * r, 0.01f);
    // Fonts keep the size they were loaded at in set-up.
    EXPECT_EQ(attitude->labelFont.getSize(), attitude->labelFont.isLoaded() ? 12 : 0);
}

// The chevron's apex sits at the centre; yellow, edged in black, with bars from 0.5 r to 0.95 r.
TEST_F(AttitudeIndicatorTest, AircraftReferenceIsAYellowChevronWithWingBars) {
    build();
    frame(15, -40);
    auto triangles = drawn(ofPrimitiveKind::Triangle, -1);
    ASSERT_EQ(triangles.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        bool edge = i >= 2;
        EXPECT_EQ(triangles[i]->filled, !edge);
        EXPECT_EQ(triangles[i]->color, edge ? ofColor(0) : ofColor(255, 255, 0));
        expectNear(triangles[i]->points[0], centre);
    }
    expectNear(triangles[0]->points[1], centre + glm::vec2(0.5f, 0.15f) * r());
    expectNear(triangles[1]->points[1], centre + glm::vec2(-0.5f, 0.15f) * r());
    auto bars = rec->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::Line && p.layer == -1 && p.lineWidth == 5;
    });
    ASSERT_EQ(bars.size(), 2u);
    for (const ofPrimitive* bar : bars) {
        EXPECT_EQ(bar->color, ofColor(255, 255, 0));
        EXPECT_NEAR(bar->points[0].y, centre.y, 1e-3f);
        EXPECT_NEAR(std::fabs(bar->points[0].x - centre.x), 0.95f * r(), 0.01f);
        EXPECT_NEAR(std::fabs(bar->points[1].x - centre.x), 0.5f * r(), 0.01f);
    }
    // The reference is the last thing drawn, over the ladder and the scale.
    EXPECT_EQ(&rec->primitives().back(), bars.back());
}

// A missing key gives a ratio of 0: the instrument moves to the corner and the parts sized by
// the radius vanish, while sky, ground and slip box keep their construction sizes.
TEST_F(AttitudeIndicatorTest, MissingKeysGiveRatiosOfZero) {
    for (const std::string& text : {std::string("[ATTITUDE INDICATOR]\r\nCENTER_X=0.5"), std::string()}) {
        SCOPED_TRACE(text);
        build(text);
        EXPECT_EQ(attitude->centerYRatio, 0);
        EXPECT_EQ(attitude->radiusRatio, 0);
        frame(0, 0);
        EXPECT_EQ(attitude->radius, 0);
        EXPECT_EQ(attitude->centerY, 0);
        Extents e = measure(*rec, layerId(0), layerId(1), {attitude->centerX, 0});
        EXPECT_EQ(e.ladderLine, 0);
        EXPECT_EQ(e.wingTip, 0);
        EXPECT_NEAR(e.slipBoxWidth, 0.7f * 0.25f * H, 0.01f);
        const ofPrimitive& sky = *drawn(ofPrimitiveKind::Rectangle, -1)[0];
        EXPECT_NEAR(sky.points[2].x - sky.points[0].x, 4 * W, 0.1f);
    }
}

// A ratio too large for the window (read as the largest float) still draws a frame: the parts
// sized by the radius run off to infinity, and nothing faults on the way.
TEST_F(AttitudeIndicatorTest, AbsurdRadiusStillDrawsAFrame) {
    build(sectionWithRadius("1e999"));
    testing::internal::CaptureStderr();
    frame(10, 20);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rec->ofKind(ofPrimitiveKind::Composite).size(), 2u);
    EXPECT_EQ(ofGetCurrentMatrix(), glm::mat4(1.0f));
}

// Each clipped part goes through its window-sized layer: cleared, drawn, masked, composited at
// the origin.
TEST_F(AttitudeIndicatorTest, ClippedPartsGoThroughTwoWindowSizedLayers) {
    build();
    ASSERT_EQ(rec->layers().size(), 2u);
    for (const auto& layer : rec->layers()) {
        EXPECT_EQ(layer.width, W);
        EXPECT_EQ(layer.height, H);
    }
    frame(0, 0);
    auto composites = rec->ofKind(ofPrimitiveKind::Composite);
    ASSERT_EQ(composites.size(), 2u);
    for (int which : {0, 1}) {
        EXPECT_EQ(composites[which]->layer, layerId(which));
        expectNear(composites[which]->points[0], {0, 0});
        expectNear(composites[which]->points[2], {W, H});
        auto clears = rec->where([&](const ofPrimitive& p) {
            return p.kind == ofPrimitiveKind::Clear && p.layer == layerId(which);
        });
        ASSERT_EQ(clears.size(), 2u);
        for (const ofPrimitive* clear : clears) EXPECT_EQ(clear->color, ofColor(0, 0, 0, 0));
    }
}

TEST_F(AttitudeIndicatorTest, DrawLeavesTransformAndFillAsFound) {
    build();
    frame(30, 70, 2);
    EXPECT_EQ(ofGetCurrentMatrix(), glm::mat4(1.0f));
    EXPECT_TRUE(ofGetStyle().filled);
}

}  // namespace
