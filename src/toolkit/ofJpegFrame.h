// What JPEG bytes are, read from their markers the way libjpeg reads them, without decoding
// anything: the size the frame header (the SOF marker segment) claims, the marker segments and
// scans up to the end-of-image marker, and whether they are within what one map tile may cost.
//
// A damaged or hostile file may claim any size, and libjpeg takes the memory for that size (for a
// progressive file, the coefficients of the whole image) as soon as it starts to decode. Its time
// grows with more than the pixels: each scan of a progressive file is one more pass over the
// whole frame (a flat 1024 × 1024 file of 100 KB whose last scan was repeated 6,753 times took
// 5.2 s), and every marker segment it saves goes into a list that it walks to its end for each
// new one (25,000 empty comments took 1.33 s). So callers check the bytes here first: the walk
// costs no more than reading them once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A tile service is asked for tiles of 512 pixels; twice that leaves room for a service's own
// choice. Stored, an 8192-pixel JPEG answered for every tile took 5.4 GB for 16 tiles.
constexpr unsigned kMostTileSide = 1024;  // pixels on each side
// The largest real tile of that size: a detailed 1024 × 1024 photo at quality 100 with 4:4:4
// sampling is 1.85 MB. A JPEG's decoding time grows with its bytes as much as with its pixels:
// a progressive scan may send the whole image's coefficients again, and libjpeg takes 9 ms for a
// pass of 258 KB over one 1024-pixel component on one core here.
constexpr size_t kMostTileBytes = size_t{2} << 20;
// libjpeg's standard progressive scripts write 10 scans for a colour image and 6 for a grey one.
// The costliest 1024 × 1024 file of 24 scans found that sends no coefficient twice (each band of a
// detailed 4:4:4 picture at quality 100 sent bit by bit from bit 10, 1.6 MB) takes 91 ms to
// decode on one core here, libjpeg's standard progression of the same picture 67 ms. Each
// further scan costs up to 1 ms more, a pass over a component's blocks even when it sends
// nothing.
constexpr unsigned kMostTileScans = 24;
// Every segment with a length, scans included. A progressive file of 24 scans with its own
// Huffman tables before each, quantisation tables, Exif, an ICC profile split into the 64 KB
// chunks that kMostTileBytes allows, comments: well under 256.
constexpr unsigned kMostTileSegments = 256;

struct ofJpegFrame {
    unsigned width = 0, height = 0;  // pixels, as the frame header gives them (0: defined later, a file libjpeg refuses)
    unsigned components = 0;         // colour components: 1 grey, 3 YCbCr or RGB, 4 CMYK or YCCK
    unsigned coding = 0;             // the frame header's marker code: 0xC0 baseline, 0xC1 extended, 0xC2 progressive, …
    bool found = false;              // a frame header was found, in full
    std::string problem;             // why none was found; empty when found
};

// One marker segment: its marker (0xFF and the code), its length and its data. A scan's segment
// runs on over its entropy-coded data, restart markers included, to the next marker.
struct ofJpegSegment {
    unsigned code = 0;  // the byte after 0xFF
    size_t at = 0;      // offset of the marker's 0xFF in the bytes
    size_t size = 0;    // bytes from `at` to the segment's end (the next marker's fill bytes or 0xFF)
};

// What a walk from the start-of-image marker found, up to the first end-of-image marker.
struct ofJpegLayout {
    ofJpegFrame frame;                    // the first frame header
    std::vector<ofJpegSegment> segments;  // in file order, scans included; at most mostSegments + 1
    unsigned scans = 0;                   // start-of-scan (SOS) markers met
    size_t end = std::string_view::npos;  // just past the first end-of-image marker; npos when none came
    bool resendsCoefficients = false;     // a scan sent a coefficient again; the walk ended at it
};

// Like libjpeg: the bytes must begin with the start-of-image marker; stray bytes between marker
// segments, fill bytes (0xFF) and stuffed zeros (0xFF 0x00) are skipped, markers without a
// segment (RSTn, TEM) passed, every other segment is skipped by its length (one below 2 counts
// as its two length bytes alone), and the first frame header met is the one taken. A scan, an
// end-of-image marker, a second start-of-image marker or the end of the bytes met before any
// frame header means there is none, and the walk ends there. Otherwise it goes on through the
// scans' entropy-coded data (stuffed zeros and restart markers are data there) to the first
// end-of-image marker, and stops early once more than `mostSegments` segments or more than
// `mostScans` scans are met, or at a scan that sends a coefficient of a component again (one
// begun in an earlier scan sent from its start, or refined from another bit than its last).
ofJpegLayout ofReadJpegLayout(std::string_view bytes, unsigned mostSegments = kMostTileSegments,
                              unsigned mostScans = kMostTileScans);

// The first frame header, as libjpeg takes it; the walk ends there.
ofJpegFrame ofReadJpegFrame(std::string_view bytes);

// "is N bytes, more than a tile may be (2097152)" for more than kMostTileBytes; else empty.
std::string ofTileBytesProblem(size_t bytes);

// Why a walked JPEG would cost more than a tile, worded to follow a file's name ("is a JPEG of
// more scans than a tile may have (24)"): no frame header, more than kMostTileSide pixels on a
// side, more than kMostTileScans scans or kMostTileSegments segments; empty when it is within.
std::string ofJpegCostProblem(const ofJpegLayout& layout);

// Why the bytes cannot be a downloaded map tile, judged from their size and markers alone,
// worded to follow "the answer for FILE " (for instance "is not a JPEG (it does not begin with
// a JPEG start-of-image marker)"); empty when libjpeg may decode them. A tile from the service
// is one whole JPEG: at most kMostTileBytes bytes, within ofJpegCostProblem's limits, grey or
// three-component colour, ending with its end-of-image marker and nothing after it.
std::string ofJpegTileProblem(std::string_view bytes);

// The bytes without the comments and application segments that hold metadata (APP1–APP13,
// APP15: Exif, XMP, ICC profiles, Photoshop's resources), which libjpeg would save for a decoder
// that reads them, as FreeImage does. The JFIF (APP0) and Adobe (APP14) segments stay: libjpeg
// takes the colour transform from them.
std::string ofJpegWithoutMetadata(std::string_view bytes, const ofJpegLayout& layout);
