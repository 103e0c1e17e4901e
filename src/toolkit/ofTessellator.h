// Toolkit-internal: fills of arbitrary polygons as plain triangles, by the GLU tessellator
// (odd winding rule).
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

// Triangles (three points each) covering the contours under the odd winding rule.
std::vector<glm::vec2> ofTessellate(const std::vector<std::vector<glm::vec2>>& contours);
