// The map view through the recording renderer: what it hands the renderer for one frame, the
// 4 × 4 tile window, and the frames in which it must draw no tiles.
#include "MapDisplay.h"

#include <cmath>
#include <limits>

#include "FlightData.h"
#include "LogCapture.h"
#include "MapTestSupport.h"
#include "TileCoordinates.h"
#include "TileImages.h"

namespace {

class MapDisplayTest : public MapViewTest {
protected:
    void build(const std::string& settingsText = "[MAP]\r\nMAP_BOX TOKEN=abc") {
        scratch.write("settings.ini", settingsText);
        view = std::make_unique<MapDisplay>();
        view->setup();
    }
    // One frame with the position and heading given; returns what was drawn.
    const std::vector<ofPrimitive>& frame(float latitude, float longitude, float heading = 0) {
        data.latitude.min = -90;
        data.latitude.max = 90;
        data.longitude.min = -180;
        data.longitude.max = 180;
        data.latitude.value = latitude;
        data.longitude.value = longitude;
        data.magneticHeading.value = heading;
        view->update(data);
        rec->clear();
        ofSetColor(255);
        ofFill();
        view->draw();
        return rec->primitives();
    }

    FlightData data;
    std::unique_ptr<MapDisplay> view;
};

TEST_F(MapDisplayTest, SetupSizesEverythingFromTheWindowWidth) {
    build();
    EXPECT_FLOAT_EQ(view->getCircleRadius(), 480);
    ASSERT_EQ(rec->layers().size(), 1u);
    EXPECT_EQ(rec->layers()[0].width, 5760);
    EXPECT_EQ(rec->layers()[0].height, 5760);
}

TEST_F(MapDisplayTest, UpdateClampsAndPositions) {
    build();
    data.magneticHeading.value = 400;
    data.latitude.value = 10;  // below the default range: held at its minimum
    data.latitude.min = 45.0184f;
    data.latitude.max = 45.121662f;
    data.longitude.min = data.longitude.max = data.longitude.value = 7.577037f;
    view->update(data);
    EXPECT_EQ(view->heading, 360);
    EXPECT_EQ(view->getTilePosition(), glm::vec2(8536, 5892));
    EXPECT_NEAR(view->getFractionX(), 0.83984375f, 1e-6);
    EXPECT_NEAR(view->getFractionY(), 0.55078125f, 1e-6);
}

// Layer (cleared, the tiles), mask (cleared, the disc about the layer's centre), composite with
// the layer's centre on the origin, white outline of width 3, symbol turned by +heading.
TEST_F(MapDisplayTest, DrawsLayerMaskCompositeOutlineAndSymbol) {
    build();
    ofSetCircleResolution(100);
    const auto& drawn = frame(0, 0, 30);
    std::vector<ofPrimitiveKind> kinds;
    for (const auto& p : drawn)
        if (p.kind != ofPrimitiveKind::Image) kinds.push_back(p.kind);
    using K = ofPrimitiveKind;
    EXPECT_EQ(kinds, (std::vector<K>{K::LayerBegin, K::Clear, K::LayerEnd, K::MaskBegin, K::Clear, K::Circle,
                                     K::MaskEnd, K::Composite, K::Circle, K::Polygon}));
    const ofPrimitive& disc = *rec->ofKind(K::Circle)[0];
    EXPECT_TRUE(disc.intoMask && disc.filled);
    EXPECT_EQ(disc.center, glm::vec2(2880, 2880));
    EXPECT_FLOAT_EQ(disc.radius, 480);
    const ofPrimitive& composite = *rec->ofKind(K::Composite)[0];
    EXPECT_EQ(composite.points[0], glm::vec2(-2880, -2880));
    EXPECT_EQ(composite.points[2], glm::vec2(2880, 2880));
    const ofPrimitive& outline = *rec->ofKind(K::Circle)[1];
    EXPECT_FALSE(outline.filled);
    EXPECT_EQ(outline.layer, -1);
    EXPECT_EQ(outline.lineWidth, 3);
    EXPECT_EQ(outline.color, ofColor(255, 255, 255));
    EXPECT_EQ(outline.center, glm::vec2(0, 0));
    // The nose (0, −0.5 s) with s = 54, scaled by 2.1 and turned 30 degrees clockwise.
    const ofPrimitive& symbol = *rec->ofKind(K::Polygon)[0];
    ASSERT_EQ(symbol.points.size(), 17u);
    const float nose = 0.5f * 54 * 2.1f;
    EXPECT_NEAR(symbol.points[0].x, nose * std::sin(ofDegToRad(30)), 1e-3);
    EXPECT_NEAR(symbol.points[0].y, -nose * std::cos(ofDegToRad(30)), 1e-3);
    EXPECT_EQ(symbol.color, ofColor(255, 255, 255));
    EXPECT_EQ(ofGetStyle().color, ofColor(255, 255, 255));
    EXPECT_TRUE(ofGetStyle().filled);
    EXPECT_EQ(ofGetStyle().lineWidth, 3);
    EXPECT_EQ(ofGetCurrentMatrix(), glm::mat4(1.0f));
}

// Tiles at ((i + 2) T, (j + 2) T) shifted by the fractions, so the aircraft's position lands on
// the layer's centre; a tile of the cache is drawn, an empty entry skipped.
TEST_F(MapDisplayTest, TileWindowPlacesTilesAroundTheAircraft) {
    build();
    MapSettings::instance().setZoom(3);
    ASSERT_TRUE(writeTileImage(scratch.path("aircraft.png"), ofColor(255, 0, 0), 8));
    ofImage aircraftTile;
    ASSERT_TRUE(aircraftTile.load(scratch.path("aircraft.png")));
    // (lat 0, lon 0) at zoom 3: tile (4, 4) with fractions 0.
    tileCache()[tileKeyText(4, 4, 3)] = aircraftTile;
    tileCache()[tileKeyText(3, 3, 3)] = ofImage();
    LogCapture log;
    frame(0, 0);
    const auto images = rec->ofKind(ofPrimitiveKind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->layer, 0);
    EXPECT_EQ(images[0]->points[0], glm::vec2(2880, 2880));  // its top-left corner on the aircraft
    EXPECT_EQ(images[0]->points[2], glm::vec2(2880 + 480, 2880 + 480));
    // The other 15 were fetched once: no service, so each failed and was marked tried.
    std::set<std::string> expected;
    for (int x = 2; x <= 5; ++x)
        for (int y = 2; y <= 5; ++y) expected.insert(tileKeyText(x, y, 3));
    EXPECT_EQ(cachedKeys(), expected);
}

// West of tile 0 there is no tile: those of the window are marked tried, never asked for (no
// folder is made for them) and never drawn, even when the cache holds an image under the key.
TEST_F(MapDisplayTest, TilesBeyondTheWesternEdgeAreMarkedTriedAndNeverDrawn) {
    build();
    MapSettings::instance().setZoom(3);
    ASSERT_TRUE(writeTileImage(scratch.path("west.png"), ofColor(255, 0, 0), 8));
    ASSERT_TRUE(tileCache()[tileKeyText(-1, 4, 3)].load(scratch.path("west.png")));
    LogCapture log;
    frame(0, -179.9f);  // tile (0, 4)
    std::set<std::string> expected;
    for (int x = -2; x <= 1; ++x)
        for (int y = 2; y <= 5; ++y) expected.insert(tileKeyText(x, y, 3));
    EXPECT_EQ(cachedKeys(), expected);
    EXPECT_TRUE(rec->ofKind(ofPrimitiveKind::Image).empty());
    EXPECT_FALSE(ofDirectory::doesDirectoryExist("mapTiles/3/-1/"));
    EXPECT_TRUE(ofDirectory::doesDirectoryExist("mapTiles/3/0/"));
}

// Flying without a network is a valid way to fly: set-up says once for both views (MAP page and
// PFD minimap) that tiles come only from the cache folder, and no frame adds a line per tile.
TEST_F(MapDisplayTest, WithoutAServiceOneStartUpLineAndNoLinePerTile) {
    LogCapture log;
    build();
    MapDisplay minimap;
    minimap.setup();
    for (int i = 0; i < 40; ++i) {
        frame(45.05f + 0.001f * static_cast<float>(i), 7.6f + 0.002f * static_cast<float>(i));
        minimap.update(data);
        minimap.draw();
    }
    EXPECT_EQ(log.standardOutput(), "[notice ] No tile service is configured (TILE_SERVICE_URL); map tiles come only "
                                    "from the cache folder mapTiles/\n");
    EXPECT_EQ(log.standardError(), "");
    EXPECT_GT(cachedKeys().size(), 16u);  // the tiles met were tried, each once
    EXPECT_TRUE(rec->ofKind(ofPrimitiveKind::Image).empty());
}

// A zoom out of range draws the disc's outline and symbol but requests and draws no tile, and
// says so once per view.
TEST_F(MapDisplayTest, ZoomOutOfRangeIsReportedOnceAndDrawsNoTiles) {
    for (const int zoom : {-1, 31, 99999 - 5}) {
        build();
        MapSettings::instance().setZoom(zoom);
        LogCapture log;
        for (int i = 0; i < 3; ++i) frame(45.05f, 7.6f);
        EXPECT_EQ(log.standardError(), "[ error ] Map zoom " + std::to_string(zoom) +
                                           " is out of range 0 to 30; no map tiles are drawn\n");
        EXPECT_TRUE(cachedKeys().empty());
        EXPECT_FALSE(ofDirectory::doesDirectoryExist("mapTiles/" + std::to_string(zoom)));
        EXPECT_EQ(rec->ofKind(ofPrimitiveKind::Circle).size(), 2u);
    }
}

// A position that Web-Mercator tiles cannot place, as a settings file gives one (MIN_LAT = MAX_LAT
// = 90, or 1e39, which reads as the largest float): no tile asked for or drawn, and one line per
// view at its first such frame.
TEST_F(MapDisplayTest, PositionTilesCannotPlaceIsReportedOncePerViewAndDrawsNoTiles) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float latitude, longitude;
        std::string why;
    } cases[] = {
        {nan, 7.6f, "latitude nan is not a finite number"},
        {45.05f, nan, "longitude nan is not a finite number"},
        {inf, 7.6f, "latitude inf is not a finite number"},
        {-inf, 7.6f, "latitude -inf is not a finite number"},
        {45.05f, inf, "longitude inf is not a finite number"},
        {45.05f, -inf, "longitude -inf is not a finite number"},
        {90, 7.6f, "latitude 90 is not between -90 and 90 (poles excluded)"},
        {-90, 7.6f, "latitude -90 is not between -90 and 90 (poles excluded)"},
        {ofToFloat("1e39"), 7.6f, "latitude 3.40282e+38 is not between -90 and 90 (poles excluded)"},
        {static_cast<float>(1e39), 7.6f, "latitude inf is not a finite number"},
        {45.05f, 1e30f, "latitude 45.0499992, longitude 1.00000002e+30 give no tile numbers at zoom 14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        tileCache().clear();
        build();
        MapDisplay minimap;
        minimap.setup();
        data.latitude.min = data.latitude.max = data.latitude.value = c.latitude;
        data.longitude.min = data.longitude.max = data.longitude.value = c.longitude;
        LogCapture log;
        for (int i = 0; i < 20; ++i) {
            view->update(data);
            minimap.update(data);
            rec->clear();
            view->draw();
            minimap.draw();
            EXPECT_TRUE(rec->ofKind(ofPrimitiveKind::Image).empty());
            EXPECT_EQ(rec->ofKind(ofPrimitiveKind::Polygon).size(), 2u);  // the symbols still show
        }
        const std::string line = "[ error ] Map position cannot be placed: " + c.why + "; no map tiles are drawn\n";
        EXPECT_EQ(log.standardError(), line + line);
        EXPECT_TRUE(cachedKeys().empty());
        EXPECT_FALSE(ofDirectory::doesDirectoryExist("mapTiles/14"));
    }
}

TEST_F(MapDisplayTest, ResizingTheWindowChangesNoSize) {
    build();
    rec = ofSetupHeadless(800, 600);
    frame(0, 0);
    EXPECT_FLOAT_EQ(view->getCircleRadius(), 480);
    EXPECT_FLOAT_EQ(rec->ofKind(ofPrimitiveKind::Circle).back()->radius, 480);
}

}  // namespace
