// The tile cache: one hash map for the whole process, from tile key ("zoom_x_y", see
// tileKeyText) to the decoded tile. Every map view reads and fills it; entries are added or
// replaced, never removed. An empty image marks a tile that was tried and could not be had, so
// that it is not asked for again during the run. Main-loop thread only.
#pragma once

#include <string>
#include <unordered_map>

#include "ofImage.h"

using TileMap = std::unordered_map<std::string, ofImage>;

// The one cache, created on the first call (safe against concurrent first calls), which also
// registers destroyTileCache to run at exit.
TileMap& tileCache();
// Destroys the cache with its images (and so their textures); runs at process exit.
void destroyTileCache();
