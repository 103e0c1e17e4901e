// The compass and the further-readings panel on the PFD page: drawn in the page's order
// (attitude, compass, tapes, panel), and the panel's white is the colour left for the inset.
#include <gtest/gtest.h>

#include <memory>

#include "FlightData.h"
#include "PfdScene.h"
#include "ScratchData.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

TEST(PfdSceneCompassAndPanelTest, CompassFollowsTheAttitudeAndThePanelComesLastInWhite) {
    auto rec = ofSetupHeadless(1920, 1080);
    ScratchData scratch;
    scratch.write("settings.ini",
                  "[NAV]\r\ncenter_x = 0.5\r\ncenter_y = 0.8\r\ncompass_radius = 0.19\r\n"
                  "[MAP]\r\ncenter_x = 0.25\r\ncenter_y = 0.8");
    PfdScene page;
    page.setup();
    FlightData data;
    data.magneticHeading.value = 90;
    data.outsideAirTemperature.value = -12.7f;
    page.update(data);
    rec->clear();
    ofSetColor(255, 0, 0);
    page.draw();

    const auto& drawn = rec->primitives();
    auto indexOf = [&](const ofPrimitive* p) { return static_cast<size_t>(p - drawn.data()); };
    auto discs = rec->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::Circle && p.color == ofColor(112, 128, 144, 80);
    });
    auto headingReadOut = rec->texts("90");
    auto panelFill = rec->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::RoundedRectangle && p.color == ofColor(47, 79, 79);
    });
    auto attitudeReference = rec->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::Line && p.layer == -1 && p.lineWidth == 5 && p.color == ofColor(255, 255, 0);
    });
    ASSERT_EQ(discs.size(), 1u);
    ASSERT_FALSE(headingReadOut.empty());
    ASSERT_EQ(panelFill.size(), 1u);
    ASSERT_FALSE(attitudeReference.empty());

    const size_t compassFirst = indexOf(discs[0]);
    const size_t compassLast = indexOf(headingReadOut.back()) + 1;  // then the aircraft symbol
    EXPECT_GT(compassFirst, indexOf(attitudeReference.back()));
    // The tapes draw through their masks after the compass.
    size_t firstTapeLayer = drawn.size();
    for (size_t i = compassLast; i < drawn.size() && firstTapeLayer == drawn.size(); ++i)
        if (drawn[i].kind == ofPrimitiveKind::LayerBegin) firstTapeLayer = i;
    EXPECT_LT(firstTapeLayer, indexOf(panelFill[0]));
    // Nothing but the panel follows its box up to the minimap inset, which comes last: its
    // captions, values and lines, no layer work.
    size_t insetFirst = drawn.size();
    for (size_t i = indexOf(panelFill[0]); i < drawn.size() && insetFirst == drawn.size(); ++i)
        if (drawn[i].kind == ofPrimitiveKind::LayerBegin) insetFirst = i;
    ASSERT_LT(insetFirst, drawn.size());
    EXPECT_EQ(drawn[insetFirst].layer, 4);  // the minimap's layer, made after the instruments'
    for (size_t i = indexOf(panelFill[0]); i < insetFirst; ++i) {
        EXPECT_EQ(drawn[i].layer, -1) << i;
        if (drawn[i].kind == ofPrimitiveKind::Text) {
            EXPECT_EQ(drawn[i].fontName, "Nord-Regular.ttf") << i;
        }
    }
    EXPECT_FALSE(rec->texts("-12 C").empty());
    EXPECT_EQ(ofGetStyle().color, ofColor::white);
    EXPECT_EQ(ofGetCurrentMatrix(), glm::mat4(1.0f));
}

}  // namespace
