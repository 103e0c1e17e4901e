/*
 * Decodes tile files on the calling thread plus helper threads. Every worker takes the next index
 * from a shared atomic counter until the paths run out. Each result is written to the slot of its
 * own index, so results keep the order of the paths.
 */
#include "TileDecoder.h"

#include <algorithm>
#include <atomic>
#include <thread>

std::vector<DecodedTile> decodeTileFiles(const std::vector<std::string>& paths, unsigned threads) {
    std::vector<DecodedTile> tiles(paths.size());
    ofPixelPool pixels;  // its blocks stay with the tiles that hold them
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < paths.size(); i = next++)
            tiles[i].loaded = tiles[i].image.loadDeferringErrors(paths[i], tiles[i].errors, &pixels);
    };

    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    // The calling thread counts as one worker: three paths with eight threads give two helpers,
    // and no paths give none.
    const size_t helpers = std::min<size_t>(threads, paths.size()) - (paths.empty() ? 0 : 1);
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) pool.emplace_back(work);
    work();
    for (auto& thread : pool) thread.join();
    return tiles;
}
