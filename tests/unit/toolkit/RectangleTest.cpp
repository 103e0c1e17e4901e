// Insideness decides which tab or button a mouse press hits: the border belongs to neither.
#include <gtest/gtest.h>

#include <ostream>

#include "ofRectangle.h"

namespace {

struct PointCase {
    float x, y;
    bool inside;
};
void PrintTo(const PointCase& p, std::ostream* out) { *out << p.x << " " << p.y; }

class RectangleInsideTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(RectangleInsideTest, StrictlyInside) {
    const PointCase& p = GetParam();
    ofRectangle box(10, 20, 100, 50);        // x 10..110, y 20..70
    ofRectangle flipped(110, 70, -100, -50);  // the same box given from its other corner
    EXPECT_EQ(box.inside(p.x, p.y), p.inside) << p.x << ", " << p.y;
    EXPECT_EQ(flipped.inside(p.x, p.y), p.inside) << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P(Cases, RectangleInsideTest,
                         ::testing::Values(PointCase{60, 45, true},                            // centre
                                           PointCase{11, 21, true}, PointCase{109, 69, true},  // a pixel in
                                           PointCase{10, 45, false}, PointCase{110, 45, false},  // left, right
                                           PointCase{60, 20, false}, PointCase{60, 70, false},   // top, bottom
                                           PointCase{10, 20, false}, PointCase{110, 70, false},  // corners
                                           PointCase{9, 45, false}, PointCase{60, 71, false}));  // outside

TEST(RectangleTest, EmptyRectangleHoldsNothing) {
    ofRectangle dot(5, 5, 0, 0);
    EXPECT_FALSE(dot.inside(5, 5));
}

TEST(RectangleTest, EdgesAndCentre) {
    ofRectangle box(110, 70, -100, -50);
    EXPECT_EQ(box.getLeft(), 10);
    EXPECT_EQ(box.getRight(), 110);
    EXPECT_EQ(box.getTop(), 20);
    EXPECT_EQ(box.getBottom(), 70);
    EXPECT_EQ(box.getCenter().x, 60);
    EXPECT_EQ(box.getCenter().y, 45);
}

}  // namespace
