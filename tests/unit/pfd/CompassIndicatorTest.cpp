#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CompassIndicator.h"
#include "FlightData.h"
#include "ScratchData.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

const char* const defaultNav =
    "[NAV]\r\ncenter_x = 0.5\r\ncenter_y = 0.8\r\ncompass_radius = 0.19";

const float degToRad = 3.14159265f / 180.0f;

glm::vec2 boxCentre(const ofPrimitive& text) {
    return (text.points[1] + text.points[2] + text.points[3] + text.points[4]) / 4.0f;
}

// Direction of a text's baseline on the screen (from its box's top-left to top-right corner).
glm::vec2 baselineDirection(const ofPrimitive& text) {
    glm::vec2 d = text.points[2] - text.points[1];
    return d / std::hypot(d.x, d.y);
}

// A unit vector at a compass angle on the screen: 0 up, growing clockwise (y down).
glm::vec2 compassDirection(float degrees) {
    return {std::sin(degrees * degToRad), -std::cos(degrees * degToRad)};
}

// A point turned clockwise on the screen by the given degrees about the origin.
glm::vec2 turned(glm::vec2 p, float degrees) {
    const float c = std::cos(degrees * degToRad), s = std::sin(degrees * degToRad);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

class CompassIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override { recorder = ofSetupHeadless(1920, 1080); }

    // The page's sequence: construct, load the settings, set up, update, draw.
    void drawAt(float heading, const std::string& settingsText = defaultNav) {
        if (!settingsText.empty()) scratch.write("settings.ini", settingsText);
        compass = std::make_unique<CompassIndicator>();
        compass->loadSettings();
        compass->setup();
        redrawAt(heading);
    }
    void redrawAt(float heading) {
        data.magneticHeading.value = heading;
        compass->update(data);
        recorder->clear();
        compass->draw();
    }

    const ofPrimitive& onlyText(const std::string& text) {
        auto found = recorder->texts(text);
        EXPECT_FALSE(found.empty()) << "no text " << text;
        static ofPrimitive none;
        return found.empty() ? none : *found.front();
    }
    // The heading read-out is the last text drawn.
    std::string headingText() const {
        auto texts = recorder->ofKind(ofPrimitiveKind::Text);
        return texts.empty() ? std::string("<none>") : texts.back()->text;
    }
    const ofPrimitive* disc() const {
        auto circles = recorder->ofKind(ofPrimitiveKind::Circle);
        return circles.empty() ? nullptr : circles.front();
    }
    const ofPrimitive* aircraftSymbol() const {
        auto found = recorder->where([](const ofPrimitive& p) {
            return p.kind == ofPrimitiveKind::Polygon && p.filled && p.points.size() == 17;
        });
        return found.empty() ? nullptr : found.front();
    }

    ScratchData scratch;
    std::shared_ptr<ofRecordingRenderer> recorder;
    std::unique_ptr<CompassIndicator> compass;
    FlightData data;
    const glm::vec2 centre{960, 864};  // default settings on 1920 x 1080
    const float radius = 0.19f * 1080;
};

// Every label hangs centred on its point, d = 0.874 r - 1 - th/2 from the centre along its
// screen angle (rose angle minus heading); letters stay upright, numbers turn with the rose.
TEST_F(CompassIndicatorTest, LettersStayUprightWhileNumbersTurnWithTheRose) {
    struct Label {
        const char* text;
        int roseAngle;
    };
    const std::vector<Label> labels = {{"N", 0},    {"E", 90},   {"S", 180},  {"W", 270},  {"3", 30},  {"6", 60},
                                       {"12", 120}, {"15", 150}, {"21", 210}, {"24", 240}, {"30", 300}, {"33", 330}};
    for (float heading : {0.0f, 37.5f, 90.0f, 180.0f, 271.0f}) {
        SCOPED_TRACE("heading " + std::to_string(heading));
        drawAt(heading);
        for (const Label& label : labels) {
            SCOPED_TRACE(label.text);
            const ofPrimitive& text = onlyText(label.text);
            if (text.points.size() < 5) continue;
            const bool letter = std::isalpha(static_cast<unsigned char>(label.text[0]));
            const float screenAngle = label.roseAngle - heading;
            const glm::vec2 along = letter ? glm::vec2(1, 0) : compassDirection(screenAngle + 90);
            const glm::vec2 dir = baselineDirection(text);
            EXPECT_NEAR(dir.x, along.x, 1e-3f);
            EXPECT_NEAR(dir.y, along.y, 1e-3f);

            const glm::vec2 side = text.points[4] - text.points[1];
            const glm::vec2 top = text.points[2] - text.points[1];
            const float th = std::hypot(side.x, side.y);
            const float tw = std::hypot(top.x, top.y);
            // The baseline start, exactly: letters hang upright from their turned point,
            // numbers are laid out in the rose's frame and turned with it.
            const glm::vec2 start =
                letter ? centre + turned({0, -0.874f * radius + 1 + th / 2}, screenAngle) + glm::vec2(-tw / 2, th / 2)
                       : centre + turned({-tw / 2, -0.874f * radius + 1 + th}, screenAngle);
            EXPECT_NEAR(text.points[0].x, start.x, 0.05f);
            EXPECT_NEAR(text.points[0].y, start.y, 0.05f);
            // Which puts the ink's middle on the label's point, up to side bearings.
            const float d = 0.874f * radius - 1 - th / 2;
            const glm::vec2 point = centre + d * compassDirection(screenAngle);
            const glm::vec2 got = boxCentre(text);
            EXPECT_NEAR(got.x, point.x, 3.0f);
            EXPECT_NEAR(got.y, point.y, 3.0f);
            EXPECT_EQ(text.fontName, "Orbitron-Regular.ttf");
            EXPECT_EQ(text.fontSize, letter ? 20 : 14);
        }
    }
}

TEST_F(CompassIndicatorTest, HeadingZeroPutsNorthAtTopAndNinetyPutsEastThereWithNorthLeft) {
    drawAt(0);
    glm::vec2 north = boxCentre(onlyText("N"));
    EXPECT_NEAR(north.x, centre.x, 2.0f);
    EXPECT_LT(north.y, centre.y - 100);

    redrawAt(90);
    glm::vec2 east = boxCentre(onlyText("E"));
    north = boxCentre(onlyText("N"));
    EXPECT_NEAR(east.x, centre.x, 2.0f);
    EXPECT_LT(east.y, centre.y - 100);
    EXPECT_LT(north.x, centre.x - 100);
    EXPECT_NEAR(north.y, centre.y, 2.0f);
}

// The read-out is the heading truncated toward zero, the rose stands at the clamped heading.
TEST_F(CompassIndicatorTest, HeadingReadOutAndRoseAtRangeEnds) {
    struct Case {
        float heading;
        const char* shown;
        float roseAt;
    };
    const std::vector<Case> cases = {
        {0, "0", 0},         {360, "360", 0},     {359.9f, "359", 359.9f}, {0.9f, "0", 0.9f},
        {-15, "0", 0},       {400, "360", 0},     {1e9f, "360", 0},        {123.7f, "123", 123.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("heading " + std::to_string(c.heading));
        drawAt(c.heading);
        EXPECT_EQ(headingText(), c.shown);
        const glm::vec2 north = boxCentre(onlyText("N"));
        const glm::vec2 up = compassDirection(-c.roseAt);
        const glm::vec2 fromCentre = north - centre;
        // N lies on the ray of minus the heading: the cross product with it vanishes.
        EXPECT_NEAR(fromCentre.x * up.y - fromCentre.y * up.x, 0.0f, 2.0f);
        EXPECT_GT(fromCentre.x * up.x + fromCentre.y * up.y, 100.0f);
    }
}

// 36 ten-degree ticks from just inside the edge to 0.874 r, 36 five-degree ticks to
// 0.932 r, west and east bars outside the disc, 19-pixel diagonal bars: all turned by minus
// the heading. Lines are described by their screen angle and their two distances.
TEST_F(CompassIndicatorTest, RoseTicksAndBarsTurnWithTheHeading) {
    const float heading = 30;
    drawAt(heading);
    struct Polar {
        float angle, inner, outer, width;
    };
    auto polar = [&](const ofPrimitive& line) {
        glm::vec2 a = line.points[0] - centre, b = line.points[1] - centre;
        float da = std::hypot(a.x, a.y), db = std::hypot(b.x, b.y);
        glm::vec2 far = da > db ? a : b;
        float angle = std::atan2(far.x, -far.y) / degToRad;
        return Polar{std::fmod(angle + 720.0f, 360.0f), std::min(da, db), std::max(da, db), line.lineWidth};
    };
    std::vector<Polar> expected;
    for (int j = 0; j < 36; ++j) expected.push_back({10.0f * j, 0.874f * radius, radius - 1, 2});
    for (int k = 0; k < 36; ++k) expected.push_back({10.0f * k + 5, 0.932f * radius, radius - 1, 2});
    for (float a : {90.0f, 270.0f}) expected.push_back({a, radius + 1, 1.126f * radius, 3});
    for (float a : {45.0f, 135.0f, 225.0f, 315.0f}) expected.push_back({a, radius + 1, radius + 20, 2});

    auto lines = recorder->ofKind(ofPrimitiveKind::Line);
    ASSERT_EQ(lines.size(), expected.size());
    for (const Polar& e : expected) {
        const float screen = std::fmod(e.angle - heading + 360.0f, 360.0f);
        bool found = false;
        for (const ofPrimitive* line : lines) {
            Polar p = polar(*line);
            float diff = std::fabs(std::remainder(p.angle - screen, 360.0f));
            if (diff < 0.01f && std::fabs(p.inner - e.inner) < 0.01f && std::fabs(p.outer - e.outer) < 0.01f &&
                p.width == e.width && line->color == ofColor::white)
                found = true;
        }
        EXPECT_TRUE(found) << "rose angle " << e.angle << " from " << e.inner << " to " << e.outer;
    }
    const ofPrimitive* rose = disc();
    ASSERT_NE(rose, nullptr);
    EXPECT_EQ(rose->color, ofColor(112, 128, 144, 80));
    EXPECT_TRUE(rose->filled);
    EXPECT_NEAR(rose->radius, radius, 1e-3f);
}

// The index and the read-out box stay put whatever the heading; the text sits centred in it.
TEST_F(CompassIndicatorTest, IndexAndHeadingBoxAreFixedOnTheScreen) {
    for (float heading : {0.0f, 147.0f}) {
        drawAt(heading);
        auto triangles = recorder->ofKind(ofPrimitiveKind::Triangle);
        ASSERT_EQ(triangles.size(), 1u);
        EXPECT_NEAR(triangles[0]->points[0].x, centre.x, 1e-3f);
        EXPECT_NEAR(triangles[0]->points[0].y, centre.y - 0.912f * radius, 1e-3f);
        EXPECT_NEAR(triangles[0]->points[1].x, centre.x - 0.068f * radius, 1e-3f);
        EXPECT_NEAR(triangles[0]->points[2].y, centre.y - 1.068f * radius, 1e-3f);

        auto boxes = recorder->ofKind(ofPrimitiveKind::Rectangle);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(boxes[0]->filled);
        EXPECT_EQ(boxes[0]->color, ofColor(0, 0, 0));
        EXPECT_FALSE(boxes[1]->filled);
        EXPECT_EQ(boxes[1]->color, ofColor::white);
        EXPECT_EQ(boxes[1]->lineWidth, 2);
        for (const ofPrimitive* box : boxes) {
            EXPECT_NEAR(box->points[0].x, centre.x - 0.3f * radius, 1e-3f);
            EXPECT_NEAR(box->points[0].y, centre.y - 1.3f * radius, 1e-3f);
            EXPECT_NEAR(box->points[2].x, centre.x + 0.3f * radius, 1e-3f);
            EXPECT_NEAR(box->points[2].y, centre.y - 1.07f * radius, 1e-3f);
        }
        const ofPrimitive& readOut = *recorder->ofKind(ofPrimitiveKind::Text).back();
        const glm::vec2 middle = boxCentre(readOut);
        EXPECT_NEAR(middle.x, centre.x, 2.0f);
        EXPECT_NEAR(middle.y, centre.y - 1.185f * radius, 2.0f);
        EXPECT_TRUE(ofGetStyle().filled);
    }
}

// The symbol is built at s = 0.05 H at set-up and scaled by 1.2 k across and 1.7 k along,
// k = radius / radius at construction, about a point 10 pixels below the centre.
TEST_F(CompassIndicatorTest, AircraftSymbolScaleAndOrigin) {
    struct Case {
        const char* nav;
        int height;  // window height at update
        float ratioY, radiusRatio;
    };
    const std::vector<Case> cases = {
        {"[NAV]\ncenter_x = 0.5\ncenter_y = 0.8\ncompass_radius = 0.19", 1080, 0.8f, 0.19f},
        {"[NAV]\ncenter_x = 0.5\ncenter_y = 0.5\ncompass_radius = 0.05", 1080, 0.5f, 0.05f},
        {"[NAV]\ncenter_x = 0.5\ncenter_y = 0.8\ncompass_radius = 0.19", 540, 0.8f, 0.19f},
    };
    const float s = 0.05f * 1080;  // at set-up
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nav);
        recorder = ofSetupHeadless(1920, 1080);
        drawAt(0, c.nav);
        ofSetWindowShape(1920, c.height);
        redrawAt(0);
        const ofPrimitive* symbol = aircraftSymbol();
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->color, ofColor::white);
        const float k = c.radiusRatio * c.height / (0.185f * 1080);
        const glm::vec2 origin(0.5f * 1920, c.ratioY * c.height + 10);
        const glm::vec4 o = symbol->matrix * glm::vec4(0, 0, 0, 1);
        EXPECT_NEAR(o.x, origin.x, 1e-3f);
        EXPECT_NEAR(o.y, origin.y, 1e-3f);
        EXPECT_NEAR(symbol->matrix[0][0], 1.2f * k, 1e-5f);
        EXPECT_NEAR(symbol->matrix[1][1], 1.7f * k, 1e-5f);

        const std::vector<glm::vec2> half = {{0, -s / 2},
                                             {s / 10, -2 * s / 5},
                                             {s / 10, -3 * s / 10 + 1},
                                             {s / 2, -s / 5 + 1},
                                             {s / 2, -2 * s / 15 + 1},
                                             {s / 10, -2 * s / 15 + 1},
                                             {s / 10, 1},
                                             {7 * s / 30, s / 15 + 1},
                                             {7 * s / 30, 2 * s / 15 + 1}};
        std::vector<glm::vec2> path(half);
        for (int i = 8; i >= 1; --i) path.push_back({-half[i].x, half[i].y});
        ASSERT_EQ(symbol->points.size(), path.size());
        for (size_t i = 0; i < path.size(); ++i) {
            EXPECT_NEAR(symbol->points[i].x, origin.x + 1.2f * k * path[i].x, 1e-2f) << "point " << i;
            EXPECT_NEAR(symbol->points[i].y, origin.y + 1.7f * k * path[i].y, 1e-2f) << "point " << i;
        }
    }
}

// A missing file or missing keys give ratios of 0, not the constructor's defaults: the rose
// shrinks into the window's top-left corner and only the 19-pixel diagonal bars keep a length.
TEST_F(CompassIndicatorTest, MissingKeysGiveRatiosOfZero) {
    for (const char* file : {"", "[NAV]\r\nsomething_else = 1", "[GENERAL]\r\ncompass_radius = 0.3"}) {
        SCOPED_TRACE(file);
        std::remove(scratch.path("settings.ini").c_str());
        drawAt(200, file);
        const ofPrimitive* rose = disc();
        ASSERT_NE(rose, nullptr);
        EXPECT_NEAR(rose->center.x, 0, 1e-4f);
        EXPECT_NEAR(rose->center.y, 0, 1e-4f);
        EXPECT_NEAR(rose->radius, 0, 1e-4f);
        int longLines = 0;
        for (const ofPrimitive* line : recorder->ofKind(ofPrimitiveKind::Line)) {
            glm::vec2 d = line->points[1] - line->points[0];
            if (std::hypot(d.x, d.y) > 1.5f) {
                ++longLines;
                EXPECT_NEAR(std::hypot(d.x, d.y), 19, 1e-3f);
            }
        }
        EXPECT_EQ(longLines, 4);
    }
}

// Before the first update the constructor's layout shows; an update without settings uses
// the constructor's ratios, which do not give that layout.
TEST_F(CompassIndicatorTest, ConstructorLayoutDiffersFromItsRatios) {
    compass = std::make_unique<CompassIndicator>();
    compass->setup();
    compass->draw();
    const ofPrimitive* rose = disc();
    ASSERT_NE(rose, nullptr);
    EXPECT_NEAR(rose->center.x, 960, 1e-3f);
    EXPECT_NEAR(rose->center.y, 864, 1e-3f);
    EXPECT_NEAR(rose->radius, 0.185f * 1080, 1e-3f);

    redrawAt(0);
    rose = disc();
    ASSERT_NE(rose, nullptr);
    EXPECT_NEAR(rose->center.y, 0.785f * 1080, 1e-3f);
    EXPECT_NEAR(rose->radius, 0.198f * 1080, 1e-3f);
}

}  // namespace
