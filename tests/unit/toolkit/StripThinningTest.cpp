/*
 * Checks ofGLThinStrip, which writes a thinned copy of a polyline into an output vector. The first
 * test measures each input point's distance to the kept polyline, built from point-to-segment
 * distances by the helpers below. It expects that distance to stay within √2 × the tolerance and
 * the two ends to survive. Other tests check that straight runs collapse to their ends, that
 * corners stay, and that short input comes back unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "ofGLStripThinning.h"

namespace {

// Projects p onto ab and clamps t to [0, 1], so the nearest point lies on the segment. A
// zero-length segment, as in the repeated-point case, falls back to a. Example: p (5, 3), a (0,
// 0), b (10, 0) gives t 0.5 and distance 3.
float distanceToSegment(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    const float t = length2 > 0 ? glm::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + t * ab));
}

float distanceToStrip(const glm::vec2& p, const std::vector<glm::vec2>& strip) {
    // Seeding with the first point gives a one-point strip a distance; front() needs a non-empty
    // strip.
    float nearest = glm::length(p - strip.front());
    for (size_t i = 1; i < strip.size(); ++i) nearest = std::min(nearest, distanceToSegment(p, strip[i - 1], strip[i]));
    return nearest;
}

struct StripCase {
    const char* name;
    std::vector<glm::vec2> points;
};

std::vector<glm::vec2> sampled(int count, float (*y)(float)) {
    std::vector<glm::vec2> points;
    // Spreads count points over 528 pixels from x 996, so 3600 points come to about 6.8 a pixel; y
    // gets the index.
    for (int i = 0; i < count; ++i) points.push_back({996 + 528.0f * i / count, y(static_cast<float>(i))});
    return points;
}

// Trend lines as the DATA page draws them (seven points a pixel), steep ones and lines doubling
// back on themselves: every point dropped lies within √2 × the tolerance of the strip kept, and
// the ends are kept.
TEST(StripThinning, EveryDroppedPointLiesNearTheThinnedStrip) {
    const float tolerance = 1.0f / 32;
    const StripCase cases[] = {
        {"gentle wave", sampled(3600, [](float i) { return 700 + 60 * std::sin(0.004f * i); })},
        {"steep wave", sampled(3600, [](float i) { return 700 + 90 * std::sin(0.05f * i); })},
        {"noise", sampled(3600, [](float i) { return 700 + 5 * std::sin(1.7f * i) + 3 * std::sin(5.3f * i); })},
        {"near vertical, back and forth", sampled(400, [](float i) { return 700 + 40 * std::fmod(i, 10.0f); })},
        {"one point again and again", std::vector<glm::vec2>(100, glm::vec2(5, 5))},
        {"out and back along one line", {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {15, 0}, {5, 0}, {25, 0}}},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<glm::vec2> kept;
        ofGLThinStrip(c.points.data(), c.points.size(), tolerance, kept);
        ASSERT_GE(kept.size(), 2u);
        EXPECT_EQ(kept.front(), c.points.front());
        EXPECT_EQ(kept.back(), c.points.back());
        float worst = 0;
        for (const glm::vec2& p : c.points) worst = std::max(worst, distanceToStrip(p, kept));
        // The factor 1.001 leaves room for float rounding.
        EXPECT_LE(worst, std::sqrt(2.0f) * tolerance * 1.001f);
    }
}

TEST(StripThinning, StraightRunsKeepTheirEndsAndTurnsKeepTheirCorners) {
    std::vector<glm::vec2> line, kept;
    for (int i = 0; i <= 100; ++i) line.push_back({static_cast<float>(i), 2.0f * static_cast<float>(i)});
    ofGLThinStrip(line.data(), line.size(), 0.01f, kept);
    EXPECT_EQ(kept, (std::vector<glm::vec2>{{0, 0}, {100, 200}}));

    std::vector<glm::vec2> corner;
    for (int i = 0; i <= 50; ++i) corner.push_back({static_cast<float>(i), 0});
    for (int i = 1; i <= 50; ++i) corner.push_back({50, static_cast<float>(i)});
    ofGLThinStrip(corner.data(), corner.size(), 0.01f, kept);
    EXPECT_EQ(kept, (std::vector<glm::vec2>{{0, 0}, {50, 0}, {50, 50}}));
}

TEST(StripThinning, FewerThanThreePointsAreKeptAsTheyAre) {
    // Starting non-empty shows that the call replaces the output rather than appending to it.
    std::vector<glm::vec2> kept{{9, 9}};
    ofGLThinStrip(nullptr, 0, 0.1f, kept);
    EXPECT_TRUE(kept.empty());
    const glm::vec2 two[] = {{1, 2}, {3, 4}};
    ofGLThinStrip(two, 2, 0.1f, kept);
    EXPECT_EQ(kept, (std::vector<glm::vec2>{{1, 2}, {3, 4}}));
}

}  // namespace
