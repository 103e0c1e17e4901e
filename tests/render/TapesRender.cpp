// The airspeed and altitude tapes in a real window: each scale shows only inside its tape
// rectangle, whatever lies beyond it in the layer; the trend bars are clipped alike.
//
// With KAVEL_SCREENSHOTS set to a folder, the frames drawn here are also saved there as PNG,
// and so is the whole PFD page in metric and in imperial units.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "AirspeedIndicator.h"
#include "AltitudeIndicator.h"
#include "FlightData.h"
#include "PfdScene.h"
#include "RenderHarness.h"
#include "ofMain.h"

namespace {

std::string tapeSettings(int measurementSystem) {
    std::string m = std::to_string(measurementSystem);
    return "[AIRSPEED INDICATOR]\r\nmeasurement_system = " + m +
           "\r\ncenter_x = 0.25\r\ncenter_y = 0.333\r\nwidth = 0.085\r\nheight = 0.5\r\n"
           "[ALTITUDE INDICATOR]\r\nmeasurement_system = " + m +
           "\r\ncenter_x = 0.75\r\ncenter_y = 0.333\r\nwidth = 0.08\r\nheight = 0.5";
}

// A window rectangle in whole pixels, right and bottom excluded.
struct Region {
    int left, top, right, bottom;
};

// The brightest red, green or blue value in a region.
int brightest(const ofPixels& frame, const Region& r) {
    int most = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            ofColor c = frame.getColor(x, y);
            most = std::max({most, int(c.r), int(c.g), int(c.b)});
        }
    return most;
}

// Tape rectangles at 1920 × 1080: airspeed x 398.4 to 561.6, altitude x 1363.2 to 1516.8, both
// y 89.6 to 629.6; the top boxes reach up to y 46.4 and the bottom boxes down to y 672.8.
const Region airspeedTicks{522, 95, 560, 625};
const Region altitudeTicks{1365, 95, 1392, 625};
const Region aboveAirspeed{400, 0, 560, 44};
const Region belowAirspeed{400, 676, 560, 1080};
const Region aboveAltitude{1366, 0, 1514, 44};
const Region belowAltitude{1366, 676, 1514, 1080};

class TapesRender : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_RENDER_READY();
        harness.data().write("settings.ini", tapeSettings(GetParam()));
        airspeed = std::make_unique<AirspeedIndicator>();
        altitude = std::make_unique<AltitudeIndicator>();
        airspeed->loadSettings();
        altitude->loadSettings();
        airspeed->setup();
        altitude->setup();
    }
    ofPixels frame(const std::string& name) {
        airspeed->update(data);
        altitude->update(data);
        ofPixels pixels = harness.drawFrame([this] {
            airspeed->draw();
            altitude->draw();
        });
        saveScreenshot(pixels, name + (GetParam() == 1 ? "-imperial" : "-metric"));
        return pixels;
    }

    RenderHarness& harness = RenderHarness::get();
    std::unique_ptr<AirspeedIndicator> airspeed;
    std::unique_ptr<AltitudeIndicator> altitude;
    FlightData data;
};

// Mid-range values put thousands of pixels of scale above and below each tape.
TEST_P(TapesRender, ScalesShowOnlyInsideTheTapes) {
    data.indicatedAirspeed.value = 120;
    data.indicatedAltitude.value = 7000;
    ofPixels pixels = frame("tapes-mid");
    EXPECT_GT(brightest(pixels, airspeedTicks), 200);
    EXPECT_GT(brightest(pixels, altitudeTicks), 200);
    EXPECT_EQ(brightest(pixels, aboveAirspeed), 0);
    EXPECT_EQ(brightest(pixels, belowAirspeed), 0);
    EXPECT_EQ(brightest(pixels, aboveAltitude), 0);
    EXPECT_EQ(brightest(pixels, belowAltitude), 0);
}

// At the scales' ends: labels beyond the top speed never appear, and the metric altitude tape
// is empty above its centre line.
TEST_P(TapesRender, ScaleEndsAtTheTopValues) {
    data.indicatedAirspeed.value = 237;
    data.indicatedAltitude.value = 14000;
    ofPixels pixels = frame("tapes-top");
    // Airspeed: the top label (230 or 460) stands within 17 px of the centre line; above it,
    // from 40 px up to the tape's top, the tick column is empty.
    EXPECT_EQ(brightest(pixels, {522, 95, 560, 318}), 0);
    EXPECT_GT(brightest(pixels, {522, 330, 560, 625}), 200);
    if (GetParam() == 0) {
        EXPECT_EQ(brightest(pixels, {1365, 95, 1392, 350}), 0);
    }
    EXPECT_GT(brightest(pixels, {1365, 370, 1392, 625}), 200);
    EXPECT_EQ(brightest(pixels, aboveAltitude), 0);
}

// Falling speed and sinking flight give trend bars far longer than the tapes; they show purple
// down to the tapes' bottom edges and not in the boxes below them.
TEST_P(TapesRender, TrendBarsAreClippedToTheTapes) {
    data.indicatedAirspeed.value = 120;
    data.indicatedAltitude.value = 7000;
    data.tasRate.value = -50;
    data.verticalSpeed.value = -50;
    ofPixels pixels = frame("tapes-trend");
    const ofColor purple(128, 0, 128);
    // Airspeed bar: x 541.2 to 561.6; altitude bar: x 1363.2 to 1378.6. Probed between ticks.
    auto probeBar = [&](int x) {
        int hits = 0;
        for (int y = 560; y < 620; ++y) hits += pixelNear(pixels, x, y, purple, 12) ? 1 : 0;
        return hits;
    };
    EXPECT_GT(probeBar(548), 30);
    EXPECT_GT(probeBar(1371), 30);
    // Inside the boxes below the tapes, clear of their outlines and texts.
    EXPECT_TRUE(pixelNear(pixels, 548, 636, ofColor(0, 0, 0)));
    EXPECT_TRUE(pixelNear(pixels, 1371, 636, ofColor(0, 0, 0)));
    EXPECT_EQ(brightest(pixels, belowAirspeed), 0);
    EXPECT_EQ(brightest(pixels, belowAltitude), 0);
}

INSTANTIATE_TEST_SUITE_P(UnitSystems, TapesRender, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "Imperial" : "Metric");
                         });

// The whole page with the tapes in each unit system, for looking at.
TEST(PfdPageRender, ScreenshotsInBothUnitSystems) {
    ASSERT_RENDER_READY();
    RenderHarness& harness = RenderHarness::get();
    for (int system : {0, 1}) {
        harness.data().write("settings.ini", tapeSettings(system) +
                                                 "\r\n[ATTITUDE INDICATOR]\r\ncenter_x = 0.5\r\ncenter_y = 0.333\r\n"
                                                 "roll_indicator_radius = 0.25\r\n[NAV]\r\ncenter_x = 0.5\r\n"
                                                 "center_y = 0.8\r\ncompass_radius = 0.19\r\n[MAP]\r\n"
                                                 "center_x = 0.25\r\ncenter_y = 0.8");
        auto page = std::make_unique<PfdScene>();
        page->setup();
        FlightData data;
        data.indicatedAirspeed.value = 123.4f;
        data.trueAirspeed.value = 131.9f;
        data.tasRate.value = 1.5f;
        data.gpsVelocityNorth.value = 100;
        data.gpsVelocityEast.value = 80;
        data.aoaVane.value = 6;
        data.indicatedAltitude.value = 2345;
        data.verticalSpeed.value = 4.2f;
        data.staticPressure.value = 76000;
        data.gpsHeight.value = 2390;
        data.roll.value = 10;
        data.pitch.value = 5;
        data.magneticHeading.value = 75;
        page->update(data);
        ofPixels pixels = harness.drawFrame([&] { page->draw(); });
        saveScreenshot(pixels, system == 1 ? "pfd-imperial" : "pfd-metric");
        // The read-out boxes stand opaque black over the middle of each tape.
        EXPECT_TRUE(pixelNear(pixels, 410, 360, ofColor(0, 0, 0))) << system;
        EXPECT_TRUE(pixelNear(pixels, 1510, 360, ofColor(0, 0, 0))) << system;
    }
}

}  // namespace

int main(int argc, char** argv) { return runRenderTests(argc, argv); }
