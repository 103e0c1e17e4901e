#include "ofGLShapeFill.h"

#include <cmath>

// A rounded rectangle whose radius exceeds half its side folds over itself: not convex, it is
// filled as the fan it always was.
bool ofGLIsConvexOutline(const std::vector<glm::vec2>& points) {
    int turn = 0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = points[(i + 1) % n] - points[i], b = points[(i + 2) % n] - points[(i + 1) % n];
        const double c = static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
        if (!std::isfinite(c)) return false;
        const int sign = c > 0 ? 1 : (c < 0 ? -1 : 0);
        if (sign == 0) continue;
        if (turn != 0 && sign != turn) return false;
        turn = sign;
    }
    return turn != 0;
}
