// The size of a JPEG image as its frame header (the SOF marker segment) gives it, found by
// walking the file's markers the way libjpeg walks them, without decoding anything. A damaged
// or hostile file may claim any size, and libjpeg takes the memory for that size (for a
// progressive file, the coefficients of the whole image) as soon as it starts to decode, so
// callers check the claim here first: it costs no more than reading the bytes before the frame
// header.
#pragma once

#include <string>
#include <string_view>

struct ofJpegFrame {
    unsigned width = 0, height = 0;  // pixels, as the frame header gives them (0: defined later, a file libjpeg refuses)
    bool found = false;              // a frame header was found, in full
    std::string problem;             // why none was found; empty when found
};

// Like libjpeg: the bytes must begin with the start-of-image marker; stray bytes between
// marker segments, fill bytes (0xFF) and stuffed zeros (0xFF 0x00) are skipped, segments are
// skipped by their length, and the first frame header met is the one taken. A scan, an
// end-of-image marker, a second start-of-image marker or the end of the bytes met before any
// frame header means there is none.
ofJpegFrame ofReadJpegFrame(std::string_view bytes);
