// Reading a frame back, for render tests and benchmarks: call between the drawing and the
// buffer swap (ofEndFrame).
#pragma once

#include "ofImage.h"

// The window's back buffer as drawn so far in this frame: RGB, rows top down, (0, 0) the
// top-left pixel, multisampling resolved. Empty, with a logged error, without an OpenGL window.
ofPixels ofReadFramePixels();
