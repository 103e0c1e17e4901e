#include "ofGLConvexHull.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

float cross(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Keeps the side of a line where `side` is not negative, adding the crossings (one
// Sutherland-Hodgman step).
std::vector<glm::vec2> clipSide(const std::vector<glm::vec2>& polygon, const std::function<float(const glm::vec2&)>& side) {
    std::vector<glm::vec2> out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2& a = polygon[i];
        const glm::vec2& b = polygon[(i + 1) % polygon.size()];
        float sa = side(a), sb = side(b);
        if (sa >= 0) out.push_back(a);
        // A corner on the line is kept as it is; only a real crossing adds one.
        if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0)) out.push_back(a + (b - a) * (sa / (sa - sb)));
    }
    return out;
}

}  // namespace

// Andrew's monotone chain.
std::vector<glm::vec2> ofGLConvexHull(std::vector<glm::vec2> points) {
    std::sort(points.begin(), points.end(),
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    std::vector<glm::vec2> hull(points.size() * 2);
    size_t k = 0;
    for (const auto& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        const auto& p = points[i];
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    hull.resize(k - 1);
    return hull;
}

std::vector<glm::vec2> ofGLClipToBox(const std::vector<glm::vec2>& polygon, const ofGLRect& box) {
    if (polygon.size() < 3 || box.empty()) return {};
    std::vector<glm::vec2> out = polygon;
    out = clipSide(out, [&](const glm::vec2& p) { return p.x - box.x0; });
    out = clipSide(out, [&](const glm::vec2& p) { return box.x1 - p.x; });
    out = clipSide(out, [&](const glm::vec2& p) { return p.y - box.y0; });
    out = clipSide(out, [&](const glm::vec2& p) { return box.y1 - p.y; });
    return out.size() >= 3 ? out : std::vector<glm::vec2>{};
}

int ofGLConvexTurn(const std::vector<glm::vec2>& outline) {
    int turn = 0;
    // The edges' direction turns round once for a convex outline, so their x changes sign
    // twice; a star of every turn alike goes round twice or more.
    int xFlips = 0, lastX = 0;
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = outline[(i + 1) % n] - outline[i], b = outline[(i + 2) % n] - outline[(i + 1) % n];
        const double c = static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
        if (!std::isfinite(c)) return 0;
        const int sign = c > 0 ? 1 : (c < 0 ? -1 : 0);
        if (sign != 0) {
            if (turn != 0 && sign != turn) return 0;
            turn = sign;
        }
        const int x = a.x > 0 ? 1 : (a.x < 0 ? -1 : 0);
        if (x != 0) {
            if (lastX != 0 && x != lastX) ++xFlips;
            lastX = x;
        }
    }
    // The flip from the last edge round to the first.
    for (size_t i = 0; i < n && lastX != 0; ++i) {
        const float x = outline[(i + 1) % n].x - outline[i].x;
        if (x == 0) continue;
        if ((x > 0 ? 1 : -1) != lastX) ++xFlips;
        break;
    }
    return xFlips <= 2 ? turn : 0;
}
