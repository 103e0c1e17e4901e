/*
 * Decodes UTF-8 into code points that index the atlas directly, and lays text out glyph by glyph
 * from a baseline. ofTextBounds reuses that layout to measure the ink box. An atlas's GPU texture
 * is released through a hook the renderer installs; without the hook or a texture, destruction
 * does nothing to GL.
 */
#include "ofGlyphAtlas.h"

#include <algorithm>
#include <limits>

void (*ofReleaseTextureHook)(unsigned texture) = nullptr;

ofGlyphAtlas::~ofGlyphAtlas() {
    if (texture != 0 && ofReleaseTextureHook) ofReleaseTextureHook(texture);
}

std::vector<unsigned> ofTextCodePoints(const std::string& text) {
    std::vector<unsigned> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        unsigned cp = 0;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = 0x10000;  // beyond the atlas
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = 0x10000;
            len = 4;
        } else {
            cp = c;  // a lone byte of the upper half: Latin-1
        }
        // Three- and four-byte sequences are skipped whole, by the length their lead byte gives,
        // and dropped here.
        if (cp < 256) out.push_back(cp);
        i += len;
    }
    return out;
}

void ofLayoutText(const ofGlyphAtlas& atlas, const std::string& text, float x, float y,
                  const std::function<void(const ofRectangle&, const ofGlyphAtlas::Glyph&)>& quad) {
    float pen = x;
    for (unsigned cp : ofTextCodePoints(text)) {
        // Every cp is below 256, so it indexes the 256-entry table directly.
        const auto& g = atlas.glyphs[cp];
        if (!g.present) continue;
        // Glyphs without a bitmap still advance the pen.
        if (g.width > 0 && g.height > 0)
            quad(ofRectangle(pen + static_cast<float>(g.left), y - static_cast<float>(g.top),
                             static_cast<float>(g.width), static_cast<float>(g.height)),
                 g);
        pen += g.advance;
    }
}

ofRectangle ofTextBounds(const ofGlyphAtlas& atlas, const std::string& text, float x, float y) {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    ofLayoutText(atlas, text, x, y, [&](const ofRectangle& r, const ofGlyphAtlas::Glyph&) {
        minX = std::min(minX, r.x);
        minY = std::min(minY, r.y);
        maxX = std::max(maxX, r.x + r.width);
        maxY = std::max(maxY, r.y + r.height);
    });
    // No glyph produced a quad, so the minimum still exceeds the maximum.
    if (minX > maxX) return {x, y, 0, 0};
    return {minX, minY, maxX - minX, maxY - minY};
}
