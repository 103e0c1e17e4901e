// A still WebP decoded by libwebp straight into 8-bit RGBA rows, top down, in memory the caller
// gives. libwebp reads only the chunks of the image (VP8 or VP8L, and ALPH): FreeImage's reader
// also gathered every other chunk and the metadata's tags first, which took it 91–147 ms for a
// file of 500,000 empty chunks or of 1 MB each of profile, Exif and XMP, against libwebp's
// 10–18 ms. Check the bytes with ofReadTileClaim first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct ofWebPDecoding {
    bool decoded = false;     // every pixel written
    std::string complaint;    // why not, in libwebp's terms
    size_t bytesWanted = 0;   // the pixels' memory, when it could not be had
};

// `pixelsFor(width, height)` is asked once the header has been read, for width × height × 4
// bytes to write the pixels into; it gives null when their memory cannot be had.
ofWebPDecoding ofDecodeWebP(std::string_view bytes, const std::function<uint8_t*(int width, int height)>& pixelsFor);
