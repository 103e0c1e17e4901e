// Decodes tile files on several threads at once. The results come back in the order of the
// paths, each with the error messages its load would have logged, so that the caller logs
// them in that order as if it had decoded the files one after another. The pixels of the tiles
// share a few large blocks of memory (see ofPixelPool), each given back with the last tile in it.
#pragma once

#include <string>
#include <vector>

#include "ofImage.h"

struct DecodedTile {
    ofImage image;                    // unallocated when the file did not decode
    bool loaded = false;
    std::vector<std::string> errors;  // the image loader's messages (module "ofImage")
};

// threads 0: one per hardware thread. Fewer files than two decode on the calling thread.
std::vector<DecodedTile> decodeTileFiles(const std::vector<std::string>& paths, unsigned threads = 0);
