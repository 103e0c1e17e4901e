// Toolkit-internal: the GL program of a shader pair, compiled and linked on first use and kept
// in the pair's `program` slot. A pair that does not compile or link is logged once, with the
// driver's message, and marked failed; 0 is returned for it from then on.
#pragma once

#include <GL/glew.h>

struct ofShaderSource;

GLuint ofGLProgramFor(const ofShaderSource& source);
