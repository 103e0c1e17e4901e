// The attitude indicator in a real window: sky above and ground below the horizon as the
// attitude turns and shifts them, the pitch ladder shown only inside its disc and never over
// the slip box, the roll scale cut at its fixed window.
//
// With KAVEL_SCREENSHOTS set to a folder, the whole PFD page is also saved there as PNG at
// level, at pitch +20 with roll +30, at roll -90 and at pitch +90.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "AttitudeIndicator.h"
#include "FlightData.h"
#include "PfdScene.h"
#include "RenderHarness.h"
#include "ofMain.h"

namespace {

const ofColor sky(0, 0, 255), ground(165, 42, 42);

// Default layout at 1920 × 1080: centre (960, 359.64), roll scale radius 270.
const glm::vec2 centre(960, 0.333f * 1080);
const float r = 0.25f * 1080;
const float pixelsPerDegree = 1080.0f / 99;

const std::string attitudeSettings =
    "[ATTITUDE INDICATOR]\r\ncenter_x = 0.5\r\ncenter_y = 0.333\r\nroll_indicator_radius = 0.25";

// A point of the picture (x along the horizon, y down, 0 on the horizon) in window pixels: the
// picture moves pitch × H / 99 towards its sky side and turns clockwise by the roll.
glm::vec2 onPicture(float x, float y, float pitch, float roll) {
    float a = ofDegToRad(roll);
    float yy = y - pitch * pixelsPerDegree;
    return centre + glm::vec2(x * std::cos(a) - yy * std::sin(a), x * std::sin(a) + yy * std::cos(a));
}

// A point at a radius and a screen angle (degrees from +x, clockwise) about the centre.
glm::vec2 polar(float radius, float degrees) {
    float a = ofDegToRad(degrees);
    return centre + radius * glm::vec2(std::cos(a), std::sin(a));
}

::testing::AssertionResult colourAt(const ofPixels& frame, glm::vec2 p, const ofColor& want) {
    return pixelNear(frame, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), want);
}

// Some pixel within `reach` pixels of p is nearly white: a 2-pixel line passes there.
bool whiteNear(const ofPixels& frame, glm::vec2 p, int reach = 2) {
    int cx = static_cast<int>(std::lround(p.x)), cy = static_cast<int>(std::lround(p.y));
    for (int y = cy - reach; y <= cy + reach; ++y)
        for (int x = cx - reach; x <= cx + reach; ++x) {
            ofColor c = frame.getColor(x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200) return true;
        }
    return false;
}

class AttitudeRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_RENDER_READY();
        harness.data().write("settings.ini", attitudeSettings);
        attitude = std::make_unique<AttitudeIndicator>();
        attitude->loadSettings();
        attitude->setup();
    }
    ofPixels frame(float pitch, float roll, float lateral = 0) {
        data.pitch.value = pitch;
        data.roll.value = roll;
        data.bodyAccelerationY.value = lateral;
        attitude->update(data);
        return harness.drawFrame([this] { attitude->draw(); });
    }

    RenderHarness& harness = RenderHarness::get();
    std::unique_ptr<AttitudeIndicator> attitude;
    FlightData data;
};

// Points 150 pixels to either side of the horizon, well clear of the ladder, the roll scale,
// the slip box and the reference, along a line 400 pixels off the centre.
TEST_F(AttitudeRender, SkyAboveAndGroundBelowTheHorizon) {
    struct Case {
        float pitch, roll;
    };
    for (Case c : {Case{0, 0}, Case{20, 30}, Case{-30, 0}, Case{0, -90}, Case{10, 150}, Case{-45, -60}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " roll " << c.roll);
        ofPixels pixels = frame(c.pitch, c.roll);
        for (float along : {-400.0f, 400.0f}) {
            glm::vec2 above = onPicture(along, -150, c.pitch, c.roll);
            glm::vec2 below = onPicture(along, 150, c.pitch, c.roll);
            glm::vec2 on = onPicture(along, 0, c.pitch, c.roll);
            if (above.x > 0 && above.x < 1920 && above.y > 0 && above.y < 1080) {
                EXPECT_TRUE(colourAt(pixels, above, sky)) << above.x << ", " << above.y;
            }
            if (below.x > 0 && below.x < 1920 && below.y > 0 && below.y < 1080) {
                EXPECT_TRUE(colourAt(pixels, below, ground)) << below.x << ", " << below.y;
            }
            if (on.x > 2 && on.x < 1918 && on.y > 2 && on.y < 1078) {
                EXPECT_TRUE(whiteNear(pixels, on)) << on.x << ", " << on.y;
            }
        }
    }
}

// At pitch +90 the horizon stands far above the window, and the ground fills it to the corners.
TEST_F(AttitudeRender, PitchNinetyFillsTheWindowWithGround) {
    ofPixels pixels = frame(90, 0);
    for (glm::vec2 p : {glm::vec2(3, 3), glm::vec2(1916, 3), glm::vec2(3, 1076), glm::vec2(1916, 1076)})
        EXPECT_TRUE(colourAt(pixels, p, ground)) << p.x << ", " << p.y;
}

// The 20-degree line, moved to 240 pixels above the centre, shows where the disc of radius
// 0.908 r (245 pixels) covers it and nowhere beyond; the 30-degree line, outside the disc,
// not at all.
TEST_F(AttitudeRender, LadderIsCutOffOutsideItsDisc) {
    float pitch = 240 / pixelsPerDegree - 20;  // lifts the +20 line to 240 pixels above the centre
    ofPixels pixels = frame(pitch, 0);
    float y = centre.y - 240;
    float discHalfWidth = std::sqrt(0.908f * r * 0.908f * r - 240 * 240);  // about 50 pixels
    float halfLine = 0.505f * r / 2;                                       // about 68 pixels
    ASSERT_LT(discHalfWidth + 8, halfLine);
    EXPECT_TRUE(whiteNear(pixels, {centre.x + discHalfWidth - 10, y}));
    EXPECT_TRUE(whiteNear(pixels, {centre.x - discHalfWidth + 10, y}));
    EXPECT_FALSE(whiteNear(pixels, {centre.x + discHalfWidth + 8, y}));
    EXPECT_FALSE(whiteNear(pixels, {centre.x - discHalfWidth - 8, y}));
    EXPECT_TRUE(colourAt(pixels, {centre.x + discHalfWidth + 8, y}, sky));
    glm::vec2 thirty = onPicture(0, -30 * pixelsPerDegree, pitch, 0);  // 305 pixels above the centre
    EXPECT_FALSE(whiteNear(pixels, thirty));
    EXPECT_TRUE(colourAt(pixels, thirty, sky));
}

// The half line of -15 degrees falls inside the slip box at level flight; the box shows its
// shaded ground there, not the ladder. The line of -10 degrees, above the chord, shows.
TEST_F(AttitudeRender, LadderNeverCoversTheSlipBox) {
    ofPixels pixels = frame(0, 0);
    float minus15 = centre.y + 15 * pixelsPerDegree;  // inside the box: 0.52 r to 0.67 r below
    ASSERT_GT(minus15, centre.y + 0.52f * r + 4);
    ASSERT_LT(minus15, centre.y + 0.67f * r - 4);
    // Between the ring and the box's tick lines, inside the half line's span.
    glm::vec2 probe(centre.x + 28, minus15);
    EXPECT_FALSE(whiteNear(pixels, probe, 1));
    EXPECT_TRUE(pixelNear(pixels, static_cast<int>(probe.x), static_cast<int>(probe.y),
                          ofColor(165 * 215 / 255, 42 * 215 / 255, 42 * 215 / 255)));
    EXPECT_TRUE(whiteNear(pixels, {centre.x + 40, centre.y + 10 * pixelsPerDegree}));
}

// The scale's window reaches 1.1 r to the left and above the centre and 0.9 r below it; the
// long ticks reach out to 1.175 r, so the part beyond the window's edge is cut.
TEST_F(AttitudeRender, RollScaleIsCutAtItsWindow) {
    struct Case {
        float roll;
        float screenAngle;  // where a long tick stands on the screen at this roll
        float insideRadius, outsideRadius;
    };
    // roll 30: the -30 tick stands at the top; roll -60: the -30 tick (scale's left) points
    // straight left; roll 90: the +60 tick points down to the right at 60 degrees, crossing
    // 0.9 r below the centre at a radius of 1.04 r.
    for (Case c : {Case{30, 270, 1.05f, 1.15f}, Case{-60, 180, 1.05f, 1.15f}, Case{90, 60, 1.0f, 1.13f}}) {
        SCOPED_TRACE(c.roll);
        ofPixels pixels = frame(0, c.roll);
        EXPECT_TRUE(whiteNear(pixels, polar(c.insideRadius * r, c.screenAngle)));
        EXPECT_FALSE(whiteNear(pixels, polar(c.outsideRadius * r, c.screenAngle)));
    }
}

// The whole PFD page, for looking at: level, pitch +20 with roll +30, roll -90 and pitch +90.
TEST(PfdPageRender, ScreenshotsAtSeveralAttitudes) {
    ASSERT_RENDER_READY();
    RenderHarness& harness = RenderHarness::get();
    harness.data().write("settings.ini",
                         attitudeSettings +
                             "\r\n[NAV]\r\ncenter_x = 0.5\r\ncenter_y = 0.8\r\ncompass_radius = 0.19\r\n"
                             "[AIRSPEED INDICATOR]\r\nmeasurement_system = 1\r\ncenter_x = 0.25\r\n"
                             "center_y = 0.333\r\nwidth = 0.085\r\nheight = 0.5\r\n"
                             "[ALTITUDE INDICATOR]\r\nmeasurement_system = 1\r\ncenter_x = 0.75\r\n"
                             "center_y = 0.333\r\nwidth = 0.08\r\nheight = 0.5\r\n"
                             "[MAP]\r\ncenter_x = 0.25\r\ncenter_y = 0.8");
    auto page = std::make_unique<PfdScene>();
    page->setup();
    struct Shot {
        const char* name;
        float pitch, roll, lateral;
    };
    for (Shot s : {Shot{"pfd-level", 0, 0, 0}, Shot{"pfd-pitch20-roll30", 20, 30, 0.5f},
                   Shot{"pfd-roll-90", 0, -90, -1}, Shot{"pfd-pitch90", 90, 0, 0}}) {
        SCOPED_TRACE(s.name);
        FlightData data;
        data.pitch.value = s.pitch;
        data.roll.value = s.roll;
        data.bodyAccelerationY.value = s.lateral;
        data.indicatedAirspeed.value = 110;
        data.indicatedAltitude.value = 1500;
        data.magneticHeading.value = 45;
        page->update(data);
        ofPixels pixels = harness.drawFrame([&] { page->draw(); });
        saveScreenshot(pixels, s.name);
        // The aircraft reference's wing bars stand yellow at the centre's height in every shot.
        EXPECT_TRUE(colourAt(pixels, centre + glm::vec2(0.7f * r, 0), ofColor(255, 255, 0)));
        EXPECT_TRUE(colourAt(pixels, centre - glm::vec2(0.7f * r, 0), ofColor(255, 255, 0)));
    }
}

}  // namespace

int main(int argc, char** argv) { return runRenderTests(argc, argv); }
