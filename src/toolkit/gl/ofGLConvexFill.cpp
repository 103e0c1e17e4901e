#include "ofGLConvexFill.h"

namespace {

// The chain of corners from a to b (b may be the count, standing for corner 0) with its chord.
void splitChain(uint32_t a, uint32_t b, uint32_t count, std::vector<uint32_t>& triangles) {
    if (b - a < 2) return;
    const uint32_t middle = a + (b - a) / 2;
    triangles.insert(triangles.end(), {a, middle, b == count ? 0 : b});
    splitChain(a, middle, count, triangles);
    splitChain(middle, b, count, triangles);
}

}  // namespace

void ofGLConvexFill(size_t corners, std::vector<uint32_t>& triangles) {
    triangles.clear();
    if (corners < 3) return;
    const auto n = static_cast<uint32_t>(corners);
    const uint32_t first = n / 3, second = 2 * n / 3;
    triangles.insert(triangles.end(), {0, first, second});
    splitChain(0, first, n, triangles);
    splitChain(first, second, n, triangles);
    splitChain(second, n, n, triangles);
}
