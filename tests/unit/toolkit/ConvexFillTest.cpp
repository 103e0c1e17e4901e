// The triangles that fill a convex outline: as many as a fan, every side of the outline in
// exactly one of them, every chord inside shared by exactly two, each keeping the outline's
// turn, and few long ones; and the triangles that fill each kind of filled shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "ofGLConvexFill.h"
#include "ofGLShapeFill.h"

namespace {

std::vector<glm::vec2> circleOutline(glm::vec2 centre, float radius, int corners) {
    std::vector<glm::vec2> points;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * M_PI * i / corners;
        points.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    return points;
}

float outlineArea(const std::vector<glm::vec2>& points) {
    double twice = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec2 a = points[i], b = points[(i + 1) % points.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return static_cast<float>(std::fabs(twice) / 2);
}

ofPrimitive shape(ofPrimitiveKind kind, std::vector<glm::vec2> points, glm::vec2 centre = {0, 0}) {
    ofPrimitive p;
    p.kind = kind;
    p.points = std::move(points);
    p.center = centre;
    return p;
}

// The drawer's fill and the stencil of a direct composite take their triangles from here: a
// shape's triangles must add up to the shape, whichever way it is split.
TEST(ShapeFill, TrianglesAddUpToTheShapeAndFanFromWhereTheyShould) {
    const glm::vec2 centre(50, 40);
    const std::vector<glm::vec2> disc = circleOutline(centre, 30, 20);
    const std::vector<glm::vec2> box = {{10, 10}, {90, 10}, {90, 60}, {10, 60}};
    // Turning both ways, as the outline of a rounded rectangle whose radius exceeds half its side does.
    const std::vector<glm::vec2> folded = {{0, 0}, {40, 0}, {10, 20}, {40, 40}, {0, 40}, {30, 20}};
    ofPrimitive polygon = shape(ofPrimitiveKind::Polygon, box);
    polygon.triangles = {{10, 10}, {90, 10}, {90, 60}, {10, 10}, {90, 60}, {10, 60}, {0, 0}};  // a stray point
    struct Case {
        const char* name;
        ofPrimitive primitive;
        bool balanced;
        size_t triangles;
        glm::vec2 apex;  // a corner that every triangle shares when the fill is a fan from it
        bool fan;
        std::optional<float> area;
    };
    const Case cases[] = {
        {"disc, balanced", shape(ofPrimitiveKind::Circle, disc, centre), true, 18, disc[0], false, outlineArea(disc)},
        {"disc as a fan", shape(ofPrimitiveKind::Circle, disc, centre), false, 20, centre, true, outlineArea(disc)},
        {"rectangle", shape(ofPrimitiveKind::Rectangle, box), true, 2, box[0], true, outlineArea(box)},
        {"folded rounded rectangle", shape(ofPrimitiveKind::RoundedRectangle, folded), true, 4, folded[0], true,
         std::nullopt},
        {"polygon", polygon, true, 2, box[0], true, outlineArea(box)},
        {"circle of two points", shape(ofPrimitiveKind::Circle, {{0, 0}, {10, 0}}, centre), false, 0, centre, true,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> indices;
        size_t triangles = 0;
        float area = 0;
        bool allShareApex = true;
        ofGLFillTriangles(c.primitive, c.balanced, indices, [&](glm::vec2 a, glm::vec2 b, glm::vec2 d) {
            ++triangles;
            area += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) / 2;
            allShareApex = allShareApex && (a == c.apex || b == c.apex || d == c.apex);
        });
        EXPECT_EQ(triangles, c.triangles);
        if (c.area) {
            EXPECT_NEAR(area, *c.area, 1e-3f * *c.area);
        }
        EXPECT_EQ(allShareApex, c.fan);
    }
}

TEST(ShapeFill, ConvexOutlinesAreToldFromFoldedOnes) {
    EXPECT_TRUE(ofGLIsConvexOutline(circleOutline({0, 0}, 10, 12)));
    EXPECT_TRUE(ofGLIsConvexOutline({{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}}));  // a corner on an edge
    EXPECT_FALSE(ofGLIsConvexOutline({{0, 0}, {40, 0}, {10, 20}, {40, 40}, {0, 40}, {30, 20}}));
    EXPECT_FALSE(ofGLIsConvexOutline({{0, 0}, {50, 0}, {100, 0}}));  // no turn at all
    EXPECT_FALSE(ofGLIsConvexOutline({{0, 100}, {59, -81}, {-95, 31}, {95, 31}, {-59, -81}}));  // a star, twice round
    EXPECT_FALSE(ofGLIsConvexOutline({{0, 0}, {100, std::nanf("")}, {100, 100}, {0, 100}}));
}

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
