// Reads mutated JPEG and PNG files as stored map tiles through the start-up preload, looking for
// crashes
// and for tiles stored wrongly:
// - the preload of a zoom folder holding that one file always returns;
// - the tile's key is in the cache exactly when the preload logs it as loaded, and then with
//   pixels of positive size; otherwise the image loader has reported the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "MapDisplay.h"
#include "TileCache.h"
#include "ofFileUtils.h"
#include "ofImage.h"

namespace {

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "property broken: %s\n", what);  // std::cerr is silenced
    std::abort();
}

// One data folder for the run, on a memory file system where there is one; the tile file is
// rewritten for each input.
struct Folder {
    Folder() {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        root = std::string(base) + "/kavel-tile-fuzz-XXXXXX";
        if (!mkdtemp(root.data())) std::abort();
        std::filesystem::create_directories(root + "/mapTiles/7/3");
        ofSetDataPathRoot(root);
        // The preload's notices and the image loader's errors would drown the fuzzer's output.
        std::cout.rdbuf(quiet.rdbuf());
        std::cerr.rdbuf(quiet.rdbuf());
    }
    ~Folder() {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    std::string root;
    std::ostringstream quiet;
};

// The tiles this program stores are JPEG files, and tile caches hold PNG files too: inputs that
// start as neither are refused by their first bytes and would only slow the search down. Every
// file the loader decodes is within a tile's size (and a JPEG within its scans and segments), so
// none spends the run in the decoders' inner loops.
bool worthDecoding(const uint8_t* data, size_t size) {
    const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    const bool png = size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1A\n", 8) == 0;
    return jpeg || png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    static MapDisplay view;
    if (!worthDecoding(data, size)) return -1;  // not added to the corpus
    folder.quiet.str("");
    {
        std::ofstream out(folder.root + "/mapTiles/7/3/5.jpg", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tileCache().clear();
    view.loadOfflineTiles(7);
    const auto found = tileCache().find("7_3_5");
    const bool reported = folder.quiet.str().find("] ofImage: ") != std::string::npos;
    const bool stored = folder.quiet.str().find("Loaded Image offline, key: 7_3_5") != std::string::npos;
    check((found != tileCache().end()) == stored, "the key is stored exactly when the preload says so");
    // A damaged file that still decodes may come with the decoder's warnings.
    check(stored || reported, "a file that does not decode is reported");
    if (found != tileCache().end()) {
        check(found->second.isAllocated(), "a stored tile has pixels");
        check(found->second.getWidth() > 0 && found->second.getHeight() > 0, "a stored tile has a size");
    }
    tileCache().clear();
    return 0;
}
