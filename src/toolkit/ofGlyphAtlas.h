// Toolkit-internal: rasterised glyphs of one font, code points 0 to 255, in one alpha bitmap.
// Fonts and the bitmap font build one; the OpenGL renderer makes its texture on first use.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ofRectangle.h"

struct ofGlyphAtlas {
    struct Glyph {
        bool present = false;
        float advance = 0;    // pixels to the next glyph's origin
        int left = 0;         // bitmap's left edge from the pen, pixels
        int top = 0;          // bitmap's top edge above the baseline, pixels
        int width = 0, height = 0;
        int atlasX = 0, atlasY = 0;  // bitmap's place in the atlas
    };

    std::string name;                 // file name of the font, or "bitmap"
    int size = 0;                     // points as loaded
    int atlasWidth = 0, atlasHeight = 0;
    std::vector<uint8_t> alpha;       // atlasWidth × atlasHeight coverage bytes, rows top down
    std::array<Glyph, 256> glyphs{};
    bool antialiased = true;

    mutable unsigned texture = 0;     // set by the OpenGL renderer
    ~ofGlyphAtlas();
};

// The code points of a UTF-8 text; characters above 255 are dropped.
std::vector<unsigned> ofTextCodePoints(const std::string& text);

// Lays the text out from the baseline start (x, y): calls quad for every glyph with a bitmap
// with its rectangle in pixels (y down) and the glyph.
void ofLayoutText(const ofGlyphAtlas& atlas, const std::string& text, float x, float y,
                  const std::function<void(const ofRectangle&, const ofGlyphAtlas::Glyph&)>& quad);

// The bounding box of the text's ink laid out from (x, y); an empty rectangle at (x, y) for a
// text without ink.
ofRectangle ofTextBounds(const ofGlyphAtlas& atlas, const std::string& text, float x, float y);

// The built-in fixed-width bitmap font: 8 pixels per character, rasterised from a packaged
// monospace font at build time.
std::shared_ptr<const ofGlyphAtlas> ofBitmapFontAtlas();

// Releases GPU textures of atlases and images; the OpenGL renderer installs it.
extern void (*ofReleaseTextureHook)(unsigned texture);
