/*
 * Generates tile images for tests. writeTileImage fills an ofPixels with one colour, stamps an
 * optional label in black from the bitmap font atlas, and saves it through ofSaveImage.
 * writeGeneratedTile places a labelled, palette-coloured tile under mapTiles/zoom/x/.
 * tileJpegBytes saves to a unique temporary file and reads the bytes back. paintTexturedTile
 * paints pixels the caller already has with seeded gradients and grain.
 */
#include "TileImages.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ofFileUtils.h"
#include "ofGlyphAtlas.h"
#include "ofImage.h"

namespace {

// The bitmap font's glyphs, blown up by `scale`, in black on the pixels, centred.
void writeLabel(ofPixels& pixels, const std::string& label) {
    const auto atlas = ofBitmapFontAtlas();
    // Each glyph pixel becomes a scale × scale block: a 512-pixel tile gives 512 / 128 = 4, and
    // any tile under 256 pixels gives 1.
    const int scale = std::max(1, pixels.getWidth() / 128);
    const ofRectangle box = ofTextBounds(*atlas, label, 0, 0);
    // Centres the scaled text box, subtracting the box's own offset so that the box's corner, not
    // the layout origin, lands at the centred spot.
    const float left = (static_cast<float>(pixels.getWidth()) - box.width * static_cast<float>(scale)) / 2 - box.x * scale;
    const float top = (static_cast<float>(pixels.getHeight()) - box.height * static_cast<float>(scale)) / 2 - box.y * scale;
    ofLayoutText(*atlas, label, 0, 0, [&](const ofRectangle& quad, const ofGlyphAtlas::Glyph& glyph) {
        for (int gy = 0; gy < glyph.height; ++gy) {
            for (int gx = 0; gx < glyph.width; ++gx) {
                const uint8_t ink = atlas->alpha[static_cast<size_t>(glyph.atlasY + gy) * atlas->atlasWidth + glyph.atlasX + gx];
                // Atlas coverage under half counts as background, so each stamped pixel is either
                // pure black or left untouched.
                if (ink < 128) continue;
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        const int px = static_cast<int>(left + (quad.x + static_cast<float>(gx)) * scale) + sx;
                        const int py = static_cast<int>(top + (quad.y + static_cast<float>(gy)) * scale) + sy;
                        // Blocks that fall outside the image are dropped, so a long label on a
                        // small tile is clipped at the edges.
                        if (px < 0 || py < 0 || px >= pixels.getWidth() || py >= pixels.getHeight()) continue;
                        // Indexes three bytes per pixel, the layout writeTileImage creates.
                        uint8_t* p = pixels.getData() + (static_cast<size_t>(py) * pixels.getWidth() + px) * 3;
                        p[0] = p[1] = p[2] = 0;
                    }
                }
            }
        }
    });
}

}  // namespace

ofColor tileColour(int x, int y) {
    static const ofColor palette[] = {{220, 40, 40},  {40, 180, 60},  {50, 90, 220},  {230, 200, 40},
                                      {200, 60, 200}, {40, 200, 200}, {240, 140, 30}, {140, 90, 40},
                                      {130, 130, 130}, {250, 160, 180}, {90, 40, 140}, {160, 220, 120},
                                      {20, 100, 100}, {200, 200, 250}, {120, 20, 40},  {60, 60, 20}};
    // Wraps both indices into 0..3 even for negative numbers: x = -1 gives ((-1 % 4) + 4) % 4 = 3,
    // so colours repeat every four tiles in each direction.
    const int i = ((x % 4) + 4) % 4, j = ((y % 4) + 4) % 4;
    return palette[i * 4 + j];
}

bool writeTileImage(const std::string& path, const ofColor& colour, int size, const std::string& label) {
    ofPixels pixels(size, size, 3);
    for (int i = 0; i < size * size; ++i) {
        pixels.getData()[i * 3] = colour.r;
        pixels.getData()[i * 3 + 1] = colour.g;
        pixels.getData()[i * 3 + 2] = colour.b;
    }
    if (!label.empty()) writeLabel(pixels, label);
    return ofSaveImage(pixels, path);
}

bool writeGeneratedTile(int zoom, int x, int y, int size) {
    const std::string folder = "mapTiles/" + std::to_string(zoom) + "/" + std::to_string(x) + "/";
    // The folder is relative and is created together with its parent folders.
    if (!ofDirectory::createDirectory(folder, true)) return false;
    const std::string label = std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y);
    return writeTileImage(folder + std::to_string(y) + ".jpg", tileColour(x, y), size, label);
}

std::string tileJpegBytes(const ofColor& colour, int size, const std::string& label) {
    std::string path = (std::filesystem::temp_directory_path() / "kavel-tile-XXXXXX.jpg").string();
    // mkstemps replaces XXXXXX while keeping the last 4 characters, ".jpg", and creates the file
    // so that the name is reserved.
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0) return "";
    // Only the name is needed here; writeTileImage reopens the file by its path.
    close(fd);
    writeTileImage(path, colour, size, label);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    unlink(path.c_str());
    return bytes.str();
}

void paintTexturedTile(ofPixels& pixels, int seed) {
    uint32_t state = 2654435761u * static_cast<uint32_t>(seed + 1);
    uint8_t* p = pixels.getData();
    const int channels = pixels.getNumChannels();
    // Pixels with fewer than three channels are left as they are. With four channels, p steps by 4
    // but writes only three bytes, so alpha is kept.
    if (channels < 3) return;
    for (int y = 0; y < pixels.getHeight(); ++y) {
        for (int x = 0; x < pixels.getWidth(); ++x, p += channels) {
            state = state * 1664525u + 1013904223u;
            const int grain = static_cast<int>(state >> 27);  // 0..31
            // Red rises every 4 columns, green with the rows and every 16 columns, and blue with
            // x·y. For example, x 8, y 0, seed 1 and grain 0 give red 2 + 7 = 9, green 0 and blue
            // 1.
            p[0] = static_cast<uint8_t>((x / 4 + seed * 7 + grain) & 255);
            p[1] = static_cast<uint8_t>((y / 3 + x / 16 + grain) & 255);
            p[2] = static_cast<uint8_t>((x * y / 1024 + seed + grain) & 255);
        }
    }
}
