// TrueType and OpenType fonts, loaded, rasterised and measured with FreeType alone, so text
// measures the same in unit tests as on screen. Sizes are points at `dpi` (96 when 0).
#pragma once

#include <memory>
#include <string>

#include "ofRectangle.h"

struct ofGlyphAtlas;

class ofTrueTypeFont {
public:
    // path: absolute, or relative to the data folder. The full character set is code points
    // 32 to 255, else 32 to 127. Contours and simplification are accepted and not used.
    // Failure logs an error and leaves the font unloaded.
    bool load(const std::string& path, int size, bool antialiased = true, bool fullCharacterSet = true,
              bool makeContours = false, float simplifyAmount = 0.0f, int dpi = 0);
    bool isLoaded() const;
    int getSize() const;

    // Draws with the left end of the baseline at (x, y) in the current colour. An unloaded font
    // draws nothing and logs the error "drawString(): font not allocated" at every call.
    void drawString(const std::string& text, float x, float y) const;

    // The bounding box of the text's ink; width and height are its size in pixels.
    ofRectangle getStringBoundingBox(const std::string& text, float x, float y) const;
    float stringWidth(const std::string& text) const;
    float stringHeight(const std::string& text) const;

private:
    std::shared_ptr<const ofGlyphAtlas> atlas;
};
