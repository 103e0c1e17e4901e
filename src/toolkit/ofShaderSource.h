// Toolkit-internal: a vertex and fragment shader pair as text; the OpenGL renderer compiles it
// on first use.
#pragma once

#include <string>

struct ofShaderSource {
    std::string name;
    std::string vertex, fragment;
    mutable unsigned program = 0;  // set by the OpenGL renderer
    mutable bool failed = false;   // compile or link failed; logged once
};
