// A PNG decoded by libpng straight into 8-bit RGBA rows, top down, in memory the caller gives,
// as FreeImage gave its pixels: palettes, greys and transparency expanded, 16-bit samples cut to
// their high byte, the file's gamma (gAMA) brought to a screen's 2.2.
//
// libpng's reader that takes data as it comes is used, because it stops inflating the image
// data at the last row: a zlib stream is bounded by no header field, and libpng's other reader
// inflates it to its very end to check it (a 1 × 1 PNG of 2 MiB, its stream going on with zeros
// to 2.1 GB, took FreeImage 5.8 s). What goes on past the image is met by one word from libpng
// and never inflated; the rest of the file is only read past.
//
// libpng's warnings are kept, each once, for the file's line: a damaged ancillary chunk, a
// palette in a grey image, pixels that index past the palette (drawn black). Its first error
// ends the decode. Check the bytes with ofReadTileClaim first: the pixels' memory follows the
// size the header claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ofPngDecoding {
    bool decoded = false;                 // every pixel written
    std::vector<std::string> complaints;  // libpng's words: its warnings, each once, then the error that ended it
    size_t bytesWanted = 0;               // the pixels' memory, when it could not be had
};

// `pixelsFor(width, height)` is asked once the header has been read, for width × height × 4
// bytes to write the pixels into; it gives null when their memory cannot be had.
ofPngDecoding ofDecodePng(std::string_view bytes, const std::function<uint8_t*(int width, int height)>& pixelsFor);
