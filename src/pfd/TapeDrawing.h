// Drawing shared by the airspeed and altitude tapes, so that both keep the same look.
#pragma once

#include "layermask/ofxLayerMask.h"

// A box filled in black and outlined in white with the current line width, fill mode after.
void drawTapeBox(float x, float y, float w, float h);

// The tape's translucent background and its 2-pixel white frame, centred on the origin; the
// line width stays 2 and the fill mode is on after.
void drawTapeBackground(float w, float h);

// Fills `mask`'s mask with the tape's rectangle, w × h around (centerX, centerY) in window
// pixels, so that the layer shows only inside the tape.
void drawTapeMask(ofxLayerMask& mask, float centerX, float centerY, float w, float h);
