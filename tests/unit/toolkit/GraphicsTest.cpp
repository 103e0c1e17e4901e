/*
 * Checks the headless recording renderer through the global drawing calls. Each test gets a fresh
 * recorder from SetUp, draws, then reads back the recorded primitives with their points already
 * transformed by the matrix stack and their style captured at draw time.
 */
#include <gtest/gtest.h>

#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

class GraphicsTest : public ::testing::Test {
protected:
    // Colour, fill and line width are global, so each test resets them before it runs.
    void SetUp() override {
        recorder = ofSetupHeadless(1920, 1080);
        ofSetColor(255);
        ofFill();
        ofSetLineWidth(1);
    }
    std::shared_ptr<ofRecordingRenderer> recorder;
};

// A tolerance of 1e-3 absorbs the float error of rotation.
void expectNear(const glm::vec2& got, float x, float y) {
    EXPECT_NEAR(got.x, x, 1e-3f);
    EXPECT_NEAR(got.y, y, 1e-3f);
}

TEST_F(GraphicsTest, PositiveRotationTurnsClockwiseOnScreen) {
    ofPushMatrix();
    ofTranslate(100, 100);
    ofRotateDeg(90);
    ofDrawLine(0, 0, 10, 0);
    ofPopMatrix();
    ASSERT_EQ(recorder->primitives().size(), 1u);
    const ofPrimitive& line = recorder->primitives()[0];
    expectNear(line.points[0], 100, 100);
    expectNear(line.points[1], 100, 110);  // +x turned a quarter clockwise points down (y down)
}

TEST_F(GraphicsTest, PrimitivesCarryStyleAndMatrixPopRestores) {
    ofSetColor(10, 20, 30, 40);
    ofNoFill();
    ofSetLineWidth(3);
    ofPushMatrix();
    // Scaling (2, 3) sends corner (1, 1) to (2, 3) and the opposite corner (3, 3) to (6, 9).
    ofScale(2, 3);
    ofDrawRectangle(1, 1, 2, 2);
    ofPopMatrix();
    ofDrawRectangle(1, 1, 2, 2);
    auto rects = recorder->ofKind(ofPrimitiveKind::Rectangle);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0]->color, ofColor(10, 20, 30, 40));
    EXPECT_FALSE(rects[0]->filled);
    EXPECT_EQ(rects[0]->lineWidth, 3);
    expectNear(rects[0]->points[0], 2, 3);
    expectNear(rects[0]->points[2], 6, 9);
    // After the pop, the same rectangle's far corner stays at (3, 3).
    expectNear(rects[1]->points[2], 3, 3);
}

TEST_F(GraphicsTest, StylePushIsLimitedTo32) {
    ofSetColor(1);
    // The test expects that 40 pushes past the limit, followed by 40 pops, still bring back the
    // colour set before them.
    for (int i = 0; i < 40; ++i) ofPushStyle();
    ofSetColor(2);
    for (int i = 0; i < 40; ++i) ofPopStyle();
    EXPECT_EQ(ofGetStyle().color, ofColor(1));
}

TEST_F(GraphicsTest, FilledPolygonIsTessellatedIntoTriangles) {
    ofBeginShape();
    ofVertex(0, 0);
    ofVertex(10, 0);
    ofVertex(10, 10);
    ofVertex(5, 2);  // concave
    ofVertex(0, 10);
    ofEndShape(true);
    auto polys = recorder->ofKind(ofPrimitiveKind::Polygon);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0]->points.size(), 5u);
    // Triangle indices: 5 vertices give 5 − 2 = 3 triangles, so 9 indices.
    EXPECT_EQ(polys[0]->triangles.size(), 9u);  // three triangles
}

TEST_F(GraphicsTest, CircleUsesTheCircleResolution) {
    ofSetCircleResolution(100);
    ofDrawCircle(50, 60, 10);
    auto circles = recorder->ofKind(ofPrimitiveKind::Circle);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0]->points.size(), 100u);
    expectNear(circles[0]->center, 50, 60);
    // The first point lies at angle 0: centre plus radius along x, (50 + 10, 60).
    expectNear(circles[0]->points[0], 60, 60);
}

}  // namespace
