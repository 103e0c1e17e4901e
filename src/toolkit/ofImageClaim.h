// What a stored map tile is, read from its own bytes before any decoder sees them: a JPEG, a PNG
// or a still, lossy WebP, the size its header claims, and whether that stays within one tile's cost.
//
// Anything else is refused unread. FreeImage reads some twenty formats, and too many of its
// decoders cost far more than a tile for files of a few bytes: an XBM of 60 bytes whose data
// ends early never returned, a JPEG 2000 codestream of 150 bytes took 70 s and 14 GB, a PPM
// header of 17 bytes 7 s and 650 MB, 16 MB of random bytes loaded as a 3272 × 2469 camera raw.
// Map tile caches hold JPEG, PNG and WebP tiles of 256 or 512 pixels, and this program stores
// only JPEGs of at most 1024.
#pragma once

#include <string>
#include <string_view>

enum class ofTileFormat { None, Jpeg, Png, WebP };

struct ofTileClaim {
    ofTileFormat format = ofTileFormat::None;
    unsigned width = 0, height = 0;  // pixels, as the header claims them
    // Why the bytes are no tile, worded to follow the file's name ("is a PNG of 2048 x 2048
    // pixels, larger than a tile may be (1024 on each side)"); empty when they may be one.
    std::string problem;
};

// The format from the first bytes (never from a name), then that format's header:
// - JPEG: the marker walk of ofJpegFrame, to the end-of-image marker: the frame size, at most
//   kMostTileScans scans and kMostTileSegments marker segments. A file cut short, or with bytes
//   after its end-of-image marker, is still a tile: its decoder makes up the missing part.
// - PNG: the header chunk (IHDR), which must come first, at most kMostPngChunks chunks and
//   kMostPngSampleBytes of samples.
// - WebP: the canvas of its extended header (VP8X) or else the frame of its one lossy image
//   (VP8); at most kMostWebPChunks chunks and kMostWebPBytes. An animation is no tile, nor is
//   lossless data (VP8L, or an alpha plane compressed so): its decoder's work is bounded only by
//   the entropy codes it is asked to build, which lie behind the data's transforms.
// Each at most kMostTileSide pixels on each side and kMostTileBytes bytes.
ofTileClaim ofReadTileClaim(std::string_view bytes);

// The chunks of a PNG that make its pixels, in their order: every critical chunk (IHDR, PLTE,
// IDAT, IEND and any other whose name begins with a capital), transparency (tRNS) and gamma
// (gAMA), which the decoder applies to the pixels. The rest is left out, so that no decoder
// spends its time on text, profiles or other metadata the program never uses: libpng keeps
// every text chunk, inflated, for the header read too (100 of them took 750 MB and 12 s).
std::string ofPngPixelChunks(std::string_view png);

// Chunks a PNG tile may have: encoders write the pixel data in chunks of 8 to 64 KiB, a few
// hundred for kMostTileBytes. libpng took 31 ms over 349,265 chunks, nearly all empty.
constexpr unsigned kMostPngChunks = 4096;
// The bytes a PNG's samples make (bits per sample times samples): those of a 1024 × 1024 tile of
// 8-bit RGBA. A decoder's time follows them: a 1024 × 1024 PNG of 16-bit RGBA (8 MiB of samples),
// every row Paeth-filtered, took FreeImage 120–135 ms on one core here, 8-bit RGBA 58–68 ms.
constexpr unsigned long long kMostPngSampleBytes = 4ULL << 20;
// A still WebP needs at most its extended header, a profile, alpha, the image, Exif and XMP.
constexpr unsigned kMostWebPChunks = 16;
// libwebp decodes lossy data at about 100 ms a MB here, for a picture of noise at quality 100;
// an ordinary 1024 × 1024 tile is 100–400 KB.
constexpr size_t kMostWebPBytes = size_t{1} << 20;
