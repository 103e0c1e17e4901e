#include "ofGLStripThinning.h"

#include <cmath>

namespace {

float cross(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }

// The directions from an anchor along which a strip may run on while passing within the
// tolerance of every point met since the anchor: an arc between two unit directions, from
// `clockwise` turning counter-clockwise to `counterClockwise`, always narrower than a half turn.
struct Sleeve {
    bool bounded = false;  // no point beyond the tolerance met yet: every direction will do
    glm::vec2 clockwise{0, 0}, counterClockwise{0, 0};

    bool holds(const glm::vec2& direction) const {
        return !bounded || (cross(clockwise, direction) >= 0 && cross(direction, counterClockwise) >= 0);
    }

    // Narrows the arc to the directions that pass within `tolerance` of a point `offset` from
    // the anchor (farther than the tolerance).
    void narrow(const glm::vec2& offset, float distance, float tolerance) {
        const glm::vec2 u = offset / distance;
        const float s = tolerance / distance, c = std::sqrt(1 - s * s);
        const glm::vec2 cw{u.x * c + u.y * s, u.y * c - u.x * s};
        const glm::vec2 ccw{u.x * c - u.y * s, u.y * c + u.x * s};
        if (!bounded) {
            clockwise = cw;
            counterClockwise = ccw;
            bounded = true;
            return;
        }
        if (cross(clockwise, cw) > 0) clockwise = cw;
        if (cross(ccw, counterClockwise) > 0) counterClockwise = ccw;
    }
};

}  // namespace

void ofGLThinStrip(const glm::vec2* points, size_t count, float tolerance, std::vector<glm::vec2>& kept) {
    kept.clear();
    if (count < 3) {
        kept.assign(points, points + count);
        return;
    }
    kept.push_back(points[0]);
    glm::vec2 anchor = points[0];
    Sleeve sleeve;
    float reach = 0;  // the farthest any point since the anchor lies from it
    for (size_t i = 1; i < count; ++i) {
        glm::vec2 offset = points[i] - anchor;
        float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        // The strip from the anchor to this point would pass too far from a point on the way, or
        // stop short of one: the point before it is kept and becomes the anchor.
        if (!sleeve.holds(offset) || distance < reach - tolerance) {
            anchor = points[i - 1];
            kept.push_back(anchor);
            sleeve = Sleeve();
            offset = points[i] - anchor;
            distance = std::sqrt(offset.x * offset.x + offset.y * offset.y);
            reach = 0;
        }
        if (distance > reach) reach = distance;
        if (distance > tolerance) sleeve.narrow(offset, distance, tolerance);
    }
    kept.push_back(points[count - 1]);
}
