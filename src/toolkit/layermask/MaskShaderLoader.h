// Reads the compositor's shader pair, "mask_shaders/alphaMask_GL2.vert" and ".frag", from the
// data folder once. A missing file is logged and gives a pair marked failed.
#pragma once

#include <memory>

struct ofShaderSource;

std::shared_ptr<const ofShaderSource> loadMaskShader();
