// Toolkit-internal: the drawing target stack and primitive submission, used by the front end,
// fonts, images, paths, meshes and the layer-mask compositor.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "ofRenderer.h"

// A point in local coordinates (z = 0) taken by `matrix` to target pixels, as every primitive's
// points are resolved.
inline glm::vec2 ofLocalToTarget(const glm::mat4& matrix, float x, float y) {
    const glm::vec4 p = matrix * glm::vec4(x, y, 0.0f, 1.0f);
    return {p.x, p.y};
}

// Sends a primitive to the current renderer, tagged with the current target and matrix.
void ofSubmitPrimitive(ofPrimitive&& primitive);

// Starts drawing into a layer (or its mask) of the given size: saves the transform and the style,
// resets the transform to the buffer's own pixels. ofEndTarget restores them.
void ofBeginTarget(int layer, bool mask, int width, int height);
void ofEndTarget();

// Size of the current target in pixels.
glm::vec2 ofGetTargetSize();

// Resets the drawing state at the start of a frame.
void ofResetGraphicsState(int windowWidth, int windowHeight);

struct ofGlyphAtlas;
// Sends a text run laid out from the baseline start (x, y) in local coordinates.
void ofSubmitText(ofPrimitiveKind kind, const std::shared_ptr<const ofGlyphAtlas>& atlas, const std::string& text,
                  float x, float y);
