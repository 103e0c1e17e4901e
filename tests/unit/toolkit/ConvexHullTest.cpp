// The compositor's cover shape: the convex outline of what a mask drew, cut to the buffer.
#include <gtest/gtest.h>

#include <algorithm>

#include "ofGLConvexHull.h"

namespace {

// The comparison is exact, so the test needs the hull to return its corners with the very
// coordinates they were given.
bool holds(const std::vector<glm::vec2>& polygon, const glm::vec2& p) {
    return std::any_of(polygon.begin(), polygon.end(), [&](const glm::vec2& v) { return v == p; });
}

TEST(ConvexHull, KeepsOnlyTheOuterCorners) {
    // (5, 5) and (2, 3) lie inside the square and (5, 0) lies on its bottom side, so only the four
    // corners remain. Their order is not checked.
    std::vector<glm::vec2> hull = ofGLConvexHull({{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 0}, {2, 3}});
    ASSERT_EQ(hull.size(), 4u);  // the inner point and the one on an edge go
    for (glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(10, 0), glm::vec2(10, 10), glm::vec2(0, 10)})
        EXPECT_TRUE(holds(hull, corner)) << corner.x << ", " << corner.y;
}

TEST(ConvexHull, DegenerateInputGivesNoPolygon) {
    EXPECT_LT(ofGLConvexHull({}).size(), 3u);
    EXPECT_LT(ofGLConvexHull({{1, 1}, {1, 1}, {1, 1}}).size(), 3u);
    // Collinear points enclose no area, so once they are cut to a box that holds them all, fewer
    // than three corners may remain.
    EXPECT_LT(ofGLClipToBox(ofGLConvexHull({{0, 0}, {5, 5}, {10, 10}}), ofGLRect(0, 0, 20, 20)).size(), 3u);
}

struct ClipCase {
    const char* name;
    ofGLRect box;
    // Expected corner count after the cut.
    size_t corners;  // 0: nothing left
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClipToBox : public ::testing::TestWithParam<ClipCase> {};

// A diamond around (50, 50) reaching 40 pixels out.
TEST_P(ClipToBox, KeepsThePartInsideTheBox) {
    std::vector<glm::vec2> diamond = {{50, 10}, {90, 50}, {50, 90}, {10, 50}};
    std::vector<glm::vec2> cut = ofGLClipToBox(diamond, GetParam().box);
    EXPECT_EQ(cut.size(), GetParam().corners);
    // The 1e-4 slack allows for rounding at the cut points that the clip computes.
    for (const auto& v : cut) {
        EXPECT_GE(v.x, GetParam().box.x0 - 1e-4f);
        EXPECT_LE(v.x, GetParam().box.x1 + 1e-4f);
        EXPECT_GE(v.y, GetParam().box.y0 - 1e-4f);
        EXPECT_LE(v.y, GetParam().box.y1 + 1e-4f);
    }
}

// For leftHalf, the line x = 50 passes through the top and bottom corners, leaving (50, 10), (50,
// 90) and (10, 50): three. For cornerCut, x = 80 replaces (90, 50) by (80, 40) and (80, 60): five.
// The inside box lies wholly in the diamond, so its own four corners remain.
INSTANTIATE_TEST_SUITE_P(Boxes, ClipToBox,
                         ::testing::Values(ClipCase{"around", ofGLRect(0, 0, 100, 100), 4},
                                           ClipCase{"leftHalf", ofGLRect(0, 0, 50, 100), 3},
                                           ClipCase{"cornerCut", ofGLRect(0, 0, 80, 100), 5},
                                           ClipCase{"inside", ofGLRect(40, 40, 60, 60), 4},
                                           ClipCase{"apart", ofGLRect(200, 200, 300, 300), 0},
                                           ClipCase{"empty", ofGLRect(), 0}),
                         [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

}  // namespace
