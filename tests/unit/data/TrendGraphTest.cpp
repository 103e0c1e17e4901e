/*
 * Tests how TrendGraph keeps its sample history, smoothed values and range bounds, and what it
 * hands the renderer when drawn. It also tests the SampleHistory ring and the free geometry
 * functions trendLineTransform and trendScissorBox on their own. The fixture sets up a fresh
 * headless 1920 by 1080 window before each test and keeps the recording renderer. Its helpers pick
 * recorded primitives out by kind or by mesh mode, so tests can assert positions, colours and
 * order. The tests run in two groups, samples and range first and drawing second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TrendGraph.h"
#include "TrendGraphGeometry.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

// Quiet NaN, passed to update as a sample that is not a number, and elsewhere as a bad sample
// count or grid spacing.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Copies the history oldest first, through size and operator[], so a whole sequence can be
// compared with one EXPECT_EQ.
std::vector<float> history(const SampleHistory& h) {
    std::vector<float> out;
    for (size_t i = 0; i < h.size(); ++i) out.push_back(h[i]);
    return out;
}

class TrendGraphTest : public ::testing::Test {
protected:
    // Each test starts from a new headless setup, and the recorder it returns holds every
    // primitive submitted from then on.
    void SetUp() override { recorder = ofSetupHeadless(1920, 1080); }

    // The graph's line meshes as drawn, in order (value line first).
    std::vector<const ofPrimitive*> lines() const {
        // Keeping only line-strip meshes leaves out the grid, which is a LINES mesh.
        return recorder->where([](const ofPrimitive& p) {
            return p.kind == ofPrimitiveKind::Mesh && p.mesh->getMode() == OF_PRIMITIVE_LINE_STRIP;
        });
    }
    const ofPrimitive* grid() const {
        auto found = recorder->where([](const ofPrimitive& p) {
            return p.kind == ofPrimitiveKind::Mesh && p.mesh->getMode() == OF_PRIMITIVE_LINES;
        });
        // Null unless exactly one LINES mesh was recorded, so a grid drawn twice also fails the
        // ASSERT_NE checks.
        return found.size() == 1 ? found.front() : nullptr;
    }
    // Window pixels of vertex i of a drawn line mesh.
    static glm::vec2 onScreen(const ofPrimitive& mesh, size_t i) {
        const glm::vec3 v = mesh.mesh->getVertices().at(i);
        // Vertices are stored as sample index and value. The primitive's matrix maps them to
        // window pixels, and w = 1 lets its translation apply.
        const glm::vec4 p = mesh.matrix * glm::vec4(v, 1);
        return {p.x, p.y};
    }
    std::vector<std::string> bitmapTexts() const {
        std::vector<std::string> out;
        for (auto* p : recorder->ofKind(ofPrimitiveKind::BitmapText)) out.push_back(p->text);
        return out;
    }

    std::shared_ptr<ofRecordingRenderer> recorder;
};

// ---- samples and range --------------------------------------------------------------------

TEST_F(TrendGraphTest, AutomaticRangeStartsAroundTheSource) {
    struct Case {
        const char* what;
        bool withSource;
        float source, low, high;
    };
    // With a source s, the bounds start at s * 0.99 and s * 1.01. For 10 that gives 9.9 and 10.1.
    // For -10 it gives -9.9 and -10.1, so low ends up above high. With no source they start at -1
    // .. 1.
    for (const Case& c : {Case{"no source", false, 0, -1, 1}, Case{"source 10", true, 10, 9.9f, 10.1f},
                          Case{"source 0", true, 0, 0, 0}, Case{"source -10, reversed", true, -10, -9.9f, -10.1f}}) {
        SCOPED_TRACE(c.what);
        float watched = c.source;
        TrendGraph graph(c.withSource ? &watched : nullptr, "", 10, false);
        EXPECT_FLOAT_EQ(graph.getDataLow(), c.low);
        EXPECT_FLOAT_EQ(graph.getDataHigh(), c.high);
        EXPECT_FLOAT_EQ(graph.getRangeLow(), c.low);  // automatic by default
    }
}

TEST_F(TrendGraphTest, FirstSampleSeedsTheSmoothedValueOnlyWhenItIsANumber) {
    float watched = 5;
    // When a source is given, a NaN sample stores the source value, 5. The smoothed value then
    // blends from 0: 0 * 0.9 + 5 * 0.1 = 0.5.
    TrendGraph pulled(&watched, "", 10, false);
    pulled.setShowSmoothed(true);
    pulled.update(kNaN);
    EXPECT_EQ(history(pulled.getValues()), std::vector<float>{5});
    EXPECT_FLOAT_EQ(pulled.getSmoothedValues().back(), 0.5f);  // from 0 with the factor 0.1

    TrendGraph pushed(&watched, "", 10, false);
    pushed.setShowSmoothed(true);
    pushed.update(5);
    EXPECT_FLOAT_EQ(pushed.getSmoothedValues().back(), 5);
}

TEST_F(TrendGraphTest, ResetKeepsTheSmoothedValueAndSeedsItAnewFromANumber) {
    float watched = 20;
    TrendGraph graph(&watched, "", 10, false);
    graph.setShowSmoothed(true);
    // The first number seeds the smoothed value with 10. Then -50 gives 10 * 0.9 - 50 * 0.1 = 4,
    // which reset leaves in place.
    graph.update(10);
    graph.update(-50);
    graph.reset();
    EXPECT_TRUE(graph.getValues().empty());
    EXPECT_TRUE(graph.getSmoothedValues().empty());
    EXPECT_EQ(graph.getDataLow(), -1);
    EXPECT_EQ(graph.getDataHigh(), 1);
    graph.update(kNaN);  // first update again, but NaN: the old smoothed value (4) goes on
    EXPECT_FLOAT_EQ(graph.getSmoothedValues().back(), 20 * 0.1f + 4 * 0.9f);
    graph.reset();
    graph.update(3);
    EXPECT_FLOAT_EQ(graph.getSmoothedValues().back(), 3);
}

TEST_F(TrendGraphTest, DroppingTheExtremeNarrowsTheRangeAtOnce) {
    // Only three samples are kept. Adding 0.2 drops -5, and the low bound follows at once rather
    // than waiting for a sixtieth update.
    TrendGraph graph(nullptr, "", 3, false);
    for (float v : {-5.0f, 0.5f, -0.5f}) graph.update(v);
    EXPECT_EQ(graph.getDataLow(), -5);
    graph.update(0.2f);
    EXPECT_EQ(history(graph.getValues()), (std::vector<float>{0.5f, -0.5f, 0.2f}));
    EXPECT_FLOAT_EQ(graph.getDataLow(), -0.5f);
    EXPECT_FLOAT_EQ(graph.getDataHigh(), 0.5f);
}

TEST_F(TrendGraphTest, RangeIsRecomputedOnEverySixtiethUpdate) {
    TrendGraph graph(nullptr, "", 1000, false);
    // The values are 0.25 .. 0.259 as i % 10 runs 0 .. 9. The first 59 updates leave the starting
    // -1 .. 1 in place.
    for (int i = 0; i < 59; ++i) graph.update(0.25f + 0.001f * static_cast<float>(i % 10));
    EXPECT_EQ(graph.getDataLow(), -1);
    EXPECT_EQ(graph.getDataHigh(), 1);
    // The sixtieth update recomputes the bounds from the whole history: min 0.25, max 0.259.
    graph.update(0.25f);
    EXPECT_FLOAT_EQ(graph.getDataLow(), 0.25f);
    EXPECT_FLOAT_EQ(graph.getDataHigh(), 0.259f);
    // Narrowing only: the next pass does not widen back to -1 .. 1.
    for (int i = 0; i < 60; ++i) graph.update(0.255f);
    EXPECT_FLOAT_EQ(graph.getDataLow(), 0.25f);
    EXPECT_FLOAT_EQ(graph.getDataHigh(), 0.259f);
}

TEST_F(TrendGraphTest, RangeFollowingTheDataTakesTheExtremesOutright) {
    TrendGraph graph(nullptr, "", 100, false);
    graph.setRangeFollowsData(true);
    // The values cycle through -10 .. -14. Both lie below the starting -1 .. 1, and in this mode
    // they still become the bounds.
    for (int i = 0; i < 60; ++i) graph.update(-10.0f - static_cast<float>(i % 5));
    EXPECT_EQ(graph.getDataHigh(), -10);
    EXPECT_EQ(graph.getDataLow(), -14);
}

TEST_F(TrendGraphTest, LoweringMaxSamplesDropsSeveralAtTheNextUpdate) {
    TrendGraph graph(nullptr, "", 10, false);
    for (int i = 0; i < 10; ++i) graph.update(static_cast<float>(i));
    // The new limit does not trim until the next update. That update appends 10 and then drops
    // down to four, so 0 .. 10 becomes 7 .. 10.
    graph.setMaxSamples(4);
    EXPECT_EQ(graph.getValues().size(), 10u);
    graph.update(10);
    EXPECT_EQ(history(graph.getValues()), (std::vector<float>{7, 8, 9, 10}));
}

TEST_F(TrendGraphTest, SampleCountBelowOneIsHeldAtOne) {
    // 0.9 is not rounded up, and NaN is not taken as unlimited. Every one of these keeps a single
    // sample.
    for (float kept : {0.0f, -3.0f, 0.9f, kNaN}) {
        SCOPED_TRACE(kept);
        TrendGraph graph(nullptr, "", kept, false);
        graph.update(1);
        graph.update(2);
        EXPECT_EQ(history(graph.getValues()), std::vector<float>{2});
    }
    TrendGraph graph(nullptr, "", 5, false);
    graph.setMaxSamples(-5);
    graph.update(1);
    graph.update(2);
    EXPECT_EQ(graph.getValues().size(), 1u);
}

TEST_F(TrendGraphTest, NaNWithoutASourceIsStoredAndLeavesTheBounds) {
    TrendGraph graph(nullptr, "", 100, false);
    // A NaN is kept as it is, and the recompute on the sixtieth update finds no number to take
    // bounds from.
    for (int i = 0; i < 60; ++i) graph.update(kNaN);  // the 60th recomputes
    EXPECT_EQ(graph.getValues().size(), 60u);
    EXPECT_TRUE(std::isnan(graph.getValues().back()));
    EXPECT_EQ(graph.getDataLow(), -1);
    EXPECT_EQ(graph.getDataHigh(), 1);
}

TEST_F(TrendGraphTest, RangeModesChooseTheBounds) {
    TrendGraph graph(nullptr, "", 10, false);
    // This one sample has already widened the data high to 7, while the data low stays at the
    // starting -1.
    graph.update(7);
    graph.setRange(-35, 35);
    EXPECT_EQ(graph.getRangeLow(), -35);
    EXPECT_EQ(graph.getRangeHigh(), 35);
    // Fixing only the lower bound lets the upper one follow the data high.
    graph.setLowerBound(-2);
    EXPECT_EQ(graph.getRangeLow(), -2);
    EXPECT_EQ(graph.getRangeHigh(), 7);
    graph.setAutoRange();
    EXPECT_EQ(graph.getRangeLow(), -1);
    EXPECT_EQ(graph.getRangeHigh(), 7);
}

TEST(SampleHistoryTest, KeepsOrderAcrossTheRingsEndAndGrowth) {
    SampleHistory h;
    // Reserving four slots and popping once past three makes the 40 pushes wrap around the ring's
    // end many times.
    h.reserve(4);
    for (int i = 0; i < 40; ++i) {
        h.push_back(static_cast<float>(i));
        if (h.size() > 3) h.pop_front();
    }
    EXPECT_EQ(history(h), (std::vector<float>{37, 38, 39}));
    for (int i = 40; i < 60; ++i) h.push_back(static_cast<float>(i));  // grows past the ring
    EXPECT_EQ(h.size(), 23u);
    EXPECT_EQ(h.front(), 37);
    EXPECT_EQ(h.back(), 59);
    h.clear();
    // Popping an empty history leaves it empty and does not fail.
    h.pop_front();
    EXPECT_TRUE(h.empty());
}

// ---- drawing ------------------------------------------------------------------------------

TEST_F(TrendGraphTest, RangeLabelsInFixedNotation) {
    struct Case {
        float low, high;
        int precision;
        std::vector<std::string> labels;
    };
    // The high label is printed first with a "+" in front, even when it is negative ("+-2.50"). A
    // precision of 20 prints 15 decimals, and -3 prints none.
    for (const Case& c : {Case{-35, 35, 2, {"+35.00", "-35.00"}}, Case{-5, -2.5f, 2, {"+-2.50", "-5.00"}},
                          Case{-35, 35, 20, {"+35.000000000000000", "-35.000000000000000"}},
                          Case{-35, 35, -3, {"+35", "-35"}}}) {
        SCOPED_TRACE(c.labels[0]);
        recorder->clear();
        TrendGraph graph(nullptr, "", 10, false);
        graph.setShowCaption(false);
        graph.setRange(c.low, c.high);
        graph.setPrecision(c.precision);
        graph.draw(100, 200, 300, 120);
        ASSERT_EQ(bitmapTexts(), c.labels);
        auto texts = recorder->ofKind(ofPrimitiveKind::BitmapText);
        // The top label sits at (x + 1, y + 15) = (101, 215) and the bottom one at y + h - 7 =
        // 313.
        EXPECT_EQ(texts[0]->points[0], glm::vec2(101, 215));
        EXPECT_EQ(texts[1]->points[0], glm::vec2(101, 313));
        EXPECT_EQ(texts[0]->color, ofColor(85, 85, 85, 255));
    }
}

TEST_F(TrendGraphTest, CaptionIsCentredAtEightPixelsACharacter) {
    TrendGraph graph(nullptr, "AoA - OMRE VS VANE", 10, false);
    graph.setColor(ofColor(255, 255, 0));
    graph.setShowRangeLabels(false);
    graph.draw(100, 200, 300, 120);
    auto caption = recorder->texts("AoA - OMRE VS VANE");
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_EQ(caption[0]->kind, ofPrimitiveKind::BitmapText);
    // There are 18 characters at 8 pixels, so the caption is 144 wide. It is centred on x + w / 2
    // = 250, which puts it at 250 - 72 = 178, on the top label's row.
    EXPECT_EQ(caption[0]->points[0], glm::vec2(250 - 72, 215));
    EXPECT_EQ(caption[0]->color, ofColor(255, 255, 0));
}

TEST_F(TrendGraphTest, GuidesStrictlyInsideTheRangeOnly) {
    TrendGraph graph(nullptr, "", 10, false);
    graph.setShowGrid(false);
    graph.setRange(-35, 35);
    graph.setShowGuideLabels(true);
    // Only 0 and 17.5 are drawn. The guides at 35 and -35 lie on the bounds, and 50 lies outside
    // them.
    for (float g : {0.0f, 35.0f, -35.0f, 17.5f, 50.0f}) graph.addGuide(g, ofColor(0, 255, 0));
    graph.draw(100, 200, 300, 120);
    auto guides = recorder->ofKind(ofPrimitiveKind::Line);
    ASSERT_EQ(guides.size(), 2u);
    EXPECT_EQ(guides[0]->points[0], glm::vec2(100, 260));  // y + h / 2
    EXPECT_EQ(guides[0]->points[1], glm::vec2(400, 260));
    EXPECT_EQ(guides[0]->color, ofColor(0, 255, 0, 64));
    // Guides span the whole rectangle height, not the plot rows: 17.5 is a quarter of the 70-wide
    // range, so 120 / 4 = 30 pixels above mid-height, at 230.
    EXPECT_EQ(guides[1]->points[0].y, 230);
    auto labels = recorder->texts("0.00");
    ASSERT_EQ(labels.size(), 1u);
    // The label is drawn 10 pixels right of and 10 below the start of its guide, with alpha 50
    // against the line's 64.
    EXPECT_EQ(labels[0]->points[0], glm::vec2(110, 270));
    EXPECT_EQ(labels[0]->color, ofColor(0, 255, 0, 50));
}

TEST_F(TrendGraphTest, GridLinesForARectangle) {
    TrendGraph graph(nullptr, "", 10, false);
    graph.draw(10, 20, 100, 130);
    const ofPrimitive* g = grid();
    ASSERT_NE(g, nullptr);
    // Two vertices per line, each pair one segment: three horizontal lines at y 20, 60 and 100,
    // then two vertical ones at x 30 and 70.
    const std::vector<glm::vec3> expected = {{10, 20, 0},  {110, 20, 0}, {10, 60, 0}, {110, 60, 0},
                                             {10, 100, 0}, {110, 100, 0}, {30, 20, 0}, {30, 150, 0},
                                             {70, 20, 0},  {70, 150, 0}};
    EXPECT_EQ(g->mesh->getVertices(), expected);
    EXPECT_EQ(g->color, ofColor(255, 255, 255, 16));
    EXPECT_EQ(g->lineWidth, 1);
    // Drawn without multisampling, which comes back on after it.
    const auto& all = recorder->primitives();
    auto at = std::find_if(all.begin(), all.end(), [g](const ofPrimitive& p) { return &p == g; });
    ASSERT_TRUE(at != all.begin() && at + 1 != all.end());
    EXPECT_EQ((at - 1)->kind, ofPrimitiveKind::MultisampleOff);
    EXPECT_EQ((at + 1)->kind, ofPrimitiveKind::MultisampleOn);
}

TEST_F(TrendGraphTest, GridSpacingBelowOnePixelDrawsNoGrid) {
    // A mesh is still submitted for each of these spacings, but it has no vertices.
    for (float spacing : {0.5f, 0.0f, -40.0f, kNaN}) {
        SCOPED_TRACE(spacing);
        recorder->clear();
        TrendGraph graph(nullptr, "", 10, false);
        graph.setGridSpacing(spacing);
        graph.draw(10, 20, 100, 130);
        const ofPrimitive* g = grid();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->mesh->getNumVertices(), 0u);
    }
}

TEST_F(TrendGraphTest, GridIsRebuiltOnlyWhenTheRectangleChanges) {
    TrendGraph graph(nullptr, "", 10, false);
    graph.draw(10, 20, 100, 130);
    // The spacing changes without the rectangle changing, so the next draw reuses the cached grid.
    graph.setGridSpacing(20);
    recorder->clear();
    graph.draw(10, 20, 100, 130);
    EXPECT_EQ(grid()->mesh->getNumVertices(), 10u);  // still the 40-pixel grid
    recorder->clear();
    graph.draw(10, 20, 100, 131);
    // One pixel taller with the 20-pixel spacing in effect, the grid is rebuilt: 6 horizontal and
    // 5 vertical lines, two vertices each.
    EXPECT_EQ(grid()->mesh->getNumVertices(), 2u * (6 + 5));
}

TEST_F(TrendGraphTest, ScissorBoxIsTruncatedAndAlwaysEnded) {
    struct Case {
        float x, y, w, h;
        ofScissorBox box;
    };
    // The box's y counts from the window bottom: 1080 - 200 - 120 = 760. Fractions are truncated:
    // 1080 - 200.2 - 120.5 = 759.3 becomes 759, 300.9 becomes 300, and 120.5 becomes 120.
    for (const Case& c : {Case{100, 200, 300, 120, {100, 760, 300, 120}},
                          Case{100.7f, 200.2f, 300.9f, 120.5f, {100, 759, 300, 120}}}) {
        recorder->clear();
        TrendGraph graph(nullptr, "", 10, false);
        graph.setClipToRect(true);
        graph.update(1);
        graph.draw(c.x, c.y, c.w, c.h);
        const auto& all = recorder->primitives();
        ASSERT_GE(all.size(), 3u);
        auto begins = recorder->ofKind(ofPrimitiveKind::ScissorBegin);
        ASSERT_EQ(begins.size(), 1u);
        EXPECT_EQ(begins[0]->points[0], glm::vec2(c.box.x, c.box.y));
        EXPECT_EQ(begins[0]->points[1], glm::vec2(c.box.w, c.box.h));
        EXPECT_EQ(recorder->ofKind(ofPrimitiveKind::ScissorEnd).size(), 1u);
        EXPECT_EQ(all.back().kind, ofPrimitiveKind::ScissorEnd);  // after the lines
    }
    // Called directly, without drawing, with the window height passed in, it gives the same
    // flipped y.
    ofScissorBox free = trendScissorBox(100, 200, 300, 120, 1080);
    EXPECT_EQ(free.y, 760);

    recorder->clear();
    TrendGraph unclipped(nullptr, "", 10, false);
    unclipped.update(1);
    unclipped.draw(100, 200, 300, 120);
    EXPECT_TRUE(recorder->ofKind(ofPrimitiveKind::ScissorBegin).empty());
}

TEST_F(TrendGraphTest, TransformPutsTheRangeOnThePlotRows) {
    // Label margin on: the plot is the lower 108 rows of a 120-pixel rectangle at y = 0.
    TrendLineTransform t = trendLineTransform(0, 0, 300, 120, 108, 100, -35, 35, false);
    // With the margin, the plot rows run from 120 - 108 = 12 down to the last row, 119. So 35 maps
    // to 12, -35 to 119, and 0 to the middle, 65.5.
    EXPECT_NEAR(t.apply(0, 35).y, 12, 1e-4);
    EXPECT_NEAR(t.apply(0, -35).y, 119, 1e-4);
    EXPECT_NEAR(t.apply(0, 0).y, 65.5f, 1e-4);
    EXPECT_FLOAT_EQ(t.apply(0, 0).x, 0);
    // Each of the 100 kept samples takes 300 / 100 = 3 pixels, so index 99 lands at 297.
    EXPECT_FLOAT_EQ(t.apply(99, 0).x, 297);

    TrendLineTransform mirrored = trendLineTransform(0, 0, 300, 120, 108, 100, -35, 35, true);
    // Mirrored, index i maps to 300 - 3i, so sample 0 is at the right edge.
    EXPECT_FLOAT_EQ(mirrored.apply(0, 0).x, 300);
    EXPECT_FLOAT_EQ(mirrored.apply(99, 0).x, 3);  // the newest, one step right of the left edge
}

TEST_F(TrendGraphTest, RangeOfNoHeightDrawsFlatAtMidHeight) {
    for (float high : {5.0f, std::numeric_limits<float>::infinity()}) {
        TrendLineTransform t = trendLineTransform(0, 0, 300, 120, 108, 100, 5, high, false);
        // With low equal to high, or an infinite high, every value maps to (12 + 119) / 2 = 65.5.
        for (float v : {-100.0f, 5.0f, 100.0f}) EXPECT_FLOAT_EQ(t.apply(3, v).y, (119 + 12) / 2.0f);
    }
}

TEST_F(TrendGraphTest, DrawnLinesGoThroughTheTransform) {
    struct Case {
        const char* what;
        bool mirrored, margin;
        float newestX, topRow;
    };
    // x 100, w 300, 100 samples kept, 100 samples given: a step of 3 pixels.
    for (const Case& c : {Case{"plain", false, true, 397, 212}, Case{"mirrored", true, true, 103, 212},
                          Case{"no margin", false, false, 397, 200}}) {
        SCOPED_TRACE(c.what);
        recorder->clear();
        TrendGraph graph(nullptr, "", 100, false);
        graph.setRange(-35, 35);
        graph.setMirrored(c.mirrored);
        graph.setLabelMargin(c.margin);
        // The oldest 99 samples sit at the bottom row, 200 + 119 = 319. The newest, 35, sits at
        // the top plot row: 212 with the margin, 200 without.
        for (int i = 0; i < 99; ++i) graph.update(-35);
        graph.update(35);
        graph.draw(100, 200, 300, 120);
        auto drawn = lines();
        ASSERT_EQ(drawn.size(), 1u);
        const ofPrimitive& line = *drawn[0];
        ASSERT_EQ(line.mesh->getNumVertices(), 100u);
        EXPECT_FALSE(line.filled);
        EXPECT_NEAR(onScreen(line, 0).x, c.mirrored ? 400 : 100, 1e-3);
        EXPECT_NEAR(onScreen(line, 0).y, 319, 1e-3);
        EXPECT_NEAR(onScreen(line, 99).x, c.newestX, 1e-3);
        EXPECT_NEAR(onScreen(line, 99).y, c.topRow, 1e-3);
    }
}

TEST_F(TrendGraphTest, HistoryNotYetFullCoversPartOfTheWidth) {
    TrendGraph graph(nullptr, "", 100, false);
    graph.setRange(-1, 1);
    for (int i = 0; i < 10; ++i) graph.update(0);
    graph.draw(100, 200, 300, 120);
    const ofPrimitive& line = *lines().at(0);
    // The step stays at 300 / 100 = 3 pixels per kept slot, so ten samples reach only 100 + 9 * 3
    // = 127 rather than stretching across.
    EXPECT_NEAR(onScreen(line, 9).x, 127, 1e-3);
}

TEST_F(TrendGraphTest, SampleStepThinsTheVertices) {
    struct Case {
        int step;
        std::vector<float> indices;
    };
    // A step of 3 keeps indices 0, 3, 6 and 9. A step of zero or below draws every sample.
    for (const Case& c : {Case{3, {0, 3, 6, 9}}, Case{0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{-2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}}) {
        recorder->clear();
        TrendGraph graph(nullptr, "", 10, false);
        graph.setSampleStep(c.step);
        for (int i = 0; i < 10; ++i) graph.update(static_cast<float>(i));
        graph.draw(0, 0, 100, 100);
        std::vector<float> indices;
        // Vertex x holds the sample index, because the mesh is stored before the transform.
        for (const glm::vec3& v : lines().at(0)->mesh->getVertices()) indices.push_back(v.x);
        EXPECT_EQ(indices, c.indices);
    }
}

TEST_F(TrendGraphTest, SmoothedLineGoesOverTheDimmedValueLine) {
    TrendGraph graph(nullptr, "", 10, false);
    graph.setColor(ofColor(255, 255, 255, 255));
    graph.setShowSmoothed(true);
    graph.setLineWidth(2);
    graph.update(4);
    graph.update(8);
    graph.draw(0, 0, 100, 100);
    auto drawn = lines();
    ASSERT_EQ(drawn.size(), 2u);
    // The value line is dimmed to 63 per channel with its alpha kept. Both lines take the width
    // set on the graph.
    EXPECT_EQ(drawn[0]->color, ofColor(63, 63, 63, 255));
    EXPECT_EQ(drawn[1]->color, ofColor(255, 255, 255, 255));
    EXPECT_EQ(drawn[0]->lineWidth, 2);
    // The smoothed line is seeded with 4, then takes 8 * 0.1 + 4 * 0.9 = 4.4. Its vertex y is that
    // value, not a pixel row.
    EXPECT_FLOAT_EQ(drawn[1]->mesh->getVertices()[1].y, 8 * 0.1f + 4 * 0.9f);
    EXPECT_EQ(drawn[0]->matrix, drawn[1]->matrix);
}

TEST_F(TrendGraphTest, DrawLeavesTheStyleAsItFoundIt) {
    // A style unlike anything draw uses, so a leak of colour, fill or width from the caption,
    // guide or lines would show.
    ofSetColor(1, 2, 3, 4);
    ofFill();
    ofSetLineWidth(5);
    TrendGraph graph(nullptr, "caption", 10, false);
    graph.setShowSmoothed(true);
    graph.addGuide(0, ofColor(9, 9, 9));
    graph.update(0.5f);
    graph.draw(0, 0, 100, 100);
    EXPECT_EQ(ofGetStyle().color, ofColor(1, 2, 3, 4));
    EXPECT_TRUE(ofGetStyle().filled);
    EXPECT_EQ(ofGetStyle().lineWidth, 5);
    // Every matrix draw pushes must also be popped.
    EXPECT_EQ(ofGetCurrentMatrix(), glm::mat4(1.0f));
}

TEST_F(TrendGraphTest, AutoUpdateSamplesOncePerDrawAfterTakingTheBounds) {
    float watched = 0;
    // The source is 0 at construction, so the bounds start at 0 .. 0.
    TrendGraph graph(&watched, "", 10, true);
    graph.setShowCaption(false);
    watched = 10;
    graph.draw(0, 0, 100, 100);
    // The labels come from the bounds held before this draw samples 10. The high label is "+0.00",
    // and the low one has no sign added.
    EXPECT_EQ(bitmapTexts(), (std::vector<std::string>{"+0.00", "0.00"}));  // bounds before the sample
    EXPECT_EQ(history(graph.getValues()), std::vector<float>{10});
    recorder->clear();
    graph.draw(0, 0, 100, 100);
    // The sample 10 taken by the previous draw has widened the high bound, while the low stays at
    // 0.
    EXPECT_EQ(bitmapTexts(), (std::vector<std::string>{"+10.00", "0.00"}));
    EXPECT_EQ(graph.getValues().size(), 2u);
}

TEST_F(TrendGraphTest, BackgroundFillsTheRectangleUnlessHidden) {
    TrendGraph graph(nullptr, "", 10, false);
    // A fully transparent colour is still drawn as a rectangle. Only setShowBackground(false)
    // removes it.
    graph.setBackgroundColor(ofColor(0, 0, 0, 0));
    graph.draw(10, 20, 100, 50);
    auto fills = recorder->ofKind(ofPrimitiveKind::Rectangle);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->points[0], glm::vec2(10, 20));
    // Corner 0 is the top-left and corner 2 the bottom-right, at (x + w, y + h) = (110, 70).
    EXPECT_EQ(fills[0]->points[2], glm::vec2(110, 70));
    EXPECT_EQ(fills[0]->color, ofColor(0, 0, 0, 0));
    recorder->clear();
    graph.setShowBackground(false);
    graph.draw(10, 20, 100, 50);
    EXPECT_TRUE(recorder->ofKind(ofPrimitiveKind::Rectangle).empty());
}

}  // namespace
