#include "PfdScene.h"

#include <gtest/gtest.h>

#include <memory>

#include "FlightData.h"
#include "ScratchData.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

const std::string pageSettings =
    "[ATTITUDE INDICATOR]\r\nCENTER_X=0.4\r\nCENTER_Y=0.3\r\nROLL_INDICATOR_RADIUS=0.2\r\n"
    "[MAP]\r\nCENTER_X=0.2\r\nCENTER_Y=0.75";

class PfdSceneTest : public ::testing::Test {
protected:
    std::shared_ptr<ofRecordingRenderer> rec = ofSetupHeadless(1920, 1080);
    ScratchData scratch;
    FlightData data;
    std::unique_ptr<PfdScene> page;

    void build(const std::string& settingsText = pageSettings) {
        scratch.write("settings.ini", settingsText);
        page = std::make_unique<PfdScene>();
        page->setup();
    }

    void frame() {
        page->update(data);
        rec->clear();
        ofFill();
        page->draw();
    }
};

TEST_F(PfdSceneTest, ConstructionPlacesTheInsetAtItsDefaultRatios) {
    page = std::make_unique<PfdScene>();
    EXPECT_EQ(page->minimapRatio, glm::vec2(0.25f, 0.8f));
    EXPECT_EQ(page->minimapPosition, glm::vec2(480, 864));
}

// Set-up loads the page's settings and the instruments' own, before anything is drawn.
TEST_F(PfdSceneTest, SetupLoadsTheSettingsOfPageAndInstruments) {
    build();
    EXPECT_EQ(page->minimapRatio, glm::vec2(0.2f, 0.75f));
    EXPECT_FLOAT_EQ(page->attitude.centerXRatio, 0.4f);
    EXPECT_FLOAT_EQ(page->attitude.radiusRatio, 0.2f);
    // The attitude indicator's two masks, one per tape, and the minimap's of 3 × the window width.
    ASSERT_EQ(rec->layers().size(), 5u);
    EXPECT_EQ(rec->layers()[4].width, 5760);
    data.roll.value = 12;
    frame();
    EXPECT_FLOAT_EQ(page->attitude.rollAngle, 12);
    EXPECT_FLOAT_EQ(page->attitude.centerX, 0.4f * 1920);
    EXPECT_NEAR(page->minimapPosition.x, 0.2f * 1920, 1e-3f);
    EXPECT_NEAR(page->minimapPosition.y, 0.75f * 1080, 1e-3f);
}

TEST_F(PfdSceneTest, MissingMapKeysPutTheInsetAtTheCorner) {
    build("[ATTITUDE INDICATOR]\r\nCENTER_X=0.5");
    frame();
    EXPECT_EQ(page->minimapRatio, glm::vec2(0, 0));
    EXPECT_EQ(page->minimapPosition, glm::vec2(0, 0));
}

// The window is cleared to transparent black first, then the attitude indicator draws, and
// the later instruments draw over it; the transform is left as found.
TEST_F(PfdSceneTest, DrawClearsThenDrawsTheInstrumentsInOrder) {
    build();
    frame();
    const auto& drawn = rec->primitives();
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, ofPrimitiveKind::Clear);
    EXPECT_EQ(drawn[0].layer, -1);
    EXPECT_EQ(drawn[0].color, ofColor(0, 0, 0, 0));
    EXPECT_EQ(drawn[1].kind, ofPrimitiveKind::Rectangle);  // the attitude indicator's sky
    EXPECT_EQ(drawn[1].color, ofColor(0, 0, 255));
    // Nothing after the attitude indicator's aircraft reference belongs to it: every later
    // primitive is another instrument's, drawn over it.
    auto bars = rec->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::Line && p.layer == -1 && p.lineWidth == 5 && p.color == ofColor(255, 255, 0);
    });
    ASSERT_EQ(bars.size(), 2u);
    auto composites = rec->ofKind(ofPrimitiveKind::Composite);
    ASSERT_GE(composites.size(), 2u);
    EXPECT_LT(composites[1], bars[0]);  // the roll scale lies under the reference
    EXPECT_EQ(ofGetCurrentMatrix(), glm::mat4(1.0f));
    EXPECT_TRUE(ofGetStyle().filled);
}

// After a resize the layout follows at the next frame, while the masks keep their set-up size.
TEST_F(PfdSceneTest, LayoutFollowsAResizeAtTheNextFrame) {
    build();
    ofSetWindowShape(1280, 720);
    frame();
    EXPECT_FLOAT_EQ(page->attitude.centerX, 0.4f * 1280);
    EXPECT_FLOAT_EQ(page->attitude.radius, 0.2f * 720);
    EXPECT_NEAR(page->minimapPosition.x, 0.2f * 1280, 1e-3f);
    ASSERT_EQ(rec->layers().size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rec->layers()[i].width, 1920);
        EXPECT_EQ(rec->layers()[i].height, 1080);
    }
    EXPECT_EQ(rec->layers()[4].width, 5760);  // the minimap keeps its construction size
}

// Input selects pages in the application, not here: the handlers change nothing.
TEST_F(PfdSceneTest, InputHandlersDoNothing) {
    build();
    frame();
    size_t before = rec->primitives().size();
    page->keyPressed('m');
    page->mousePressed(10, 10, 0);
    page->mouseMoved(5, 5);
    page->mouseDragged(6, 6, 0);
    page->mouseReleased(6, 6, 0);
    frame();
    EXPECT_EQ(rec->primitives().size(), before);
    EXPECT_EQ(page->minimapRatio, glm::vec2(0.2f, 0.75f));
}

}  // namespace
