// The trend graph and the DATA page in a real window: the value line stands where the graph's
// transform puts it and is cut at the rectangle only when clipping is on; caption and range
// labels show in the bitmap font; the page's graphs have black backgrounds with the yellow
// OMRE lines over the white vane ones, and the flag button shows the flag's state.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DataScene.h"
#include "EventFlag.h"
#include "FlightData.h"
#include "RenderHarness.h"
#include "TrendGraph.h"
#include "ofMain.h"

namespace {

class DataRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_RENDER_READY();
        eventFlag = false;
        ofSetColor(255);
        ofFill();
        ofSetLineWidth(1);
    }
    void TearDown() override { eventFlag = false; }
    RenderHarness& harness = RenderHarness::get();
};

// Pixels of the box (window pixels, ends excluded) for which `test` holds.
size_t countWhere(const ofPixels& frame, int left, int top, int right, int bottom,
                  const std::function<bool(const ofColor&)>& test) {
    size_t n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (test(frame.getColor(x, y))) ++n;
    return n;
}

bool reddish(const ofColor& c) { return c.r > 120 && c.g < 60 && c.b < 60; }

// A red line of 100 samples in (200, 300, 400, 200), range -10 .. 10, lines 3 pixels wide.
std::unique_ptr<TrendGraph> knownGraph(float value, bool clip) {
    auto graph = std::make_unique<TrendGraph>(nullptr, "", 100, false);
    graph->setRange(-10, 10);
    graph->setColor(ofColor(255, 0, 0));
    graph->setLineWidth(3);
    graph->setShowRangeLabels(false);
    graph->setShowCaption(false);
    graph->setClipToRect(clip);
    for (int i = 0; i < 100; ++i) graph->update(value);
    return graph;
}

TEST_F(DataRender, LineStandsWhereTheTransformPutsIt) {
    auto graph = knownGraph(0, true);
    ofPixels frame = harness.drawFrame([&] { graph->draw(200, 300, 400, 200); });
    // 0 of -10 .. 10 over the 188 plot rows: y = 499 - 10 x 187 / 20 = 405.5.
    EXPECT_TRUE(pixelNear(frame, 400, 405, ofColor(255, 0, 0), 40));
    EXPECT_EQ(countWhere(frame, 390, 395, 410, 401, reddish), 0u);
    EXPECT_EQ(countWhere(frame, 390, 410, 410, 416, reddish), 0u);
    // The history spans the width: the oldest sample at the left edge, the newest 4 short of the right.
    EXPECT_GT(countWhere(frame, 200, 403, 206, 409, reddish), 0u);
    EXPECT_EQ(countWhere(frame, 598, 403, 610, 409, reddish), 0u);
    saveScreenshot(frame, "trend-graph");
}

TEST_F(DataRender, LineIsCutAtTheRectangleOnlyWhenClipping) {
    // 20 lies above the range: y = 499 - 30 x 187 / 20 = 218.5, above the rectangle's top at 300.
    for (bool clip : {true, false}) {
        SCOPED_TRACE(clip);
        auto graph = knownGraph(20, clip);
        ofPixels frame = harness.drawFrame([&] { graph->draw(200, 300, 400, 200); });
        const size_t outside = countWhere(frame, 250, 212, 550, 225, reddish);
        if (clip)
            EXPECT_EQ(outside, 0u);
        else
            EXPECT_GT(outside, 250u);
        // Nothing outside the rectangle is left clipped after the draw.
        ofPixels after = harness.drawFrame([&] {
            graph->draw(200, 300, 400, 200);
            ofSetColor(0, 255, 0);
            ofDrawRectangle(50, 50, 20, 20);
        });
        EXPECT_TRUE(pixelNear(after, 60, 60, ofColor(0, 255, 0)));
    }
}

TEST_F(DataRender, CaptionAndRangeLabelsInTheBitmapFont) {
    TrendGraph graph(nullptr, "AoA - OMRE VS VANE", 10, false);
    graph.setColor(ofColor(255, 255, 0));
    graph.setRange(-35, 35);
    graph.setShowGrid(false);
    ofPixels frame = harness.drawFrame([&] { graph.draw(200, 300, 400, 200); });
    // The caption: 18 characters of 8 pixels from x = 400 - 72, its baseline at y = 315.
    auto yellow = [](const ofColor& c) { return c.r > 150 && c.g > 150 && c.b < 80; };
    EXPECT_GT(countWhere(frame, 328, 303, 472, 318, yellow), 100u);
    EXPECT_EQ(countWhere(frame, 200, 300, 326, 320, yellow), 0u);
    EXPECT_EQ(countWhere(frame, 474, 300, 600, 320, yellow), 0u);
    // "+35.00" at (201, 315) and "-35.00" at (201, 493), in grey 85.
    auto grey = [](const ofColor& c) { return c.r > 60 && c.r < 110 && c.g > 60 && c.g < 110 && c.b > 60 && c.b < 110; };
    EXPECT_GT(countWhere(frame, 200, 303, 250, 318, grey), 30u);
    EXPECT_GT(countWhere(frame, 200, 481, 250, 496, grey), 30u);
    saveScreenshot(frame, "trend-graph-texts");
}

class DataPageRender : public DataRender {
protected:
    void SetUp() override {
        DataRender::SetUp();
        harness.data().write("settings.ini", "[DATA]\r\nmeasurement_system = 1");
        page = std::make_unique<DataScene>();
        page->setup();
    }
    ofPixels frameWith(const FlightData& data) {
        return harness.drawFrame([&] {
            page->update(data);
            page->draw();
            ofSetColor(255);
        });
    }
    std::unique_ptr<DataScene> page;
};

TEST_F(DataPageRender, OverlaysYellowOverWhiteOnBlack) {
    FlightData data;
    data.aoaVane.value = data.aoaOmre.value = 10;
    data.aosVane.value = data.aosOmre.value = -15;
    ofPixels frame;
    for (int i = 0; i < 200; ++i) frame = frameWith(data);  // the smoothed lines reach 10
    // Upper graph (996.288, 651.888, 528, 181.44): black away from grid and lines.
    EXPECT_TRUE(pixelNear(frame, 1306, 701, ofColor(0, 0, 0), 24));
    EXPECT_TRUE(pixelNear(frame, 1306, 914, ofColor(0, 0, 0), 24));
    EXPECT_TRUE(pixelNear(frame, 1306, 640, ofColor(169, 169, 169), 6));  // the page between title and graph
    // 10 of -35 .. 35 on 169.44 plot rows: y = 832.328 - 45 x 168.44 / 70 = 724.0; the newest
    // of 201 samples is 201 / 3600 of the width from the left edge. Yellow, not white, there.
    // A one-pixel line between two rows lights them faintly: judged by hue, not brightness.
    auto yellow = [](const ofColor& c) { return c.r > 40 && c.g > 40 && c.b * 3 < c.r; };
    auto white = [](const ofColor& c) { return c.r > 100 && c.b * 3 >= c.r * 2; };  // not the faint grid
    EXPECT_GT(countWhere(frame, 1003, 720, 1026, 729, yellow), 5u);
    EXPECT_EQ(countWhere(frame, 1003, 720, 1026, 729, white), 0u);
    // -15 on the lower graph: y = 864.432 + 180.44 - 20 x 168.44 / 70 = 996.7.
    EXPECT_GT(countWhere(frame, 1003, 992, 1026, 1001, yellow), 5u);
    EXPECT_EQ(countWhere(frame, 1003, 992, 1026, 1001, white), 0u);
    saveScreenshot(frame, "data-page");
}

TEST_F(DataPageRender, FlagButtonShowsTheFlag) {
    FlightData data;
    // Inside the button (1764.48 .. 1894.08 x 971.136 .. 1048.896), left of the label.
    EXPECT_TRUE(pixelNear(frameWith(data), 1772, 1010, ofColor(0, 0, 0)));
    page->mousePressed(1800, 1000, 0);
    EXPECT_TRUE(pixelNear(frameWith(data), 1772, 1010, ofColor(255, 0, 0)));
    page->mousePressed(1800, 1000, 0);
    EXPECT_TRUE(pixelNear(frameWith(data), 1772, 1010, ofColor(0, 0, 0)));
}

}  // namespace

int main(int argc, char** argv) { return runRenderTests(argc, argv); }
