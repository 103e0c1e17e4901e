// JPEG bytes decoded by libjpeg straight into 8-bit RGBA rows, top down, in memory the caller
// gives. libjpeg is set up as FreeImage sets it up by default (fast integer transform, no fancy
// upsampling), so the pixels are the bytes FreeImage would give. Marker segments (comments, Exif,
// ICC profiles and the like) are skipped, never saved: the pixels are all the program uses.
//
// libjpeg's first warning or error ends the decode: its warnings are about damaged data that it
// works around, and an application decoding untrusted bytes should not take that work on. Check
// the bytes with ofJpegFrame first: the decode's memory and time grow with what the markers
// claim.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct ofJpegDecoding {
    enum End {
        Decoded,       // every pixel written
        OtherColours,  // not grey, YCbCr or RGB (CMYK, YCCK): nothing written, the header read cleanly
        Complaint,     // libjpeg's first warning or error, in `complaint`; pixels may be part written
        NoMemory,      // `bytesWanted` could not be had
    } end = Complaint;
    int width = 0, height = 0;  // pixels, once the header read cleanly
    std::string complaint;      // libjpeg's words, e.g. "Premature end of JPEG file"
    size_t bytesWanted = 0;     // NoMemory: the allocation that could not be had
};

// `pixelsFor(width, height)` is asked once the header has read cleanly, for width × height × 4
// bytes to write the pixels into; it gives null when their memory cannot be had.
ofJpegDecoding ofDecodeJpeg(std::string_view bytes, const std::function<uint8_t*(int width, int height)>& pixelsFor);
