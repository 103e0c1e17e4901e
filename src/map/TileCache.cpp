/*
 * Keeps one tile map for the process behind a pointer; tileCache creates it on first use, and
 * destroyTileCache deletes it at exit.
 */
#include "TileCache.h"

#include <cstdlib>

namespace {

TileMap* cache = nullptr;

}  // namespace

TileMap& tileCache() {
    static TileMap* const created = [] {
        cache = new TileMap();
        std::atexit(destroyTileCache);
        return cache;
    }();
    return *created;
}

void destroyTileCache() {
    delete cache;
    cache = nullptr;
}
