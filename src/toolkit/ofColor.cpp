/*
 * Builds 8-bit RGBA colours from int components and defines the opaque named colours as static
 * constants. Every constructor passes its inputs through clampByte, so out-of-range values
 * saturate instead of wrapping.
 */
#include "ofColor.h"

namespace {
// Saturates instead of truncating. For example, -20 becomes 0 and 300 becomes 255, where a plain
// cast would give 236 and 44.
unsigned char clampByte(int v) { return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
}

ofColor::ofColor(int grey, int alpha)
    : r(clampByte(grey)), g(clampByte(grey)), b(clampByte(grey)), a(clampByte(alpha)) {}

ofColor::ofColor(int red, int green, int blue, int alpha)
    : r(clampByte(red)), g(clampByte(green)), b(clampByte(blue)), a(clampByte(alpha)) {}

ofColor::ofColor(const ofColor& color, int alpha) : r(color.r), g(color.g), b(color.b), a(clampByte(alpha)) {}

const ofColor ofColor::black(0, 0, 0);
const ofColor ofColor::white(255, 255, 255);
const ofColor ofColor::red(255, 0, 0);
const ofColor ofColor::yellow(255, 255, 0);
const ofColor ofColor::blue(0, 0, 255);
const ofColor ofColor::cyan(0, 255, 255);
const ofColor ofColor::purple(128, 0, 128);
const ofColor ofColor::brown(165, 42, 42);
const ofColor ofColor::forestGreen(34, 139, 34);
const ofColor ofColor::slateGray(112, 128, 144);
const ofColor ofColor::darkSlateBlue(72, 61, 139);
const ofColor ofColor::darkSlateGray(47, 79, 79);
const ofColor ofColor::darkGray(169, 169, 169);
const ofColor ofColor::darkBlue(0, 0, 139);
