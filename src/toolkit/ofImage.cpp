// Placeholder until the FreeImage loader lands.
#include "ofImage.h"

#include "ofGraphicsState.h"

ofImageData::~ofImageData() = default;
ofPixels::ofPixels(int w, int h, int c) : width(w), height(h), channels(c), bytes(static_cast<size_t>(w * h * c)) {}
ofColor ofPixels::getColor(int x, int y) const {
    const uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * channels];
    return channels >= 4 ? ofColor(p[0], p[1], p[2], p[3]) : ofColor(p[0], p[1], p[2]);
}
bool ofSaveImage(const ofPixels&, const std::string&) { return false; }
bool ofImage::load(const std::string&) { return false; }
bool ofImage::isAllocated() const { return data != nullptr; }
void ofImage::clear() { data.reset(); }
float ofImage::getWidth() const { return data ? static_cast<float>(data->width) : 0; }
float ofImage::getHeight() const { return data ? static_cast<float>(data->height) : 0; }
void ofImage::draw(float, float, float, float) const {}
