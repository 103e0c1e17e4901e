// The triangles that fill a convex outline: as many as a fan, every side of the outline in
// exactly one of them, every chord inside shared by exactly two, each keeping the outline's
// turn, and few long ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "ofGLConvexFill.h"

namespace {

TEST(ConvexFill, CoversTheOutlineOnceForEveryCornerCount) {
    std::vector<uint32_t> triangles;
    for (size_t n = 3; n <= 130; ++n) {
        SCOPED_TRACE(n);
        ofGLConvexFill(n, triangles);
        ASSERT_EQ(triangles.size(), 3 * (n - 2));
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        for (size_t t = 0; t < triangles.size(); t += 3) {
            const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            ASSERT_LT(std::max({a, b, c}), n);
            // The outline's order: going round from a, b comes before c.
            EXPECT_LT((b + n - a) % n, (c + n - a) % n);
            for (auto [from, to] : {std::pair(a, b), std::pair(b, c), std::pair(c, a)})
                ++edges[{std::min(from, to), std::max(from, to)}];
        }
        for (const auto& [edge, uses] : edges) {
            const bool side = edge.second - edge.first == 1 || (edge.first == 0 && edge.second == n - 1);
            EXPECT_EQ(uses, side ? 1 : 2) << edge.first << "-" << edge.second;
        }
        EXPECT_EQ(edges.size(), 2 * n - 3);  // n sides and n - 3 chords
    }
}

// Of a hundred corners round a circle, a fan reaches across from corner 0 to every other; here
// only a handful of chords span more than a quarter of the outline.
TEST(ConvexFill, FewChordsReachFarAcross) {
    std::vector<uint32_t> triangles;
    ofGLConvexFill(100, triangles);
    int far = 0;
    for (size_t t = 0; t < triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            uint32_t a = triangles[t + k], b = triangles[t + (k + 1) % 3];
            uint32_t span = std::min((a + 100 - b) % 100, (b + 100 - a) % 100);
            if (span > 25) ++far;
        }
    EXPECT_LE(far, 8);
}

TEST(ConvexFill, NoOutlineNoTriangles) {
    std::vector<uint32_t> triangles = {1, 2, 3};
    ofGLConvexFill(2, triangles);
    EXPECT_TRUE(triangles.empty());
}

}  // namespace
