// JPEG bytes decoded by libjpeg straight into 8-bit RGBA rows, top down, in memory the caller
// gives. libjpeg is set up as FreeImage sets it up by default (fast integer transform, no fancy
// upsampling), so the pixels are the bytes FreeImage gave, damaged files' included. Marker
// segments (comments, Exif, ICC profiles and the like) are skipped, never saved: the pixels are
// all the program uses.
//
// libjpeg's warnings are about damaged data that it works around: the rest of a file cut short
// made grey, corrupt data decoded on. For bytes from the network its first warning ends the
// decode, as an application decoding untrusted bytes should not take that work on, and a tile
// it cannot decode whole is no tile. A stored file is decoded on through them, once: the walk's
// limits bound the work either way, and decoding it again with another decoder doubled its cost.
// Check the bytes with ofJpegFrame first: the decode's memory and time grow with what the
// markers claim.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What libjpeg's first warning does.
enum class ofJpegWarnings {
    End,   // ends the decode (a download)
    Note,  // is noted, and the decode goes on (a stored file)
};

struct ofJpegDecoding {
    enum End {
        Decoded,       // every pixel written; `noted` holds what libjpeg said meanwhile
        OtherColours,  // not grey, YCbCr or RGB (CMYK, YCCK): nothing written, the header read cleanly
        Complaint,     // libjpeg's error, or its first warning when warnings end the decode, in
                       // `complaint`; pixels may be part written
        NoMemory,      // `bytesWanted` could not be had
    } end = Complaint;
    int width = 0, height = 0;  // pixels, once the header read cleanly
    std::string complaint;      // libjpeg's words, e.g. "Premature end of JPEG file"
    // What libjpeg said, in its words: its first warning when warnings are noted (it says no
    // more of a file by itself), then its error: for Decoded one met once every row was out (an
    // unknown marker after the data), for Complaint the one that ended it. Empty for a clean
    // decode.
    std::vector<std::string> noted;
    size_t bytesWanted = 0;     // NoMemory: the allocation that could not be had
};

// `pixelsFor(width, height)` is asked once the header has read cleanly, for width × height × 4
// bytes to write the pixels into; it gives null when their memory cannot be had.
ofJpegDecoding ofDecodeJpeg(std::string_view bytes, const std::function<uint8_t*(int width, int height)>& pixelsFor,
                            ofJpegWarnings warnings);
