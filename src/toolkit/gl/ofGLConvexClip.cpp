#include "ofGLConvexClip.h"

#include <cmath>

#include "ofGLConvexHull.h"

namespace {

double cross(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// Corners with the repeats (the last equal to the first, say) and the straight-edge ones left
// out; cross products below `flat` times the polygon's size squared count as straight.
std::vector<glm::vec2> strictCorners(std::vector<glm::vec2> points) {
    for (const auto& v : points)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return {};
    std::vector<glm::vec2> distinct;
    for (const auto& v : points)
        if (distinct.empty() || !(v == distinct.back())) distinct.push_back(v);
    while (distinct.size() > 1 && distinct.front() == distinct.back()) distinct.pop_back();
    ofGLRect box;
    for (const auto& v : distinct) box.add(v.x, v.y);
    const double size = std::max(box.width(), box.height());
    const double flat = 1e-9 * size * size;
    std::vector<glm::vec2> out;
    const size_t n = distinct.size();
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2& before = distinct[(i + n - 1) % n];
        const glm::vec2& after = distinct[(i + 1) % n];
        if (std::fabs(cross(before, distinct[i], after)) > flat) out.push_back(distinct[i]);
    }
    return out;
}

// Where the edge from a to b crosses the line on which `side` is zero, worked out from the
// lesser end of the two, so that two shapes sharing the edge get the very same point.
ofGLClipVertex crossing(const ofGLClipVertex& a, double sa, const ofGLClipVertex& b, double sb) {
    bool swap = b.position.x < a.position.x || (b.position.x == a.position.x && b.position.y < a.position.y);
    const ofGLClipVertex& from = swap ? b : a;
    const ofGLClipVertex& to = swap ? a : b;
    const double sf = swap ? sb : sa, st = swap ? sa : sb;
    const auto t = static_cast<float>(sf / (sf - st));
    return {from.position + (to.position - from.position) * t, from.uv + (to.uv - from.uv) * t};
}

}  // namespace

ofGLConvexClip::ofGLConvexClip(std::vector<glm::vec2> polygon) : corners(strictCorners(std::move(polygon))) {
    turn = corners.size() < 3 ? 0 : ofGLConvexTurn(corners);
    if (turn == 0) return;
    for (const auto& v : corners) box.add(v.x, v.y);
    // A box about the corners' centre, shrunk until it lies inside (a disc holds the box of
    // 0.7 times its bounds).
    glm::vec2 centre(0, 0);
    for (const auto& v : corners) centre += v;
    centre /= static_cast<float>(corners.size());
    for (float k : {0.7f, 0.5f, 0.3f}) {
        ofGLRect candidate(centre.x - k * (centre.x - box.x0), centre.y - k * (centre.y - box.y0),
                           centre.x + k * (box.x1 - centre.x), centre.y + k * (box.y1 - centre.y));
        if (inside({candidate.x0, candidate.y0}) && inside({candidate.x1, candidate.y0}) &&
            inside({candidate.x1, candidate.y1}) && inside({candidate.x0, candidate.y1})) {
            inner = candidate;
            break;
        }
    }
}

bool ofGLConvexClip::inside(const glm::vec2& v) const {
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i)
        if (turn * cross(corners[i], corners[(i + 1) % n], v) < 0) return false;
    return true;
}

void ofGLConvexClip::clip(const ofGLClipVertex* shape, size_t count, std::vector<ofGLClipVertex>& out) const {
    out.clear();
    if (turn == 0 || count < 3) return;
    ofGLRect extent;
    for (size_t i = 0; i < count; ++i) extent.add(shape[i].position.x, shape[i].position.y);
    if (!extent.overlaps(box)) return;
    out.assign(shape, shape + count);
    if (!inner.empty() && inner.contains(extent)) return;
    // One Sutherland-Hodgman step per edge of the polygon.
    const size_t n = corners.size();
    for (size_t e = 0; e < n && out.size() >= 3; ++e) {
        const glm::vec2& a = corners[e];
        const glm::vec2& b = corners[(e + 1) % n];
        auto side = [&](const glm::vec2& v) { return turn * cross(a, b, v); };
        scratch.clear();
        bool allInside = true;
        for (size_t i = 0; i < out.size(); ++i) {
            const ofGLClipVertex& p = out[i];
            const ofGLClipVertex& q = out[(i + 1) % out.size()];
            double sp = side(p.position), sq = side(q.position);
            if (sp >= 0) scratch.push_back(p);
            if (sp < 0) allInside = false;
            if ((sp > 0 && sq < 0) || (sp < 0 && sq > 0)) scratch.push_back(crossing(p, sp, q, sq));
        }
        if (!allInside) out.swap(scratch);
    }
    if (out.size() < 3) out.clear();
}
