// The PFD page's minimap inset: where it stands, how it turns, that it comes last and untinted,
// and that it shows what the MAP page shows in the same frame.
#include <gtest/gtest.h>

#include <memory>

#include "FlightData.h"
#include "LogCapture.h"
#include "MapScene.h"
#include "MapSettings.h"
#include "PfdScene.h"
#include "ScratchData.h"
#include "TileCache.h"
#include "TileCoordinates.h"
#include "TileImages.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

// Only [MAP] keys are given. The inset centre becomes 0.25 * 1920 = 480 and 0.8 * 1080 = 864.
const std::string kDefaults = "[MAP]\r\nMIN_LAT=45.0184\r\nCENTER_X=0.25\r\nCENTER_Y=0.8";

class PfdMinimapTest : public ::testing::Test {
protected:
    // The tile cache and the MapSettings zoom are shared global state. Clearing the cache before
    // and after each test keeps one test's tiles out of the next.
    void SetUp() override {
        tileCache().clear();
        MapSettings::instance().setZoom(14);
    }
    void TearDown() override { tileCache().clear(); }

    void build(const std::string& settingsText = kDefaults) {
        scratch.write("settings.ini", settingsText);
        page = std::make_unique<PfdScene>();
        page->setup();
    }
    // ofFill before draw makes every frame start in filled style, whatever an earlier frame left
    // behind.
    void frame(float heading) {
        data.magneticHeading.value = heading;
        page->update(data);
        rec->clear();
        ofFill();
        LogCapture quiet;
        page->draw();
    }
    // Matches the inset's outline: an unfilled 3-pixel circle of radius 480 on layer -1. The last
    // match is taken.
    const ofPrimitive* insetOutline() {
        auto found = rec->where([](const ofPrimitive& p) {
            return p.kind == ofPrimitiveKind::Circle && !p.filled && p.lineWidth == 3 && p.layer == -1 &&
                   std::abs(p.radius - 480) < 1e-3;
        });
        return found.empty() ? nullptr : found.back();
    }

    // rec is declared first, so the headless window exists before the other members and the page
    // are built.
    std::shared_ptr<ofRecordingRenderer> rec = ofSetupHeadless(1920, 1080);
    ScratchData scratch;
    FlightData data;
    std::unique_ptr<PfdScene> page;
};

TEST_F(PfdMinimapTest, InsetIsCentredOnItsPositionAtAThirdOfItsSize) {
    build();
    frame(0);
    const ofPrimitive* outline = insetOutline();
    ASSERT_NE(outline, nullptr);
    EXPECT_NEAR(outline->center.x, 480, 1e-3);
    EXPECT_NEAR(outline->center.y, 864, 1e-3);
    // The map is scaled by 0.35 about the inset centre: the outline point sits 168 to the right of
    // it, and the map's corner at 480 - 1008 = -528.
    EXPECT_NEAR(outline->points[0].x - 480, 0.35f * 480, 1e-2);
    const ofPrimitive& composite = *rec->ofKind(ofPrimitiveKind::Composite).back();
    EXPECT_NEAR(composite.points[0].x, 480 - 0.35f * 2880, 1e-2);
    // Drawing must leave the transform matrix at identity.
    EXPECT_EQ(ofGetCurrentMatrix(), glm::mat4(1.0f));
}

TEST_F(PfdMinimapTest, WithoutItsKeysTheInsetSitsOnTheTopLeftCorner) {
    // With no [MAP] section, the inset's centre ratios read as 0.
    build("[ATTITUDE INDICATOR]\r\nCENTER_X=0.5");
    frame(0);
    const ofPrimitive* outline = insetOutline();
    ASSERT_NE(outline, nullptr);
    EXPECT_NEAR(outline->center.x, 0, 1e-3);
    EXPECT_NEAR(outline->center.y, 0, 1e-3);
}

// Drawn after the further-readings panel, in the white the panel leaves, so a tile shows
// untinted; turned by −heading while the symbol still points up.
TEST_F(PfdMinimapTest, InsetComesLastUntintedAndHeadingUp) {
    build();
    // An 8-pixel green tile is cached under the zoom-14 key for the tile holding (45.05, 7.6).
    // Setting min = max = value pins the position there.
    ASSERT_TRUE(writeTileImage(scratch.path("tile.png"), ofColor(0, 200, 0), 8));
    data.latitude.value = data.latitude.min = data.latitude.max = 45.05f;
    data.longitude.value = data.longitude.min = data.longitude.max = 7.6f;
    ofImage tile;
    ASSERT_TRUE(tile.load(scratch.path("tile.png")));
    const TileCoordinates at = webMercatorTile(45.05f, 7.6f, 14);
    tileCache()[tileKeyText(static_cast<int>(at.tileX), static_cast<int>(at.tileY), 14)] = tile;
    frame(90);
    const auto images = rec->ofKind(ofPrimitiveKind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->color, ofColor(255, 255, 255));
    const auto panel = rec->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::RoundedRectangle && p.color == ofColor(47, 79, 79);
    });
    ASSERT_EQ(panel.size(), 1u);
    // Primitives sit in one contiguous vector, so a lower address means drawn earlier. The panel
    // fill must come before the inset's layer.
    EXPECT_LT(panel[0], rec->ofKind(ofPrimitiveKind::LayerBegin).back());
    const ofPrimitive& symbol = *rec->ofKind(ofPrimitiveKind::Polygon).back();
    EXPECT_EQ(&symbol, &rec->primitives().back());
    EXPECT_NEAR(symbol.points[0].x, 480, 1e-2);
    // The symbol's tip is expected at 864 - 0.35 * 0.5 * 54 * 2.1 = 844.155.
    EXPECT_NEAR(symbol.points[0].y, 864 - 0.35f * 0.5f * 54 * 2.1f, 1e-2);
    // Turned by −90, counter-clockwise: the map's north-west corner ends at the bottom-left.
    const auto& corner = rec->ofKind(ofPrimitiveKind::Composite).back()->points[0];
    EXPECT_NEAR(corner.x, 480 - 0.35f * 2880, 1e-2);
    EXPECT_NEAR(corner.y, 864 + 0.35f * 2880, 1e-2);
}

// Two views fed the same record show the same position and heading in the same frame.
TEST_F(PfdMinimapTest, InsetAndMapPageAgree) {
    build();
    MapScene map;
    map.setup();
    // Three frames, at t = 0.5, 1.5 and 2.5. Both views are updated from the same record, with the
    // latitude bounds set after data.update.
    for (float t = 0.5f; t < 3; t += 1) {
        data.update(t, 50);
        data.latitude.min = 45.0184f;
        data.latitude.max = 45.121662f;
        page->update(data);
        map.update(data);
        EXPECT_EQ(page->minimap.heading, map.getMap().heading);
        EXPECT_EQ(page->minimap.getTilePosition(), map.getMap().getTilePosition());
        EXPECT_EQ(page->minimap.getFractionX(), map.getMap().getFractionX());
        EXPECT_EQ(page->minimap.getFractionY(), map.getMap().getFractionY());
    }
}

}  // namespace
