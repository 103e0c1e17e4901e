// Clamp and linear map: the tapes, the attitude picture and the trend graphs scale with them.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "ofMath.h"

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

struct MapCase {
    float v, a, b, c, d, expected;
};
void PrintTo(const MapCase& m, std::ostream* out) {
    *out << m.v << " from " << m.a << " to " << m.b << " onto " << m.c << " to " << m.d;
}

class MapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapTest, LinearUnclampedOrStartWhenRangeIsEmpty) {
    const MapCase& m = GetParam();
    EXPECT_FLOAT_EQ(ofMap(m.v, m.a, m.b, m.c, m.d), m.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapTest,
    ::testing::Values(MapCase{5, 0, 10, 0, 100, 50},           // inside
                      MapCase{15, 0, 10, 0, 100, 150},         // beyond the end: not clamped
                      MapCase{-5, 0, 10, 0, 100, -50},         // before the start: not clamped
                      MapCase{2, 0, 10, 100, 0, 80},           // falling output range
                      MapCase{2, 10, 0, 0, 100, 80},           // falling input range
                      MapCase{7, 3, 3, 40, 90, 40},            // empty input range gives c
                      MapCase{7, 0, kEpsilon / 2, 40, 90, 40}, // narrower than epsilon gives c
                      MapCase{1 + kEpsilon, 1, 1 + kEpsilon, 40, 90, 90}));  // epsilon wide: mapped

struct ClampCase {
    float v, lo, hi, expected;
};
void PrintTo(const ClampCase& c, std::ostream* out) { *out << c.v << " within " << c.lo << " to " << c.hi; }

class ClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, LowIfBelowHighIfAbove) {
    const ClampCase& c = GetParam();
    EXPECT_EQ(ofClamp(c.v, c.lo, c.hi), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClampTest,
                         ::testing::Values(ClampCase{5, 0, 10, 5}, ClampCase{-1, 0, 10, 0}, ClampCase{11, 0, 10, 10},
                                           ClampCase{0, 0, 10, 0}, ClampCase{10, 0, 10, 10},
                                           ClampCase{5, 10, 0, 10}));  // lo above hi: the low test wins

TEST(AngleTest, DegreesAndRadians) {
    EXPECT_FLOAT_EQ(ofDegToRad(180), 3.14159265f);
    EXPECT_FLOAT_EQ(ofRadToDeg(3.14159265f / 2), 90);
}

}  // namespace
