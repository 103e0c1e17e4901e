// Map tile images: decoded into 8-bit RGBA pixels, rows top down, each by its own format's
// library straight into them (ofJpegDecoder, ofPngDecoder, ofWebPDecoder; a CMYK JPEG through
// FreeImage), once; the OpenGL renderer makes the texture on first draw, and the
// pixels give it back when the last copy of the image that holds them goes. Copies share the
// pixels. Images may be loaded on several threads at once; drawing stays on the thread of the
// window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ofColor.h"

// Bytes that stay alive while this (or a copy) holds them: an image's own allocation, or its part
// of a block of an ofPixelPool. Not zeroed when made: a decoder writes every byte.
class ofPixelBytes {
public:
    ofPixelBytes() = default;
    // count bytes of their own; none (empty) when their memory could not be had.
    explicit ofPixelBytes(size_t count);
    // count bytes at `at`, kept alive by `owner`.
    ofPixelBytes(std::shared_ptr<void> owner, uint8_t* at, size_t count);
    uint8_t* data() { return bytes.get(); }
    const uint8_t* data() const { return bytes.get(); }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    uint8_t& operator[](size_t i) { return bytes.get()[i]; }
    const uint8_t& operator[](size_t i) const { return bytes.get()[i]; }
    // The same bytes, wherever they lie.
    bool operator==(const ofPixelBytes& other) const;

private:
    std::shared_ptr<uint8_t> bytes;  // into the owner's memory, keeping the owner alive
    size_t count = 0;
};

// Memory for the pixels of many images loaded together (the map's start-up preload), carved from
// blocks of 64 MiB instead of one allocation an image. The C library maps an image of a MiB on
// its own (mmap) at first, and every such mapping holds up the page faults of the other threads:
// the first preload of 1,000 tiles on eight threads took 0.29–0.62 s so, 0.24–0.40 s from blocks
// (at load 4). Huge pages for the blocks cost more system time than they saved on the (virtual)
// machine measured. Untouched block memory is never resident. A block goes back to the system
// when the pool and every image cut from it are gone; an image replaced before then leaves its
// part resident until its block goes. Safe to share between threads.
class ofPixelPool {
public:
    ofPixelPool() = default;
    ofPixelPool(const ofPixelPool&) = delete;
    ofPixelPool& operator=(const ofPixelPool&) = delete;
    // count bytes; their own allocation for anything that does not fit in a block. Empty when
    // their memory could not be had.
    ofPixelBytes take(size_t count);

private:
    struct Block;
    std::mutex lock;
    std::shared_ptr<Block> current;  // null until the first take
    size_t used = 0;                 // bytes of current given out
};

struct ofImageData {
    int width = 0, height = 0;
    ofPixelBytes rgba;             // width × height × 4 bytes
    mutable unsigned texture = 0;  // set by the OpenGL renderer, released by the destructor
    ~ofImageData();
};

// Pixels read back from a frame (RGB) or made by a test.
class ofPixels {
public:
    ofPixels() = default;
    ofPixels(int width, int height, int channels);
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getNumChannels() const { return channels; }
    ofColor getColor(int x, int y) const;  // (0, 0) is the top-left pixel
    uint8_t* getData() { return bytes.data(); }
    const uint8_t* getData() const { return bytes.data(); }

private:
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> bytes;  // rows top down
};

// Writes PNG (or any format FreeImage knows from the file ending); false with a logged error.
bool ofSaveImage(const ofPixels& pixels, const std::string& path);

class ofImage {
public:
    // path: absolute, or relative to the data folder. Failure logs an error and leaves the
    // image unallocated. A file's trouble is one error line that names it, with the decoder's
    // words after it: why it failed, or what the decoder worked around in a file it still
    // decoded ("may be damaged: ...": a JPEG cut short decodes, the missing part grey; a PNG's
    // data going on past its last row is not inflated). Only a tile is decoded, as its
    // own bytes show it (ofReadTileClaim): a JPEG, PNG or still WebP of at most 1024 pixels on
    // each side and 2 MiB, a JPEG within its scans and marker segments. Anything else is refused
    // in one line before any decoder sees it, and so is a file whose memory cannot be had.
    bool load(const std::string& path);
    // The same, but the line that load() would log (module "ofImage") is appended to `errors`
    // instead, so that a caller decoding on several threads can log them in its order. The
    // pixels come from `pool` when one is given.
    bool loadDeferringErrors(const std::string& path, std::vector<std::string>& errors, ofPixelPool* pool = nullptr);
    // Decodes a map tile held in memory (a downloaded body): a JPEG within what ofJpegTileProblem
    // allows, decoded by libjpeg alone, and logs nothing. True when it gave every pixel without a
    // word from libjpeg; otherwise `trouble` says why there are none, worded as ofJpegTileProblem
    // words it, to follow the body's name: the tile problem, "is incomplete or damaged (<libjpeg's
    // first warning or error>)", colours other than grey or RGB, or memory that could not be had.
    // No other decoder meets these bytes.
    bool loadFromMemory(std::string_view bytes, std::string& trouble);
    bool isAllocated() const;
    void clear();
    float getWidth() const;
    float getHeight() const;

    // Draws scaled into (x, y, w, h), tinted by the current colour.
    void draw(float x, float y, float w, float h) const;

private:
    std::shared_ptr<const ofImageData> data;
};
