#include "AircraftSymbol.h"

#include <array>

// The first nine points trace the right half from the nose to the tailplane's trailing edge,
// the rest mirror them back. The added 1 is one pixel, not scaled by s.
void buildAircraftSymbol(ofPath& path, float s, const ofColor& color) {
    const std::array<glm::vec2, 9> half = {{
        {0, -s / 2},
        {s / 10, -2 * s / 5},
        {s / 10, -3 * s / 10 + 1},
        {s / 2, -s / 5 + 1},
        {s / 2, -2 * s / 15 + 1},
        {s / 10, -2 * s / 15 + 1},
        {s / 10, 1},
        {7 * s / 30, s / 15 + 1},
        {7 * s / 30, 2 * s / 15 + 1},
    }};
    path.clear();
    path.moveTo(half[0].x, half[0].y);
    for (size_t i = 1; i < half.size(); ++i) path.lineTo(half[i].x, half[i].y);
    for (size_t i = half.size() - 1; i >= 1; --i) path.lineTo(-half[i].x, half[i].y);
    path.close();
    path.setFilled(true);
    path.setColor(color);
}
