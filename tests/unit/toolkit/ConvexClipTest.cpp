// Drawing cut to a convex mask on the CPU: what lies wholly inside keeps its corners, what
// lies outside goes, what crosses the edge keeps the part inside with its texture coordinates
// carried along, and two shapes that share an edge are cut at the very same points.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <vector>

#include "ofGLConvexClip.h"

namespace {

// A disc of radius 100 about (200, 200) as the front end hands it over: 100 points round, the
// first repeated at the end.
std::vector<glm::vec2> disc() {
    std::vector<glm::vec2> points;
    for (int i = 0; i <= 100; ++i) {
        float a = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i % 100) / 100.0f;
        points.emplace_back(200 + 100 * std::cos(a), 200 + 100 * std::sin(a));
    }
    return points;
}

// Texture coordinates of a 100-pixel square with its corner at (x, y): (0, 0) to (1, 1).
std::vector<ofGLClipVertex> square(float x, float y) {
    return {{{x, y}, {0, 0}}, {{x + 100, y}, {1, 0}}, {{x + 100, y + 100}, {1, 1}}, {{x, y + 100}, {0, 1}}};
}

TEST(ConvexClip, OnlyConvexPolygonsWithAnAreaCut) {
    EXPECT_TRUE(ofGLConvexClip(disc()).valid());
    EXPECT_TRUE(ofGLConvexClip({{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}}).valid());  // a corner on an edge
    EXPECT_FALSE(ofGLConvexClip({{0, 0}, {100, 0}, {50, 20}, {100, 100}, {0, 100}}).valid());  // a notch
    EXPECT_FALSE(ofGLConvexClip({{0, 0}, {50, 50}, {100, 100}}).valid());
    // A five-pointed star drawn in one stroke turns the same way at every point, but twice round.
    std::vector<glm::vec2> star;
    for (int i = 0; i < 5; ++i) {
        const float a = static_cast<float>(i) * 4 * 3.14159265f / 5;
        star.push_back({100 * std::cos(a), 100 * std::sin(a)});
    }
    EXPECT_FALSE(ofGLConvexClip(star).valid());
    EXPECT_FALSE(ofGLConvexClip({{0, 0}, {100, 0}}).valid());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(ofGLConvexClip({{0, 0}, {100, nan}, {100, 100}}).valid());
}

TEST(ConvexClip, ShapesWhollyInsideKeepTheirCornersAndShapesOutsideGo) {
    ofGLConvexClip mask(disc());
    std::vector<ofGLClipVertex> out;
    const std::vector<ofGLClipVertex> inside = square(160, 160);
    mask.clip(inside.data(), inside.size(), out);
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].position, inside[i].position);
        EXPECT_EQ(out[i].uv, inside[i].uv);
    }
    const std::vector<ofGLClipVertex> outside = square(400, 0);
    mask.clip(outside.data(), outside.size(), out);
    EXPECT_TRUE(out.empty());
    const std::vector<ofGLClipVertex> inTheCorner = square(280, 280);  // in the disc's bounds, not in the disc
    mask.clip(inTheCorner.data(), inTheCorner.size(), out);
    EXPECT_TRUE(out.empty());
}

TEST(ConvexClip, AShapeAcrossTheEdgeKeepsThePartInsideWithItsTextureCoordinates) {
    ofGLConvexClip mask(disc());
    std::vector<ofGLClipVertex> out;
    const std::vector<ofGLClipVertex> across = square(250, 150);  // x 250 to 350 across the disc's right edge
    mask.clip(across.data(), across.size(), out);
    ASSERT_GE(out.size(), 4u);
    float right = 0;
    for (const auto& v : out) {
        EXPECT_LE(glm::length(v.position - glm::vec2(200, 200)), 100.01f);
        EXPECT_GE(v.position.x, 249.99f);
        // The square's own mapping: u from x, v from y.
        EXPECT_NEAR(v.uv.x, (v.position.x - 250) / 100, 1e-5f);
        EXPECT_NEAR(v.uv.y, (v.position.y - 150) / 100, 1e-5f);
        right = std::max(right, v.position.x);
    }
    EXPECT_NEAR(right, 300, 0.1f);  // the disc's right edge
}

TEST(ConvexClip, ShapesSharingAnEdgeAreCutAtTheSamePoints) {
    ofGLConvexClip mask(disc());
    const glm::vec2 a(250, 150), b(350, 250);  // the shared edge, across the disc's edge
    const std::vector<ofGLClipVertex> left = {{a, {0, 0}}, {b, {0, 0}}, {{250, 250}, {0, 0}}};
    const std::vector<ofGLClipVertex> right = {{b, {0, 0}}, {a, {0, 0}}, {{350, 150}, {0, 0}}};
    std::vector<ofGLClipVertex> first, second;
    mask.clip(left.data(), left.size(), first);
    mask.clip(right.data(), right.size(), second);
    // The point where the shared edge leaves the disc is a corner of both parts, bit for bit.
    int shared = 0;
    for (const auto& p : first)
        for (const auto& q : second)
            if (p.position == q.position && glm::length(p.position - a) > 1e-3f) ++shared;
    EXPECT_GE(shared, 1);
}

}  // namespace
