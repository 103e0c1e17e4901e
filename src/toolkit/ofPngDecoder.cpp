#include "ofPngDecoder.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr const char* kPastThePalette = "a pixel indexes past the palette (drawn black)";

// What one decode gathers through libpng's callbacks.
struct PngRead {
    const std::function<uint8_t*(int, int)>* pixelsFor = nullptr;
    ofPngDecoding result;
    uint8_t* rgba = nullptr;  // the caller's pixels, once the header was read
    png_uint_32 width = 0, height = 0;
    bool interlaced = false;
    size_t rowsExpected = 0, rowsDone = 0;  // rows of every pass together
    // Palette images come as one index a pixel, looked up here: libpng's own expansion lets an
    // index past the palette pass without a word. Entries past the palette are opaque black.
    bool indexed = false;
    int paletteEntries = 0;
    std::array<std::array<uint8_t, 4>, 256> palette{};
    bool pastThePalette = false;
};

PngRead& readOf(png_structp png) { return *static_cast<PngRead*>(png_get_progressive_ptr(png)); }

void keepOnce(std::vector<std::string>& words, const std::string& said) {
    if (std::find(words.begin(), words.end(), said) == words.end()) words.push_back(said);
}

// The error pointer is the read itself, so that the callbacks need no global.
[[noreturn]] void stopPng(png_structp png, png_const_charp message) {
    keepOnce(static_cast<PngRead*>(png_get_error_ptr(png))->result.complaints, message ? message : "");
    png_longjmp(png, 1);
}

void notePngWarning(png_structp png, png_const_charp message) {
    keepOnce(static_cast<PngRead*>(png_get_error_ptr(png))->result.complaints, message ? message : "");
}

// Rows of an Adam7 image: each non-empty pass sends its own.
size_t rowsOfPasses(png_uint_32 width, png_uint_32 height) {
    size_t rows = 0;
    for (int pass = 0; pass < 7; ++pass)
        if (PNG_PASS_COLS(width, pass) > 0) rows += PNG_PASS_ROWS(height, pass);
    return rows;
}

// The palette as libpng holds it once its transformations are set up (gamma applied), with the
// transparency of its entries.
void takePalette(png_structp png, png_infop info, PngRead& read) {
    png_colorp colours = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &colours, &entries);
    png_bytep alphas = nullptr;
    int alphaEntries = 0;
    png_get_tRNS(png, info, &alphas, &alphaEntries, nullptr);
    read.paletteEntries = std::clamp(entries, 0, 256);
    for (int i = 0; i < 256; ++i) {
        const bool inPalette = i < read.paletteEntries;
        const uint8_t alpha = inPalette && alphas != nullptr && i < alphaEntries ? alphas[i] : 255;
        read.palette[i] = inPalette ? std::array<uint8_t, 4>{colours[i].red, colours[i].green, colours[i].blue, alpha}
                                    : std::array<uint8_t, 4>{0, 0, 0, 255};
    }
}

// The header: every kind of pixel becomes 8-bit RGBA, as FreeImage's decode and conversion to 32
// bits made it (a palette's indices are looked up as rows come); then the pixels' memory.
void startImage(png_structp png, png_infop info) {
    PngRead& read = readOf(png);
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &read.width, &read.height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    read.indexed = colourType == PNG_COLOR_TYPE_PALETTE;
    if (read.indexed) {
        png_set_packing(png);
    } else {
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma) != 0) png_set_gamma(png, 2.2, fileGamma);
    // The passes of an interlaced image come as they are; takeRow places each pixel.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(read.width) * (read.indexed ? 1 : 4))
        png_error(png, "its pixels do not become 8-bit RGBA");
    if (read.indexed) takePalette(png, info, read);
    read.interlaced = interlace != PNG_INTERLACE_NONE;
    read.rowsExpected = read.interlaced ? rowsOfPasses(read.width, read.height) : read.height;
    read.rgba = (*read.pixelsFor)(static_cast<int>(read.width), static_cast<int>(read.height));
    if (read.rgba == nullptr) {
        read.result.bytesWanted = static_cast<size_t>(read.width) * read.height * 4;
        png_error(png, "its pixels' memory could not be had");
    }
}

// Pixel i of a row as libpng gives it, into the four bytes at `target`.
void placePixel(PngRead& read, png_const_bytep row, png_uint_32 i, uint8_t* target) {
    if (!read.indexed) {
        std::memcpy(target, row + size_t{i} * 4, 4);
        return;
    }
    const uint8_t index = row[i];
    if (index >= read.paletteEntries) read.pastThePalette = true;
    std::memcpy(target, read.palette[index].data(), 4);
}

void takeRow(png_structp png, png_bytep row, png_uint_32 rowInPass, int pass) {
    PngRead& read = readOf(png);
    if (row == nullptr || read.rgba == nullptr || read.rowsDone >= read.rowsExpected) return;
    ++read.rowsDone;
    const bool full = !read.interlaced;
    const png_uint_32 y = full ? rowInPass : PNG_ROW_FROM_PASS_ROW(rowInPass, pass);
    if (y >= read.height) return;
    uint8_t* const target = read.rgba + static_cast<size_t>(y) * read.width * 4;
    const png_uint_32 columns = full ? read.width : PNG_PASS_COLS(read.width, pass);
    for (png_uint_32 i = 0; i < columns; ++i) {
        const png_uint_32 x = full ? i : PNG_COL_FROM_PASS_COL(i, pass);
        placePixel(read, row, i, target + static_cast<size_t>(x) * 4);
    }
}

// Holds libpng's read and info structures, given back whatever the end of the decode.
class PngReader {
public:
    explicit PngReader(PngRead& read)
        : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, stopPng, notePngWarning)),
          info(png ? png_create_info_struct(png) : nullptr) {
        if (info) png_set_progressive_read_fn(png, &read, startImage, takeRow, nullptr);
    }
    ~PngReader() { png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool ready() const { return info != nullptr; }

    // Hands libpng every byte; false at its first error. Holds no object that a stop could
    // leave behind.
    bool feed(std::string_view bytes) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_process_data(png, info, reinterpret_cast<png_bytep>(const_cast<char*>(bytes.data())), bytes.size());
        return true;
    }

private:
    png_structp png;
    png_infop info;
};

}  // namespace

ofPngDecoding ofDecodePng(std::string_view bytes, const std::function<uint8_t*(int width, int height)>& pixelsFor) {
    PngRead read;
    read.pixelsFor = &pixelsFor;
    PngReader reader(read);
    if (!reader.ready()) {
        read.result.complaints.push_back("libpng's decoder could not be set up");
        return std::move(read.result);
    }
    if (!reader.feed(bytes)) return std::move(read.result);
    // libpng waits for more of a file cut short, without a word.
    if (read.rgba == nullptr || read.rowsDone < read.rowsExpected) {
        read.result.complaints.push_back("the PNG data ends before its last row");
        return std::move(read.result);
    }
    if (read.pastThePalette) keepOnce(read.result.complaints, kPastThePalette);
    read.result.decoded = true;
    return std::move(read.result);
}
