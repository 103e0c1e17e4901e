// The map view, the MAP page and the PFD page's minimap in a real window, with generated tiles
// (one colour each, see TileImages.h) in a scratch data folder: the right tile at the disc's
// centre and around it, nothing outside the disc, the white outline, the aircraft symbol
// upright however the view is turned, and a tile that cannot be had showing what lies under it.
//
// With KAVEL_SCREENSHOTS set to a folder, the application's MAP and PFD pages are also saved
// there ("map", "pfd") with labelled 512-pixel tiles, and its DATA page ("data") with the
// trend graphs part filled and the event flag set, as the README shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/vec2.hpp>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "DefaultSettingsText.h"
#include "FlightData.h"
#include "LogCapture.h"
#include "MapDisplay.h"
#include "MapScene.h"
#include "MapSettings.h"
#include "PfdScene.h"
#include "RenderHarness.h"
#include "TileCache.h"
#include "TileCoordinates.h"
#include "TileImages.h"
#include "TileService.h"
#include "ofApp.h"
#include "ofMain.h"

namespace {

namespace fs = std::filesystem;

const ofColor kBackground(0, 0, 0), kSlateBlue(72, 61, 139), kGround(165, 42, 42);

// At zoom 3, longitude 11.25 and latitude 11.1784 put the aircraft at a quarter of tile 4 from
// its west edge and three quarters of tile 3 from its north edge.
constexpr float kLatitude = 11.178402f, kLongitude = 11.25f;
constexpr int kZoom = 3;

::testing::AssertionResult colourAt(const ofPixels& frame, float x, float y, const ofColor& want, int tolerance = 10) {
    return pixelNear(frame, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), want, tolerance);
}

class MapRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_RENDER_READY();
        tileCache().clear();
        MapSettings::instance().setZoom(kZoom);
        ofSetCircleResolution(100);
        ofBackground(0, 0, 0, 255);  // the pages set their own
        harness.data().write("settings.ini", "[MAP]\r\nMAP_BOX TOKEN=");
    }
    void TearDown() override {
        tileCache().clear();
        std::error_code ec;
        fs::remove_all(harness.data().path("mapTiles"), ec);
        fs::create_directories(harness.data().path("mapTiles"), ec);
    }

    // Tiles x0..x1 by y0..y1 at the zoom, one colour each, but for the tile `missing`; then
    // the preload, as at start-up.
    void storeTiles(int zoom, int x0, int x1, int y0, int y1, glm::ivec2 missing = {-9, -9}, int size = 64) {
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y) {
                if (glm::ivec2(x, y) == missing) continue;
                const std::string folder = "mapTiles/" + std::to_string(zoom) + "/" + std::to_string(x) + "/";
                fs::create_directories(harness.data().path(folder));
                ASSERT_TRUE(writeTileImage(harness.data().path(folder + std::to_string(y) + ".jpg"), tileColour(x, y), size));
            }
        }
        LogCapture quiet;
        MapDisplay().loadOfflineTiles(zoom);
    }
    FlightData positioned(float latitude, float longitude, float heading) const {
        FlightData data;
        data.latitude.value = data.latitude.min = data.latitude.max = latitude;
        data.longitude.value = data.longitude.min = data.longitude.max = longitude;
        data.magneticHeading.value = heading;
        return data;
    }

    RenderHarness& harness = RenderHarness::get();
};

// Where the view puts tiles for a position: the aircraft's fractions of its tile (4, 3) at zoom
// 3, and a probe point in the aircraft's tile and in each neighbour (offsets from the disc's
// centre, window pixels, inside the disc and clear of the symbol).
struct TileWindowCase {
    const char* name;
    float latitude, longitude, fractionX, fractionY;
    glm::vec2 own, east, west, north, south;
};
void PrintTo(const TileWindowCase& c, std::ostream* out) { *out << c.name; }

class MapTileWindowRender : public MapRender, public ::testing::WithParamInterface<TileWindowCase> {};

// The right tiles at the disc's centre and around it; outside the disc the background, on its
// edge the white outline.
TEST_P(MapTileWindowRender, RightTilesInsideTheDiscNothingOutside) {
    const TileWindowCase& c = GetParam();
    storeTiles(kZoom, 2, 5, 1, 4);
    MapDisplay view;
    view.setup();
    view.update(positioned(c.latitude, c.longitude, 0));
    ASSERT_NEAR(view.getFractionX(), c.fractionX, 1e-3);
    ASSERT_NEAR(view.getFractionY(), c.fractionY, 1e-3);
    const ofPixels frame = harness.drawFrame([&] {
        ofTranslate(960, 540);
        view.draw();
    });
    const glm::vec2 centre(960, 540);
    EXPECT_TRUE(colourAt(frame, centre.x + c.own.x, centre.y + c.own.y, tileColour(4, 3)));
    EXPECT_TRUE(colourAt(frame, centre.x + c.east.x, centre.y + c.east.y, tileColour(5, 3)));
    EXPECT_TRUE(colourAt(frame, centre.x + c.west.x, centre.y + c.west.y, tileColour(3, 3)));
    EXPECT_TRUE(colourAt(frame, centre.x + c.north.x, centre.y + c.north.y, tileColour(4, 2)));
    EXPECT_TRUE(colourAt(frame, centre.x + c.south.x, centre.y + c.south.y, tileColour(4, 4)));
    for (const auto& p : {glm::vec2(960 + 490, 540), glm::vec2(960, 540 - 492), glm::vec2(960 - 350, 540 + 350),
                          glm::vec2(100, 100), glm::vec2(1800, 1000)})
        EXPECT_TRUE(colourAt(frame, p.x, p.y, kBackground, 6)) << p.x << ", " << p.y;
    EXPECT_TRUE(colourAt(frame, 960 + 480, 540, ofColor(255, 255, 255), 30));  // the outline
    EXPECT_TRUE(colourAt(frame, 960, 540 - 480, ofColor(255, 255, 255), 30));
}

// Tiles are 480 pixels: the aircraft's tile spans −fraction × 480 to (1 − fraction) × 480.
INSTANTIATE_TEST_SUITE_P(
    Fractions, MapTileWindowRender,
    ::testing::Values(TileWindowCase{"a quarter east, three quarters south", kLatitude, kLongitude, 0.25f, 0.75f,
                                     {100, 100}, {384, 0}, {-384, 0}, {100, -400}, {100, 300}},
                      TileWindowCase{"seven tenths east, three tenths south", 30.023446f, 31.5f, 0.7f, 0.3f,
                                     {-150, 150}, {300, 0}, {-400, 0}, {100, -300}, {100, 400}}));

// The caller turns the view by −heading; the symbol stands upright: its nose straight above
// the centre and its wings level, while the map shows east at the top.
TEST_F(MapRender, SymbolStaysUprightWhileTheViewTurns) {
    storeTiles(kZoom, 2, 5, 1, 4);
    MapDisplay view;
    view.setup();
    view.update(positioned(kLatitude, kLongitude, 90));
    const ofPixels frame = harness.drawFrame([&] {
        ofTranslate(960, 540);
        ofRotateDeg(-view.heading);
        view.draw();
    });
    const ofColor white(255, 255, 255);
    EXPECT_TRUE(colourAt(frame, 960, 540 - 50, white, 20));       // nose
    EXPECT_TRUE(colourAt(frame, 960 - 40, 540 - 17, white, 20));  // left wing
    EXPECT_TRUE(colourAt(frame, 960 + 40, 540 - 17, white, 20));  // right wing
    EXPECT_FALSE(colourAt(frame, 960 - 50, 540, white, 20));
    EXPECT_TRUE(colourAt(frame, 960, 540 - 384, tileColour(5, 3)));  // east, turned to the top
}

// The MAP page: tile colours inside the disc, the background outside; a tile that is neither
// cached, stored nor to be downloaded leaves its part showing the background. Without a tile
// service set-up says so once, and the missing tile adds no line of its own.
TEST_F(MapRender, MapPageShowsTilesInItsDiscAndTheBackgroundWhereATileIsMissing) {
    storeTiles(kZoom, 2, 5, 1, 4, {5, 3});  // none east of the aircraft
    forgetTileServiceReports();
    LogCapture log;
    MapScene page;
    page.setup();
    page.update(positioned(kLatitude, kLongitude, 0));
    const ofPixels frame = harness.drawFrame([&] { page.draw(); });
    const float cx = 960, cy = 540 + 21.6f, s = 0.93f;
    EXPECT_TRUE(colourAt(frame, cx + s * 100, cy + s * 100, tileColour(4, 3)));
    EXPECT_TRUE(colourAt(frame, cx - s * 384, cy, tileColour(3, 3)));
    EXPECT_TRUE(colourAt(frame, cx + s * 384, cy, kSlateBlue));  // the missing tile
    EXPECT_TRUE(colourAt(frame, cx + s * 100, cy - s * 400, tileColour(4, 2)));
    EXPECT_TRUE(colourAt(frame, cx - s * 490, cy + s * 100, kSlateBlue));
    EXPECT_TRUE(colourAt(frame, 30, 1050, kSlateBlue));
    EXPECT_NE(log.standardOutput().find("[notice ] No tile service is configured (TILE_SERVICE_URL)"),
              std::string::npos);
    EXPECT_EQ(log.standardError().find("Failed to fetch map tile"), std::string::npos) << log.standardError();
}

// The PFD inset: tile colours inside its disc, the attitude indicator's ground just outside;
// a missing tile shows the ground through the disc.
TEST_F(MapRender, PfdInsetShowsTilesOverTheAttitudeIndicator) {
    harness.data().write("settings.ini", defaultSettingsText());
    storeTiles(kZoom, 2, 5, 1, 4, {3, 3});  // none west of the aircraft
    PfdScene page;
    page.setup();
    page.update(positioned(kLatitude, kLongitude, 0));
    LogCapture log;
    const ofPixels frame = harness.drawFrame([&] { page.draw(); });
    const float cx = 480, cy = 864, s = 0.35f;
    EXPECT_TRUE(colourAt(frame, cx + s * 100, cy + s * 100, tileColour(4, 3)));
    EXPECT_TRUE(colourAt(frame, cx + s * 384, cy, tileColour(5, 3)));
    EXPECT_TRUE(colourAt(frame, cx + s * 100, cy + s * 300, tileColour(4, 4)));
    EXPECT_TRUE(colourAt(frame, cx - s * 384, cy, kGround));  // the missing tile
    EXPECT_TRUE(colourAt(frame, cx, cy - s * 480 - 8, kGround));
    EXPECT_TRUE(colourAt(frame, cx + s * 480 + 8, cy, kGround));
}

// The application as it runs, with labelled tiles over the default area at the zoom in use.
TEST_F(MapRender, ApplicationPagesWithGeneratedTiles) {
    harness.data().write("settings.ini", defaultSettingsText());
    for (int x = 8534; x <= 8547; ++x)
        for (int y = 5883; y <= 5893; ++y) ASSERT_TRUE(writeGeneratedTile(14, x, y));
    const int circles = ofGetCircleResolution();
    auto app = std::make_shared<ofApp>();
    {
        LogCapture quiet;
        app->setup();
    }
    // Some simulated time, so that the heading is no longer the first frame's 180 degrees.
    for (int i = 0; i < 1500; ++i) app->update();
    for (int page : {1, 0}) {
        app->activePage = page;
        app->update();
        const ofPixels frame = harness.drawFrame([&] { app->draw(); });
        saveScreenshot(frame, page == 1 ? "map" : "pfd");
        const glm::vec2 centre = page == 1 ? glm::vec2(960, 561.6f) : glm::vec2(480, 864);
        const float radius = page == 1 ? 0.93f * 480 : 0.35f * 480;
        // Somewhere inside the disc a tile's colour shows, not what lies under the disc.
        int tiled = 0;
        for (int k = 0; k < 16; ++k) {
            const float a = ofDegToRad(22.5f * static_cast<float>(k));
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y)
                    if (pixelNear(frame, static_cast<int>(centre.x + 0.8f * radius * std::cos(a)),
                                  static_cast<int>(centre.y + 0.8f * radius * std::sin(a)), tileColour(x, y), 12)) {
                        ++tiled;
                        x = y = 4;
                    }
        }
        EXPECT_GE(tiled, 10) << "page " << page;
    }
    // The DATA page: its graphs advance once a drawing, recorded here rather than drawn, so
    // that they are filled part way; then the flag is set from the keyboard.
    app->activePage = 2;
    for (int i = 0; i < 1500; ++i) {
        app->update();
        harness.record([&] { app->draw(); });
    }
    app->keyPressed('f');
    const ofPixels data = harness.drawFrame([&] { app->draw(); });
    saveScreenshot(data, "data");
    EXPECT_TRUE(pixelNear(data, 1440, 20, ofColor(34, 139, 34), 8));  // the DATA tab is the one shown
    EXPECT_TRUE(pixelNear(data, 1800, 1000, ofColor(255, 0, 0), 8));  // the flag button, set
    app->keyPressed('f');
    app->exit();
    ofSetCircleResolution(circles);
}

}  // namespace

int main(int argc, char** argv) { return runRenderTests(argc, argv); }
