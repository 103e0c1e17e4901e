// The built-in bitmap font: 8 × 14 pixel cells, the baseline 11 pixels below the cell's top,
// an advance of 8 pixels a character.
#include "BitmapFontGlyphs.inc"
#include "ofGlyphAtlas.h"

// Builds the atlas on the first call, through a function-local static initialised by a lambda, and
// returns the same shared pointer on every call.
std::shared_ptr<const ofGlyphAtlas> ofBitmapFontAtlas() {
    static std::shared_ptr<const ofGlyphAtlas> atlas = [] {
        auto a = std::make_shared<ofGlyphAtlas>();
        a->name = "bitmap";
        a->size = kBitmapCellHeight;
        a->antialiased = false;
        // 256 glyphs in a 16 × 16 grid; code cp sits at column cp % 16 and row cp / 16, so 'A'
        // (65) is column 1, row 4, at atlas pixel (8, 56).
        a->atlasWidth = 16 * kBitmapCellWidth;
        a->atlasHeight = 16 * kBitmapCellHeight;
        a->alpha.assign(static_cast<size_t>(a->atlasWidth * a->atlasHeight), 0);
        for (int cp = 0; cp < 256; ++cp) {
            auto& g = a->glyphs[static_cast<size_t>(cp)];
            // Codes below 32 are marked absent, though their cells are filled like the rest.
            g.present = cp >= 32;
            g.advance = kBitmapCellWidth;
            g.left = 0;
            g.top = kBitmapAscent;
            g.width = kBitmapCellWidth;
            g.height = kBitmapCellHeight;
            g.atlasX = (cp % 16) * kBitmapCellWidth;
            g.atlasY = (cp / 16) * kBitmapCellHeight;
            // Each row is a byte with the leftmost pixel in the high bit: 0x80 >> x tests pixel x,
            // a set bit writes alpha 255 and the others stay 0.
            for (int y = 0; y < kBitmapCellHeight; ++y)
                for (int x = 0; x < kBitmapCellWidth; ++x)
                    if (kBitmapRows[cp][y] & (0x80 >> x))
                        a->alpha[static_cast<size_t>((g.atlasY + y) * a->atlasWidth + g.atlasX + x)] = 255;
        }
        return std::shared_ptr<const ofGlyphAtlas>(a);
    }();
    return atlas;
}
