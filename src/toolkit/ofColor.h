// ofColor: an 8-bit RGBA colour and the named colours the pages use.
// Named colours carry the RGB values of the CSS/X11 colour names, opaque.
#pragma once

#include <cstdint>

struct ofColor {
    unsigned char r = 255, g = 255, b = 255, a = 255;

    ofColor() = default;
    // Grey level and alpha, 0 to 255.
    explicit ofColor(int grey, int alpha = 255);
    ofColor(int red, int green, int blue, int alpha = 255);
    // The same colour with another alpha.
    ofColor(const ofColor& color, int alpha);
    ofColor(const ofColor&) = default;
    ofColor& operator=(const ofColor&) = default;

    bool operator==(const ofColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ofColor& o) const { return !(*this == o); }

    static const ofColor black, white, red, yellow, blue, cyan, purple, brown, forestGreen,
        slateGray, darkSlateBlue, darkSlateGray, darkGray, darkBlue;
};
