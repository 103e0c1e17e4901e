// Toolkit-internal: an axis-aligned box given by its edges, for culling and for the regions of
// the layer compositor. Units are those of the target (window or layer pixels, y down).
#pragma once

#include <algorithm>
#include <cmath>
#include <glm/vec2.hpp>
#include <limits>
#include <vector>

struct ofGLRect {
    float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
    float x1 = std::numeric_limits<float>::lowest(), y1 = std::numeric_limits<float>::lowest();

    ofGLRect() = default;  // empty
    ofGLRect(float left, float top, float right, float bottom) : x0(left), y0(top), x1(right), y1(bottom) {}

    bool empty() const { return !(x0 < x1 && y0 < y1); }
    float width() const { return empty() ? 0 : x1 - x0; }
    float height() const { return empty() ? 0 : y1 - y0; }

    void add(float x, float y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    void unite(const ofGLRect& o) {
        if (o.empty()) return;
        add(o.x0, o.y0);
        add(o.x1, o.y1);
    }
    ofGLRect inflated(float by) const {
        if (x0 > x1 || y0 > y1) return *this;
        return {x0 - by, y0 - by, x1 + by, y1 + by};
    }
    ofGLRect intersected(const ofGLRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool overlaps(const ofGLRect& o) const { return !intersected(o).empty(); }
    bool contains(const ofGLRect& o) const {
        return o.empty() || (x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1);
    }
    // The smallest box of whole pixels that holds this one.
    ofGLRect snapped() const {
        if (empty()) return {};
        return {std::floor(x0), std::floor(y0), std::ceil(x1), std::ceil(y1)};
    }
    // Its corners in order, from the top left.
    std::vector<glm::vec2> corners() const { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }
    bool operator==(const ofGLRect& o) const {
        return (empty() && o.empty()) || (x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1);
    }
};
