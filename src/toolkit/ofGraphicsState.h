// Toolkit-internal: the drawing target stack and primitive submission, used by the front end,
// fonts, images, paths, meshes and the layer-mask compositor.
#pragma once

#include <memory>
#include <string>

#include "ofRenderer.h"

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
