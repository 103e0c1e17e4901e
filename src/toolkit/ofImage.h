// Images: decoded with FreeImage into 8-bit RGBA pixels, rows top down; the OpenGL renderer
// makes the texture on first draw, and the pixels give it back when the last copy of the image
// that holds them goes. Copies share the pixels. Images may be loaded on several threads at
// once; drawing stays on the thread of the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ofColor.h"

struct ofImageData {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;     // width × height × 4 bytes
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
    // messages after it: why it failed, or what the decoder complained of in a file it still
    // decoded (a JPEG cut short decodes, the missing part grey).
    bool load(const std::string& path);
    // The same, but the line that load() would log (module "ofImage") is appended to `errors`
    // instead, so that a caller decoding on several threads can log them in its order.
    bool loadDeferringErrors(const std::string& path, std::vector<std::string>& errors);
    // Decodes an image held in memory (a downloaded body) and logs nothing. True when it gave
    // pixels. `trouble` says why it gave none, or else what makes it less than whole: the
    // decoder's complaints, or a JPEG that does not end with its end-of-image marker. Empty
    // when the image decoded whole.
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
