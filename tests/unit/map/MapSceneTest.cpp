// The MAP page through the recording renderer: letters about the disc turned with the map,
// the zoom box, where the map's centre lies, and what a resize moves.
#include "MapScene.h"

#include <cmath>

#include "FlightData.h"
#include "LogCapture.h"
#include "MapTestSupport.h"

namespace {

class MapSceneTest : public MapViewTest {
protected:
    void SetUp() override {
        MapViewTest::SetUp();
        scratch.write("settings.ini", "[MAP]\r\nMAX_ZOOM=19");
        page = std::make_unique<MapScene>();
        page->setup();
    }
    void frame(float heading) {
        data.magneticHeading.value = heading;
        page->update(data);
        rec->clear();
        ofFill();
        LogCapture quiet;  // no tile service: every tile fails once
        page->draw();
    }
    // Centre of a text's bounding box (points 1 to 4 of the primitive).
    glm::vec2 centreOf(const std::string& text) {
        const auto found = rec->texts(text);
        EXPECT_EQ(found.size(), 1u) << text;
        if (found.empty()) return {};
        const auto& p = found[0]->points;
        return (p[1] + p[2] + p[3] + p[4]) / 4.0f;
    }
    const ofPrimitive& outline() {
        return *rec->where([](const ofPrimitive& p) { return p.kind == ofPrimitiveKind::Circle && !p.filled; })[0];
    }

    FlightData data;
    std::unique_ptr<MapScene> page;
};

constexpr float kCentreX = 960, kCentreY = 540 + 21.6f;  // 0.02 of a 1080-pixel monitor lower
constexpr float kDiscRadius = 480 * 0.93f;

TEST_F(MapSceneTest, MapCentreLiesBelowTheWindowCentreByAFiftiethOfTheScreen) {
    frame(0);
    EXPECT_NEAR(outline().center.x, kCentreX, 1e-3);
    EXPECT_NEAR(outline().center.y, kCentreY, 1e-3);
    EXPECT_NEAR(outline().points[0].x - outline().center.x, kDiscRadius, 0.01);
    const auto background = rec->ofKind(ofPrimitiveKind::Clear);
    ASSERT_FALSE(background.empty());
    EXPECT_EQ(background[0]->color, ofColor(72, 61, 139));
    EXPECT_EQ(ofGetCurrentMatrix(), glm::mat4(1.0f));
    EXPECT_EQ(ofGetStyle().color, ofColor(255, 255, 255));
}

// Heading 0: N above, E right, S below, W left, each just outside the disc.
TEST_F(MapSceneTest, LettersStandAroundTheDiscAtHeadingZero) {
    frame(0);
    const glm::vec2 n = centreOf("N"), e = centreOf("E"), s = centreOf("S"), w = centreOf("W");
    // Centred by the text's width, so the ink sits off by the glyph's side bearing.
    EXPECT_NEAR(n.x, kCentreX, 4.0);
    EXPECT_LT(n.y, kCentreY - kDiscRadius);
    EXPECT_GT(e.x, kCentreX + kDiscRadius);
    EXPECT_NEAR(e.y, kCentreY, 4.0);
    EXPECT_NEAR(s.x, kCentreX, 4.0);
    EXPECT_GT(s.y, kCentreY + kDiscRadius);
    EXPECT_LT(w.x, kCentreX - kDiscRadius);
    // S stands upside down: its baseline lies nearer the disc than its box's centre.
    const auto& south = rec->texts("S")[0]->points;
    EXPECT_LT(south[0].y, s.y);
}

// Heading 90: map and letters turned by −90, so E stands above; the symbol still points up.
TEST_F(MapSceneTest, HeadingNinetyPutsEastAbove) {
    frame(90);
    const glm::vec2 e = centreOf("E"), n = centreOf("N");
    EXPECT_NEAR(e.x, kCentreX, 4.0);
    EXPECT_LT(e.y, kCentreY - kDiscRadius);
    EXPECT_LT(n.x, kCentreX - kDiscRadius);
    const ofPrimitive& symbol = *rec->ofKind(ofPrimitiveKind::Polygon).back();
    EXPECT_NEAR(symbol.points[0].x, kCentreX, 1e-2);  // the nose straight above the centre
    EXPECT_LT(symbol.points[0].y, kCentreY);
}

TEST_F(MapSceneTest, ZoomBoxShowsTheZoomInUse) {
    frame(0);
    const auto zoom = rec->texts("ZOOM:  14");
    ASSERT_EQ(zoom.size(), 1u);
    EXPECT_NEAR(zoom[0]->points[0].x, 0.85f * 1920 - 0.47f * 0.105f * 1920, 1e-2);
    EXPECT_EQ(zoom[0]->color, ofColor(0, 0, 139));
    EXPECT_EQ(zoom[0]->fontSize, 28);
    const auto box = rec->ofKind(ofPrimitiveKind::RoundedRectangle);
    ASSERT_EQ(box.size(), 2u);
    EXPECT_EQ(box[0]->color, ofColor(169, 169, 169));
    EXPECT_FALSE(box[1]->filled);
    EXPECT_EQ(rec->texts("N")[0]->fontSize, 35);
}

// The zoom box and the map's centre follow the window; the map keeps its size.
TEST_F(MapSceneTest, ResizeMovesTheBoxAndTheCentreButNotTheMapSize) {
    ofSetWindowShape(1280, 720);
    frame(0);
    EXPECT_NEAR(rec->texts("ZOOM:  14")[0]->points[0].x, 0.85f * 1280 - 0.47f * 0.105f * 1280, 1e-2);
    EXPECT_NEAR(outline().center.x, 640, 1e-3);
    EXPECT_NEAR(outline().center.y, 360 + 21.6f, 1e-3);
    EXPECT_NEAR(outline().points[0].x - outline().center.x, kDiscRadius, 0.01);
}

TEST_F(MapSceneTest, InputHandlersDoNothing) {
    frame(0);
    const size_t before = rec->primitives().size();
    page->keyPressed('m');
    page->mousePressed(10, 10, 0);
    page->mouseMoved(1, 1);
    page->mouseDragged(1, 1, 0);
    page->mouseReleased(1, 1, 0);
    frame(0);
    EXPECT_EQ(rec->primitives().size(), before);
}

}  // namespace
