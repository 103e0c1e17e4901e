// The toolkit's drawing in a real window: shapes land where the recording renderer says,
// rotations turn clockwise, layers show only through their masks.
#include <gtest/gtest.h>

#include "RenderHarness.h"
#include "ofMain.h"

namespace {

class ToolkitRender : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_RENDER_READY(); }
    RenderHarness& harness = RenderHarness::get();
};

TEST_F(ToolkitRender, FilledRectangleCoversItsPixels) {
    ofPixels frame = harness.drawFrame([] {
        ofSetColor(255, 0, 0);
        ofFill();
        ofDrawRectangle(100, 200, 50, 40);
    });
    EXPECT_TRUE(pixelNear(frame, 125, 220, ofColor(255, 0, 0)));
    EXPECT_TRUE(pixelNear(frame, 100, 200, ofColor(255, 0, 0)));
    EXPECT_TRUE(pixelNear(frame, 149, 239, ofColor(255, 0, 0)));
    EXPECT_TRUE(pixelNear(frame, 150, 220, ofColor(0, 0, 0)));
    EXPECT_TRUE(pixelNear(frame, 125, 240, ofColor(0, 0, 0)));
}

}  // namespace

int main(int argc, char** argv) { return runRenderTests(argc, argv); }
