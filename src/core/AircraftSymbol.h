// The aircraft symbol that the compass rose and the map view draw at their centres: one filled
// outline of 17 points, seen from above with the nose up, about the origin (window pixels, y
// down). s is the symbol's size in pixels (both callers use 5 % of the window height).
#pragma once

#include "ofMain.h"

// Replaces whatever `path` held with the symbol, filled in `color`, with no outline stroke.
void buildAircraftSymbol(ofPath& path, float s, const ofColor& color);
