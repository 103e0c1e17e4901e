// TrueType and OpenType (CFF) fonts through FreeType: every glyph of the character set is
// rasterised once at load into one alpha atlas, so drawing and measuring never touch FreeType
// again and measuring never needs GL.
#include "ofTrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <vector>

#include "ofFileUtils.h"
#include "ofGlyphAtlas.h"
#include "ofGraphicsState.h"
#include "ofLog.h"

namespace {

constexpr const char* kModule = "ofTrueTypeFont";
constexpr int kDefaultDpi = 96;
constexpr unsigned kFirstCodePoint = 32;
constexpr unsigned kLastBasicCodePoint = 127, kLastFullCodePoint = 255;
// The largest texture the OpenGL renderer can be relied on to make; a bigger atlas could never
// be drawn, so a size that needs one is refused rather than allocated.
constexpr int kMaxAtlasSide = 16384;
// Glyphs above this many pixels an em could not all fit such an atlas; refusing them before
// rasterising keeps a mistaken size from costing gigabytes.
constexpr long long kMaxEmPixels = 1024;
constexpr int kGlyphPadding = 1;  // empty pixels between glyphs, so filtering never bleeds

// FreeType's library object is not safe for concurrent use: faces are opened, rendered and
// closed under this lock, and the library itself is made once on first use.
std::mutex& freeTypeLock() {
    static std::mutex lock;
    return lock;
}

FT_Library freeTypeLibrary() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            ofLogError(kModule) << "could not initialise FreeType";
            return static_cast<FT_Library>(nullptr);
        }
        return made;
    }();
    return library;
}

// One rasterised glyph before it is packed: coverage bytes, rows top down.
struct RenderedGlyph {
    unsigned codePoint = 0;
    ofGlyphAtlas::Glyph metrics;
    std::vector<uint8_t> coverage;
};

// FreeType's bitmap rows may run bottom up (negative pitch); this gives row y counted from the top.
const unsigned char* bitmapRow(const FT_Bitmap& bitmap, unsigned y) {
    int pitch = bitmap.pitch;
    unsigned fromStart = pitch >= 0 ? y : bitmap.rows - 1 - y;
    return bitmap.buffer + static_cast<size_t>(fromStart) * static_cast<size_t>(std::abs(pitch));
}

std::vector<uint8_t> coverageOf(const FT_Bitmap& bitmap) {
    std::vector<uint8_t> out(static_cast<size_t>(bitmap.width) * bitmap.rows);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const unsigned char* row = bitmapRow(bitmap, y);
        uint8_t* dst = out.data() + static_cast<size_t>(y) * bitmap.width;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (unsigned x = 0; x < bitmap.width; ++x) dst[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        } else {
            std::copy(row, row + bitmap.width, dst);
        }
    }
    return out;
}

bool renderGlyph(FT_Face face, unsigned codePoint, bool antialiased, RenderedGlyph& out) {
    FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0) return false;
    FT_Int32 loadFlags = antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(face, index, loadFlags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return false;
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO && slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.codePoint = codePoint;
    out.metrics.present = true;
    out.metrics.advance = static_cast<float>(std::lround(static_cast<double>(slot->advance.x) / 64.0));
    out.metrics.left = slot->bitmap_left;
    out.metrics.top = slot->bitmap_top;
    out.metrics.width = static_cast<int>(slot->bitmap.width);
    out.metrics.height = static_cast<int>(slot->bitmap.rows);
    out.coverage = coverageOf(slot->bitmap);
    return true;
}

// Shelf packing, rows of glyphs left to right. The width is chosen near the square root of the
// glyphs' total area, so the atlas stays roughly square.
bool packGlyphs(std::vector<RenderedGlyph>& glyphs, int& atlasWidth, int& atlasHeight) {
    long long area = 0;
    int widest = 1;
    for (const auto& g : glyphs) {
        area += static_cast<long long>(g.metrics.width + kGlyphPadding) * (g.metrics.height + kGlyphPadding);
        widest = std::max(widest, g.metrics.width + kGlyphPadding);
    }
    atlasWidth = std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area) * 1.1))));
    if (atlasWidth > kMaxAtlasSide) return false;
    int x = 0, y = 0, shelf = 0;
    for (auto& g : glyphs) {
        if (x + g.metrics.width + kGlyphPadding > atlasWidth) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        g.metrics.atlasX = x;
        g.metrics.atlasY = y;
        x += g.metrics.width + kGlyphPadding;
        shelf = std::max(shelf, g.metrics.height + kGlyphPadding);
    }
    atlasHeight = std::max(1, y + shelf);
    return atlasHeight <= kMaxAtlasSide;
}

void blit(ofGlyphAtlas& atlas, const RenderedGlyph& g) {
    for (int row = 0; row < g.metrics.height; ++row) {
        const uint8_t* src = g.coverage.data() + static_cast<size_t>(row) * g.metrics.width;
        uint8_t* dst = atlas.alpha.data() + static_cast<size_t>(g.metrics.atlasY + row) * atlas.atlasWidth +
                       g.metrics.atlasX;
        std::copy(src, src + g.metrics.width, dst);
    }
}

// Opens the face at the size; logs and gives nullptr on failure.
FT_Face openFace(const std::string& resolved, int size, int dpi) {
    FT_Library library = freeTypeLibrary();
    if (!library) return nullptr;
    FT_Face face = nullptr;
    FT_Error error = FT_New_Face(library, resolved.c_str(), 0, &face);
    if (error != 0) {
        ofLogError(kModule) << "load(): \"" << resolved << "\" is not a font FreeType can read (error " << error
                            << ")";
        return nullptr;
    }
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, static_cast<FT_UInt>(dpi),
                         static_cast<FT_UInt>(dpi)) != 0) {
        ofLogError(kModule) << "load(): \"" << resolved << "\" cannot be scaled to " << size << " points";
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

std::vector<RenderedGlyph> renderCharacterSet(FT_Face face, bool antialiased, bool fullCharacterSet) {
    unsigned last = fullCharacterSet ? kLastFullCodePoint : kLastBasicCodePoint;
    std::vector<RenderedGlyph> glyphs;
    glyphs.reserve(last - kFirstCodePoint + 1);
    for (unsigned cp = kFirstCodePoint; cp <= last; ++cp) {
        RenderedGlyph g;
        if (renderGlyph(face, cp, antialiased, g)) glyphs.push_back(std::move(g));
    }
    return glyphs;
}

std::shared_ptr<const ofGlyphAtlas> buildAtlas(std::vector<RenderedGlyph>& glyphs, const std::string& name,
                                               int size, bool antialiased) {
    int width = 0, height = 0;
    if (!packGlyphs(glyphs, width, height)) return nullptr;
    auto atlas = std::make_shared<ofGlyphAtlas>();
    atlas->name = name;
    atlas->size = size;
    atlas->antialiased = antialiased;
    atlas->atlasWidth = width;
    atlas->atlasHeight = height;
    atlas->alpha.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (const auto& g : glyphs) {
        blit(*atlas, g);
        atlas->glyphs[g.codePoint] = g.metrics;
    }
    return atlas;
}

}  // namespace

bool ofTrueTypeFont::load(const std::string& path, int size, bool antialiased, bool fullCharacterSet, bool, float,
                          int dpi) {
    atlas.reset();
    std::string resolved = ofToDataPath(path);
    if (size <= 0) {
        ofLogError(kModule) << "load(): cannot load \"" << resolved << "\" at size " << size
                            << ": the size must be above 0";
        return false;
    }
    if (!ofFile(resolved).isFile()) {
        ofLogError(kModule) << "load(): couldn't find font \"" << resolved << "\"";
        return false;
    }
    if (dpi <= 0) dpi = kDefaultDpi;
    if (static_cast<long long>(size) * dpi / 72 > kMaxEmPixels) {
        ofLogError(kModule) << "load(): cannot load \"" << resolved << "\" at size " << size << " and " << dpi
                            << " dpi: glyphs above " << kMaxEmPixels << " pixels are not supported";
        return false;
    }

    std::lock_guard<std::mutex> guard(freeTypeLock());
    FT_Face face = openFace(resolved, size, dpi);
    if (!face) return false;
    std::vector<RenderedGlyph> glyphs = renderCharacterSet(face, antialiased, fullCharacterSet);
    FT_Done_Face(face);

    std::string name = std::filesystem::path(resolved).filename().string();
    atlas = buildAtlas(glyphs, name, size, antialiased);
    if (!atlas) {
        ofLogError(kModule) << "load(): \"" << resolved << "\" at " << size << " points needs a glyph atlas above "
                            << kMaxAtlasSide << " pixels a side";
        return false;
    }
    return true;
}

bool ofTrueTypeFont::isLoaded() const { return atlas != nullptr; }

int ofTrueTypeFont::getSize() const { return atlas ? atlas->size : 0; }

void ofTrueTypeFont::drawString(const std::string& text, float x, float y) const {
    if (!atlas) {
        ofLogError(kModule) << "drawString(): font not allocated";
        return;
    }
    ofSubmitText(ofPrimitiveKind::Text, atlas, text, x, y);
}

ofRectangle ofTrueTypeFont::getStringBoundingBox(const std::string& text, float x, float y) const {
    if (!atlas) return {x, y, 0, 0};
    return ofTextBounds(*atlas, text, x, y);
}

float ofTrueTypeFont::stringWidth(const std::string& text) const { return getStringBoundingBox(text, 0, 0).width; }

float ofTrueTypeFont::stringHeight(const std::string& text) const { return getStringBoundingBox(text, 0, 0).height; }
