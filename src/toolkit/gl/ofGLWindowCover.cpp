#include "ofGLWindowCover.h"

#include <cmath>

namespace {

// Twice the signed area of the triangle (o, a, b), in double: the coordinates of a window-filling
// fill reach thousands of pixels, and the tests below compare against fractions of one.
double cross(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

double signedArea(const std::vector<glm::vec2>& polygon) {
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2& a = polygon[i];
        const glm::vec2& b = polygon[(i + 1) % polygon.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return twice / 2;
}

bool finite(const std::vector<glm::vec2>& polygon) {
    for (const auto& v : polygon)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    return true;
}

// +1 or -1 for a strictly convex polygon of three or more corners, by its turn; 0 otherwise.
int convexTurn(const std::vector<glm::vec2>& polygon) {
    if (polygon.size() < 3 || !finite(polygon)) return 0;
    int turn = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        double c = cross(polygon[i], polygon[(i + 1) % polygon.size()], polygon[(i + 2) % polygon.size()]);
        int sign = c > 0 ? 1 : (c < 0 ? -1 : 0);
        if (sign == 0 || (turn != 0 && sign != turn)) return 0;
        turn = sign;
    }
    return turn;
}

// Distance of `v` inside the edge from a to b of a polygon of the given turn (negative: outside).
double inside(const glm::vec2& a, const glm::vec2& b, const glm::vec2& v, int turn) {
    double length = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    return length > 0 ? turn * cross(a, b, v) / length : -1;
}

// The part of a convex polygon where `side` is not negative (one Sutherland-Hodgman step).
template <class Side>
std::vector<glm::vec2> keepSide(const std::vector<glm::vec2>& polygon, Side side) {
    std::vector<glm::vec2> out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2& a = polygon[i];
        const glm::vec2& b = polygon[(i + 1) % polygon.size()];
        double sa = side(a), sb = side(b);
        if (sa >= 0) out.push_back(a);
        if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0)) {
            auto t = static_cast<float>(sa / (sa - sb));
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

// Whether every corner of `part` lies inside the polygon by `margin`, the edge from corner
// `skipped` on excepted.
bool holds(const std::vector<glm::vec2>& polygon, int turn, const std::vector<glm::vec2>& part, size_t skipped,
           float margin) {
    for (size_t i = 0; i < polygon.size(); ++i) {
        if (i == skipped) continue;
        const glm::vec2& a = polygon[i];
        const glm::vec2& b = polygon[(i + 1) % polygon.size()];
        for (const auto& v : part)
            if (inside(a, b, v, turn) < margin) return false;
    }
    return true;
}

}  // namespace

bool ofGLConvexHoldsBox(const std::vector<glm::vec2>& polygon, const ofGLRect& box, float margin) {
    int turn = convexTurn(polygon);
    if (turn == 0 || box.empty()) return false;
    return holds(polygon, turn, box.corners(), polygon.size(), margin);
}

ofGLPairCover ofGLCoverOfPair(const std::vector<glm::vec2>& first, const std::vector<glm::vec2>& second,
                              const ofGLRect& box, float margin) {
    int firstTurn = convexTurn(first), secondTurn = convexTurn(second);
    if (firstTurn == 0 || secondTurn == 0 || box.empty()) return {};
    // The shared edge: first[i] to first[i + 1] is second[j + 1] to second[j], or the same way
    // round when the two turn opposite ways.
    for (size_t i = 0; i < first.size(); ++i) {
        const glm::vec2& a = first[i];
        const glm::vec2& b = first[(i + 1) % first.size()];
        for (size_t j = 0; j < second.size(); ++j) {
            const glm::vec2& c = second[j];
            const glm::vec2& d = second[(j + 1) % second.size()];
            bool shared = firstTurn == secondTurn ? (a == d && b == c) : (a == c && b == d);
            if (!shared) continue;
            // Positive on the first's side of the edge, negative on the second's.
            auto side = [&](const glm::vec2& v) { return firstTurn * cross(a, b, v); };
            auto otherSide = [&](const glm::vec2& v) { return -side(v); };
            for (const auto& v : second)
                if (side(v) > 0) return {};  // not on opposite sides: they overlap
            std::vector<glm::vec2> firstPart = keepSide(box.corners(), side);
            std::vector<glm::vec2> secondPart = keepSide(box.corners(), otherSide);
            if (!holds(first, firstTurn, firstPart, i, margin) || !holds(second, secondTurn, secondPart, j, margin))
                return {};
            ofGLPairCover cover;
            cover.covers = true;
            cover.firstIsLarger = std::fabs(signedArea(firstPart)) >= std::fabs(signedArea(secondPart));
            return cover;
        }
    }
    return {};
}
