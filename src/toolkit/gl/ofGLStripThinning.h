// Toolkit-internal: fewer points for a long line strip that bends little from point to point.
// The DATA page's trend lines have 3,600 points across 528 pixels, seven a pixel, and the
// software rasteriser pays for every segment, however short: four graphs with their smoothed
// lines cost +8.2 ms over a bare frame at 3,600 samples, +2.0 ms at 528. A point is dropped
// when the strip through the points kept passes within `tolerance` of it and runs on as far,
// so that every dropped point lies within √2 × tolerance of the thinned strip; at a small
// fraction of a pixel that moves no sample of the multisampled line but along its very edge.
#pragma once

#include <cstddef>
#include <glm/vec2.hpp>
#include <vector>

// The points kept, in order: the first and the last always, in between those where the strip
// turns by more than the tolerance allows (target pixels). Fewer than three points are kept
// as they are.
void ofGLThinStrip(const glm::vec2* points, size_t count, float tolerance, std::vector<glm::vec2>& kept);
