#include "HostileTileFiles.h"

#include "FreeImageBytes.h"

#include <FreeImage.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>

namespace {

constexpr int hugeSide = 8192;  // what the header-only files declare: 8192² pixels

// --- Fields, bits and chunks ----------------------------------------------------------------

enum class Order { Big, Little };

// `size` bytes of `value` in the given byte order.
std::string field(uint64_t value, int size, Order order) {
    std::string bytes(static_cast<size_t>(size), '\0');
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (order == Order::Big ? size - 1 - i : i);
        bytes[static_cast<size_t>(i)] = static_cast<char>((value >> shift) & 0xff);
    }
    return bytes;
}
std::string be(uint64_t value, int size) { return field(value, size, Order::Big); }
std::string le(uint64_t value, int size) { return field(value, size, Order::Little); }

// Bits packed from the lowest bit of each byte up, as Deflate and WebP lossless read them.
class BitWriter {
public:
    void put(uint64_t value, int count) {
        pending |= (value & ((uint64_t{1} << count) - 1)) << pendingBits;
        pendingBits += count;
        while (pendingBits >= 8) {
            bytes.push_back(static_cast<char>(pending & 0xff));
            pending >>= 8;
            pendingBits -= 8;
        }
    }
    // A prefix code is read from its first (highest) bit on.
    void putCode(uint32_t code, int length) {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        put(reversed, length);
    }
    // Millions of zero bits at the speed of a memset.
    void putZeros(uint64_t count) {
        while (pendingBits != 0 && count > 0) put(0, 1), --count;
        bytes.append(static_cast<size_t>(count / 8), '\0');
        put(0, static_cast<int>(count % 8));
    }
    std::string finish() {
        if (pendingBits > 0) put(0, 8 - pendingBits);
        return std::move(bytes);
    }

private:
    std::string bytes;
    uint64_t pending = 0;
    int pendingBits = 0;
};

std::string pngSignature() { return "\x89PNG\r\n\x1a\n"; }

std::string pngHeader(int width, int height, int bitDepth, int colourType, bool interlaced = false) {
    return pngChunk("IHDR", be(width, 4) + be(height, 4) + static_cast<char>(bitDepth) + static_cast<char>(colourType) +
                                std::string(2, '\0') + static_cast<char>(interlaced ? 1 : 0));
}

std::string pngFile(const std::string& header, const std::string& body) {
    return pngSignature() + header + body + pngChunk("IEND", "");
}

// A RIFF chunk, padded to an even size as RIFF wants.
std::string riffChunk(const char* fourCc, const std::string& data) {
    std::string chunk = std::string(fourCc, 4) + le(data.size(), 4) + data;
    if (data.size() % 2) chunk += '\0';
    return chunk;
}

std::string webpFile(const std::string& chunks) { return "RIFF" + le(4 + chunks.size(), 4) + "WEBP" + chunks; }

// VP8X: the flags of what follows and the canvas size.
std::string vp8xChunk(uint8_t flags, int width, int height) {
    return riffChunk(
        "VP8X", std::string(1, static_cast<char>(flags)) + std::string(3, '\0') + le(width - 1, 3) + le(height - 1, 3));
}
constexpr uint8_t vp8xIcc = 0x20, vp8xExif = 0x08, vp8xXmp = 0x04, vp8xAnimation = 0x02;

// The data of the first chunk of that type in a WebP file; empty when there is none.
std::string riffChunkData(const std::string& webp, const char* fourCc) {
    for (size_t at = 12; at + 8 <= webp.size();) {
        const size_t size = static_cast<uint8_t>(webp[at + 4]) | static_cast<uint8_t>(webp[at + 5]) << 8 |
                            static_cast<uint8_t>(webp[at + 6]) << 16 | size_t{static_cast<uint8_t>(webp[at + 7])} << 24;
        if (webp.compare(at, 4, fourCc) == 0) return webp.substr(at + 8, size);
        at += 8 + size + size % 2;
    }
    return "";
}

// --- zlib ------------------------------------------------------------------------------------

std::string zlibOf(const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// A zlib stream of `size` (at least 1) zero bytes, written directly rather than compressed:
// zlib would take 2.5 s over 512 MiB. One dynamic Deflate block whose codes are
//   literal/length: 285 (copy 258) "0", literal 0 "10", end of block "11"; distance 1: "0",
// so after one literal zero every 258 bytes cost two zero bits (1/1032, zlib's best ratio too).
std::string zlibOfZeros(uint64_t size) {
    BitWriter bits;
    bits.put(1, 1);   // the last block
    bits.put(2, 2);   // dynamic codes
    bits.put(29, 5);  // 286 literal/length codes
    bits.put(0, 5);   // 1 distance code
    bits.put(14, 4);  // 18 code-length code lengths, in the order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1
    for (int length : {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2}) bits.put(length, 3);
    // Code-length codes: 18 (a run of zeros) "0", length 1 "10", length 2 "11".
    auto length = [&](int value) { bits.putCode(value == 1 ? 2 : 3, 2); };
    auto zeroRun = [&](int count) {
        bits.putCode(0, 1);
        bits.put(count - 11, 7);
    };
    length(2);                   // literal 0
    zeroRun(138), zeroRun(117);  // literals 1-255
    length(2);                   // end of block
    zeroRun(28);                 // lengths 257-284
    length(1);                   // length 285
    length(1);                   // distance 1
    bits.putCode(2, 2);          // the first zero, a literal
    const uint64_t rest = size - 1;
    bits.putZeros(rest / 258 * 2);  // (258, distance 1) pairs
    for (uint64_t i = 0; i < rest % 258; ++i) bits.putCode(2, 2);
    bits.putCode(3, 2);
    const uint32_t adler = static_cast<uint32_t>(size % 65521) << 16 | 1u;  // a = 1, b = size
    return std::string("\x78\xda", 2) + bits.finish() + be(adler, 4);
}

// --- Textured pixels, saved by FreeImage ------------------------------------------------------

// A sample of a satellite-like picture: gradients that differ per channel, and grain.
uint32_t texturedSample(int x, int y, int channel, uint32_t& grain) {
    grain = grain * 1664525u + 1013904223u;
    const uint32_t noise = grain >> 27;  // 0..31
    switch (channel) {
        case 0: return static_cast<uint32_t>(x / 4 + y / 9) + noise;
        case 1: return static_cast<uint32_t>(y / 3 + x / 16) + noise;
        case 2: return static_cast<uint32_t>(x * y / 1024) + noise;
        default: return 255 - static_cast<uint32_t>((x + y) / 8) + noise;
    }
}

// 8-bit RGB(A) or palette pixels, textured.
FIBITMAP* texturedBitmap(int width, int height, int bpp) {
    FIBITMAP* dib = FreeImage_Allocate(width, height, bpp);
    uint32_t grain = 12345;
    if (bpp == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(dib);
        for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
    }
    for (int y = 0; y < height; ++y) {
        BYTE* p = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x, p += bpp / 8) {
            if (bpp == 8) {
                p[0] = BYTE(texturedSample(x, y, 0, grain));
                continue;
            }
            p[FI_RGBA_RED] = BYTE(texturedSample(x, y, 0, grain));
            p[FI_RGBA_GREEN] = BYTE(texturedSample(x, y, 1, grain));
            p[FI_RGBA_BLUE] = BYTE(texturedSample(x, y, 2, grain));
            if (bpp == 32) p[FI_RGBA_ALPHA] = BYTE(texturedSample(x, y, 3, grain));
        }
    }
    return dib;
}

FIBITMAP* texturedRgba16(int width, int height) {
    FIBITMAP* dib = FreeImage_AllocateT(FIT_RGBA16, width, height);
    uint32_t grain = 12345;
    for (int y = 0; y < height; ++y) {
        auto* p = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(dib, y));
        for (int x = 0; x < width; ++x, ++p) {
            auto wide = [&](int channel) { return WORD(texturedSample(x, y, channel, grain) << 8); };
            *p = FIRGBA16{wide(0), wide(1), wide(2), wide(3)};
        }
    }
    return dib;
}


// --- WebP lossless bitstreams, written bit by bit ---------------------------------------------

void vp8lHeader(BitWriter& bits, int width, int height, bool alpha) {
    bits.put(0x2f, 8);
    bits.put(width - 1, 14);
    bits.put(height - 1, 14);
    bits.put(alpha, 1);  // a hint, which VP8X's alpha flag must match
    bits.put(0, 3);      // version 0
}

// A prefix code of one symbol: reading it takes no bits.
void vp8lSingleSymbolCode(BitWriter& bits, int symbol) {
    bits.put(1, 1);  // simple code
    bits.put(0, 1);  // of one symbol
    const bool wide = symbol > 1;
    bits.put(wide, 1);
    bits.put(symbol, wide ? 8 : 1);
}

// A code giving the first 2^length symbols of the alphabet `length` bits each (symbol s is
// code s). Its code lengths are read through a code-length code of one symbol, so they take no
// bits at all: the decoder still walks every symbol.
void vp8lUniformCode(BitWriter& bits, int length, int alphabetSize) {
    static const int order[] = {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    int position = 0;
    while (order[position] != length) ++position;
    bits.put(0, 1);  // not a simple code
    bits.put(position + 1 - 4, 4);
    for (int i = 0; i <= position; ++i) bits.put(i == position ? 1 : 0, 3);
    const int symbols = 1 << length;
    if (symbols == alphabetSize) {
        bits.put(0, 1);
        return;
    }
    bits.put(1, 1);  // only the first `symbols` lengths follow
    int sizeField = 0;
    while ((1 << (2 + 2 * sizeField)) <= symbols - 2) ++sizeField;
    bits.put(sizeField, 3);
    bits.put(symbols - 2, 2 + 2 * sizeField);
}

// The five codes of an image of one ARGB colour: no bits per pixel.
void vp8lOneColourCodes(BitWriter& bits, uint32_t argb) {
    vp8lSingleSymbolCode(bits, (argb >> 8) & 0xff);
    vp8lSingleSymbolCode(bits, (argb >> 16) & 0xff);
    vp8lSingleSymbolCode(bits, argb & 0xff);
    vp8lSingleSymbolCode(bits, argb >> 24);
    vp8lSingleSymbolCode(bits, 0);
}

// A sub-image (transform data) of one colour: no colour cache, its codes, no pixel bits.
void vp8lOneColourSubImage(BitWriter& bits, uint32_t argb) {
    bits.put(0, 1);
    vp8lOneColourCodes(bits, argb);
}

// A whole lossless bitstream of one colour: a few bytes at any size.
std::string vp8lOneColour(int width, int height, uint32_t argb) {
    BitWriter bits;
    vp8lHeader(bits, width, height, false);
    bits.put(0, 1);  // no transform
    bits.put(0, 1);  // no colour cache
    bits.put(0, 1);  // one group of codes
    vp8lOneColourCodes(bits, argb);
    return bits.finish();
}

// --- Hostile-file helpers ----------------------------------------------------------------------

// A little-endian TIFF of 8192² RGBA with `bits` per sample of `sampleFormat` (1 unsigned,
// 3 float) in one Deflate strip of zeros.
std::string deflatedTiff(int bits, int sampleFormat) {
    const uint64_t stripSize = uint64_t{hugeSide} * hugeSide * 4 * (bits / 8);
    const std::string strip = zlibOfZeros(stripSize);
    const int entries = 12;
    const uint32_t arrays = 8 + 2 + entries * 12 + 4;  // BitsPerSample, then SampleFormat
    const uint32_t data = arrays + 16;
    auto entry = [](int tag, int type, uint32_t count, uint32_t value) {
        return le(tag, 2) + le(type, 2) + le(count, 4) + le(value, 4);
    };
    const int shortType = 3, longType = 4;
    std::string tiff = "II*" + std::string(1, '\0') + le(8, 4) + le(entries, 2);
    tiff += entry(256, longType, 1, hugeSide) + entry(257, longType, 1, hugeSide);
    tiff += entry(258, shortType, 4, arrays) + entry(259, shortType, 1, 8);  // Deflate
    tiff += entry(262, shortType, 1, 2) + entry(273, longType, 1, data);     // RGB
    tiff += entry(277, shortType, 1, 4) + entry(278, longType, 1, hugeSide);
    tiff += entry(279, longType, 1, static_cast<uint32_t>(strip.size())) + entry(284, shortType, 1, 1);
    tiff += entry(338, shortType, 1, 2) + entry(339, shortType, 4, arrays + 8);  // unassociated alpha
    tiff += le(0, 4);
    for (int i = 0; i < 4; ++i) tiff += le(bits, 2);
    for (int i = 0; i < 4; ++i) tiff += le(sampleFormat, 2);
    return tiff + strip;
}

// A big-endian TIFF holding only the camera's make and model, as an MRW's TTW block does.
std::string cameraTiff(const std::string& make, const std::string& model) {
    const uint32_t strings = 8 + 2 + 2 * 12 + 4;
    std::string tiff = "MM" + be(42, 2) + be(8, 4) + be(2, 2);
    tiff += be(271, 2) + be(2, 2) + be(make.size() + 1, 4) + be(strings, 4);
    tiff += be(272, 2) + be(2, 2) + be(model.size() + 1, 4) + be(strings + make.size() + 1, 4);
    return tiff + be(0, 4) + make + '\0' + model + '\0';
}

// An EXIF block ("Exif\0\0" and a TIFF) whose one directory holds `entries` LONG tags, padded
// with zeros to `size` bytes.
std::string exifOfManyEntries(int entries, std::size_t size) {
    std::string exif = std::string("Exif\0\0", 6) + "II*" + '\0' + le(8, 4) + le(entries, 2);
    for (int i = 0; i < entries; ++i) exif += le(0x8000 + i % 0x7fff, 2) + le(4, 2) + le(1, 4) + le(i, 4);
    exif += le(0, 4);
    if (exif.size() < size) exif.resize(size, '\0');
    return exif;
}

// 1024 × 1024 RGB rows of zeros behind filter bytes, as IDAT carries them.
std::string blankRgbRows(int side) { return std::string(static_cast<size_t>(side) * (1 + 3 * side), '\0'); }

}  // namespace

// --- Refused by their bytes --------------------------------------------------------------------

std::string truncatedXbm() {
    // The declaration's line must end: without its newline the reader fails at the end of the
    // file at once. It is the bits after it that it waits for.
    return "#define t_width 8192\n#define t_height 8192\nstatic char t_bits[] = {\n0x";
}

std::string emptyJpeg2000Codestream() {
    const int components = 3;
    const std::string image = be(hugeSide, 4) + be(hugeSide, 4) + be(0, 4) + be(0, 4);
    const std::string oneTile = be(hugeSide, 4) + be(hugeSide, 4) + be(0, 4) + be(0, 4);
    std::string siz = be(0, 2) + image + oneTile + be(components, 2);
    for (int i = 0; i < components; ++i) siz += std::string("\x07\x01\x01", 3);  // 8 bits, full size
    // Layer-resolution order, 1 layer, colour transform; 5 decompositions, 4 × 4 code-blocks
    // (exponents 0 + 2), reversible 5/3 wavelet.
    const std::string cod = std::string("\0\0", 2) + be(1, 2) + "\x01\x05" + std::string(3, '\0') + "\x01";
    std::string qcd = "\x40";  // no quantisation, 2 guard bits
    for (int band = 0; band < 16; ++band) qcd += static_cast<char>(9 << 3);
    auto segment = [](const char* marker, const std::string& body) {
        return std::string(marker, 2) + be(body.size() + 2, 2) + body;
    };
    const std::string emptyTile = segment("\xff\x90", be(0, 2) + be(14, 4) + '\0' + '\x01') + "\xff\x93";
    return "\xff\x4f" + segment("\xff\x51", siz) + segment("\xff\x52", cod) + segment("\xff\x5c", qcd) + emptyTile +
           "\xff\xd9";
}

std::string gifOfAMillionComments() {
    std::string gif = "GIF89a" + le(1, 2) + le(1, 2) + "\x80" + std::string(2, '\0');  // 2-colour table
    gif += std::string("\0\0\0\xff\xff\xff", 6);
    const std::string comment = std::string("\x21\xfe\x01", 3) + "c" + '\0';  // one byte, then the end
    gif.reserve(gif.size() + 1000000 * comment.size() + 32);
    for (int i = 0; i < 1000000; ++i) gif += comment;
    // One 1 × 1 image: LZW minimum code size 2, then clear, pixel 0, end.
    gif += "\x2c" + le(0, 2) + le(0, 2) + le(1, 2) + le(1, 2) + '\0';
    gif += std::string("\x02\x02\x44\x01\x00", 5);
    return gif + ";";
}

std::string animatedWebpOfOnePixelFrames() {
    const std::string frame = riffChunk("VP8L", vp8lOneColour(1, 1, 0xff336699));
    // Offset 0, 0; 1 × 1; 1 ms; no blending, no disposal.
    const std::string anmf = riffChunk("ANMF", le(0, 3) + le(0, 3) + le(0, 3) + le(0, 3) + le(1, 3) + '\0' + frame);
    std::string chunks = vp8xChunk(vp8xAnimation, 1, 1) + riffChunk("ANIM", le(0, 4) + le(0, 2));
    chunks.reserve(chunks.size() + 60000 * anmf.size());
    for (int i = 0; i < 60000; ++i) chunks += anmf;
    return webpFile(chunks);
}

std::string deflatedTiffRgba16() { return deflatedTiff(16, 1); }
std::string deflatedTiffRgbaFloat() { return deflatedTiff(32, 3); }

std::string ppmHeaderOnly() { return "P6\n8192 8192\n255\n"; }

std::string sunRasterHeaderOnly() {
    // Magic, width, height, depth, data length, standard type, no colour map.
    return be(0x59a66a95, 4) + be(hugeSide, 4) + be(hugeSide, 4) + be(24, 4) + be(0, 4) + be(1, 4) + be(0, 4) +
           be(0, 4);
}

std::string targaHeaderOnly() {
    // No id, no colour map, uncompressed true colour, origin 0 0, top-left first.
    const std::string header = std::string(2, '\0') + '\x02' + std::string(5, '\0') + le(0, 2) + le(0, 2) +
                               le(hugeSide, 2) + le(hugeSide, 2) + '\x18' + '\x20';
    return header + le(0, 4) + le(0, 4) + std::string("TRUEVISION-XFILE.\0", 18);
}

std::string sgiHeaderOnly() {
    // Magic, verbatim, 1 byte a channel, 3 dimensions, x, y, channels, min, max.
    std::string header =
        be(474, 2) + '\0' + '\x01' + be(3, 2) + be(hugeSide, 2) + be(hugeSide, 2) + be(3, 2) + be(0, 4) + be(255, 4);
    header.resize(512, '\0');  // dummy, name, colour map 0 (normal), dummy
    return header;
}

std::string ilbmHeaderOnly() {
    // Width, height, x, y, 24 planes, no mask, uncompressed, pad, transparent 0, aspect 1:1, page.
    const std::string bmhd = be(hugeSide, 2) + be(hugeSide, 2) + be(0, 2) + be(0, 2) + "\x18" + std::string(3, '\0') +
                             be(0, 2) + "\x01\x01" + be(hugeSide, 2) + be(hugeSide, 2);
    const std::string body = "ILBM" + std::string("BMHD") + be(bmhd.size(), 4) + bmhd + "BODY" + be(0, 4);
    return "FORM" + be(body.size(), 4) + body;
}

std::string radianceHeaderOnly() { return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8192 +X 8192\n"; }

std::string pfmHeaderOnly() { return "PF\n8192 8192\n-1.0\n"; }

std::string psdHeaderOnly() {
    // Signature, version 1, reserved, 3 channels, height, width, 32 bits, RGB; then empty colour
    // mode data, image resources and layer sections, and raw image data (compression 0).
    return "8BPS" + be(1, 2) + std::string(6, '\0') + be(3, 2) + be(hugeSide, 4) + be(hugeSide, 4) + be(32, 2) +
           be(3, 2) + be(0, 4) + be(0, 4) + be(0, 4) + be(0, 2);
}

std::string randomBytesOfRawSize() {
    const size_t size = 16157136;
    std::mt19937 random(20240611u);  // mt19937's sequence is fixed by the standard
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i += 4) {
        const uint32_t word = random();
        std::memcpy(&bytes[i], &word, 4);
    }
    return bytes;
}

std::string minoltaRawOfZeros() {
    const int side = 4096;
    // Version, sensor and image size, 16 bits stored of 12 used, unpacked (0x52), RGGB.
    const std::string prd = "27730001" + be(side, 2) + be(side, 2) + be(side, 2) + be(side, 2) + "\x10\x0c\x52" +
                            std::string(3, '\0') + be(1, 2);
    const std::string ttw = cameraTiff("Minolta", "DiMAGE 7");
    const std::string blocks =
        std::string("\0PRD", 4) + be(prd.size(), 4) + prd + std::string("\0TTW", 4) + be(ttw.size(), 4) + ttw;
    return std::string("\0MRM", 4) + be(blocks.size(), 4) + blocks + std::string(size_t{side} * side * 2, '\0');
}

const std::vector<HostileTileFile>& hostileTileFiles() {
    static const std::vector<HostileTileFile> files = {
        {"truncated XBM", "4.jpg", truncatedXbm},
        {"empty JPEG 2000 codestream", "7.j2k", emptyJpeg2000Codestream},
        {"GIF of a million comments", "8.gif", gifOfAMillionComments},
        {"animated WebP of 60,000 frames", "9.webp", animatedWebpOfOnePixelFrames},
        {"deflated 16-bit RGBA TIFF", "10.tif", deflatedTiffRgba16},
        {"deflated float RGBA TIFF", "11.jpg", deflatedTiffRgbaFloat},
        {"PPM header only", "12.jpg", ppmHeaderOnly},
        {"Sun raster header only", "13.ras", sunRasterHeaderOnly},
        {"TARGA header only", "14.tga", targaHeaderOnly},
        {"SGI header only", "15.rgb", sgiHeaderOnly},
        {"IFF ILBM header only", "16.iff", ilbmHeaderOnly},
        {"Radiance HDR header only", "17.hdr", radianceHeaderOnly},
        {"PFM header only", "18.jpg", pfmHeaderOnly},
        {"Photoshop header only", "19.psd", psdHeaderOnly},
        {"random bytes of a raw's size", "5.jpg", randomBytesOfRawSize},
        {"Minolta raw of zeros", "20.mrw", minoltaRawOfZeros},
    };
    return files;
}

// --- Files that must still load ----------------------------------------------------------------

std::string pngOf(int width, int height, PngKind kind, bool interlaced) {
    const int bpp = kind == PngKind::Rgb8 ? 24 : kind == PngKind::Rgba8 ? 32 : 8;
    FIBITMAP* dib = kind == PngKind::Rgba16 ? texturedRgba16(width, height) : texturedBitmap(width, height, bpp);
    return freeImageSaved(FIF_PNG, dib, PNG_Z_DEFAULT_COMPRESSION | (interlaced ? PNG_INTERLACED : 0));
}

std::string pngOfSamples(int width, int height, int bitDepth, int colourType, bool interlaced,
                         const std::string& beside, int mostIndex) {
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    const uint32_t most = (uint32_t{1} << bitDepth) - 1;
    // The seven passes (start and step in x and y), or the whole image as one.
    static const int adam7[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                    {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
    static const int whole[1][4] = {{0, 1, 0, 1}};
    const auto* passes = interlaced ? adam7 : whole;
    uint32_t grain = 4242;
    std::string raw;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const int* p = passes[pass];
        if (p[0] >= width) continue;  // a pass without columns sends no rows
        for (int y = p[2]; y < height; y += p[3]) {
            raw += '\0';  // filter type 0: the samples as they are
            uint32_t pending = 0;
            int pendingBits = 0;
            for (int x = p[0]; x < width; x += p[1]) {
                for (int c = 0; c < channels; ++c) {
                    const uint32_t textured = texturedSample(x, y, c, grain);
                    const uint32_t sample = colourType == 3 ? textured % static_cast<uint32_t>(mostIndex + 1)
                                            : bitDepth == 16 ? (textured * 251 + static_cast<uint32_t>(x)) & most
                                                             : textured & most;
                    if (bitDepth == 16) {
                        raw += be(sample, 2);
                        continue;
                    }
                    pending = pending << bitDepth | sample;
                    pendingBits += bitDepth;
                    if (pendingBits == 8) raw += static_cast<char>(pending), pending = 0, pendingBits = 0;
                }
            }
            if (pendingBits > 0) raw += static_cast<char>(pending << (8 - pendingBits));
        }
    }
    return pngFile(pngHeader(width, height, bitDepth, colourType, interlaced), beside + pngChunk("IDAT", zlibOf(raw)));
}

std::string webpOf(int width, int height, WebpKind kind) {
    return freeImageSaved(FIF_WEBP, texturedBitmap(width, height, 24),
                      kind == WebpKind::Lossless ? WEBP_LOSSLESS : WEBP_DEFAULT);
}

// --- Within the bounds, yet costly -------------------------------------------------------------

std::string pngChunk(const char* type, const std::string& data) {
    const std::string typed = std::string(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return be(data.size(), 4) + typed + be(crc, 4);
}

std::string pngOfTinyIdatChunks(std::size_t fileSize) {
    const int side = 1024;
    const std::string stream = zlibOf(blankRgbRows(side));
    const std::string header = pngHeader(side, side, 8, 2);
    const std::string empty = pngChunk("IDAT", "");
    const size_t frame = pngSignature().size() + header.size() + empty.size();  // IEND is an empty chunk too
    const size_t room = fileSize - frame - stream.size() * (empty.size() + 1);
    const size_t emptyChunks = room / empty.size();
    std::string body;
    body.reserve(fileSize);
    for (size_t i = 0; i < stream.size(); ++i) {
        body += pngChunk("IDAT", stream.substr(i, 1));
        // Spread the empty chunks evenly among the data: libpng meets them while inflating.
        const size_t before = emptyChunks * i / stream.size(), after = emptyChunks * (i + 1) / stream.size();
        for (size_t j = before; j < after; ++j) body += empty;
    }
    return pngFile(header, body);
}

std::string pngOfPaethAdam7Rgba(int bitDepth) {
    const int side = 1024, bytesPerPixel = bitDepth / 2;
    // The seven passes: start and step in x and y.
    static const int passes[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                     {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
    std::string raw;
    raw.reserve(size_t{side} * side * bytesPerPixel + 8 * side);
    uint32_t grain = 777;
    for (const auto& pass : passes) {
        for (int y = pass[2]; y < side; y += pass[3]) {
            raw += '\x04';  // Paeth
            for (int x = pass[0]; x < side; x += pass[1]) {
                for (int channel = 0; channel < 4; ++channel) {
                    // Small residuals, as Paeth leaves on a smooth picture: 1.4 MB stored.
                    const uint32_t sample = texturedSample(x, y, channel, grain);
                    if (bitDepth == 16) raw += static_cast<char>(sample & 3);
                    raw += static_cast<char>(sample >> 4 & 7);
                }
            }
        }
    }
    return pngFile(pngHeader(side, side, bitDepth, 6, true), pngChunk("IDAT", zlibOf(raw)));
}

std::string pngGoingOnPastItsImage(int side, std::size_t fileSize, int chunks, bool wrongAdler) {
    const size_t frame = pngSignature().size() + 25 + 12 + size_t(chunks) * 12;
    // zlibOfZeros stores 258 zeros in two bits, so a stream of about fileSize − frame bytes.
    const uint64_t zeros = (fileSize - frame - 300) * 1032;
    std::string stream = zlibOfZeros(zeros);
    if (wrongAdler) stream.back() = static_cast<char>(stream.back() ^ 0x5A);
    std::string body;
    body.reserve(fileSize);
    for (int i = 0; i < chunks; ++i) {
        const size_t from = stream.size() * size_t(i) / size_t(chunks), to = stream.size() * size_t(i + 1) / size_t(chunks);
        body += pngChunk("IDAT", stream.substr(from, to - from));
    }
    return pngFile(pngHeader(side, side, 8, 0), body);
}

std::string pngOfEmptyStoredBlocks(std::size_t fileSize) {
    const int side = 1024;
    const std::string raw = blankRgbRows(side);
    // The image's own Deflate data, raw (no zlib wrapper): it follows the stored blocks.
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string deflated(deflateBound(&z, static_cast<uLong>(raw.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(deflated.data());
    z.avail_out = static_cast<uInt>(deflated.size());
    deflate(&z, Z_FINISH);
    deflated.resize(z.total_out);
    deflateEnd(&z);
    const uLong adler = adler32(1, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size()));
    const std::string emptyStored("\0\0\0\xff\xff", 5);  // not last, stored, length 0 and its complement
    const size_t frame = pngSignature().size() + 25 + 12 + 12 + 2 + deflated.size() + 4;
    std::string stream = "\x78\xda";
    for (size_t i = 0; i < (fileSize - frame) / emptyStored.size(); ++i) stream += emptyStored;
    stream += deflated + be(adler, 4);
    return pngFile(pngHeader(side, side, 8, 2), pngChunk("IDAT", stream));
}

std::string pngWithTextChunks(int count) {
    const int side = 16;
    const std::string text = pngChunk("tEXt", std::string("k\0", 2));
    std::string body;
    body.reserve(text.size() * static_cast<size_t>(count) + 64);
    for (int i = 0; i < count; ++i) body += text;
    return pngFile(pngHeader(side, side, 8, 2), body + pngChunk("IDAT", zlibOf(blankRgbRows(side))));
}

std::string pngWithZtxtChunks(int count, std::size_t inflatedEach) {
    const int side = 16;
    const std::string text = pngChunk("zTXt", std::string("k\0\0", 3) + zlibOfZeros(inflatedEach));
    std::string body;
    for (int i = 0; i < count; ++i) body += text;
    return pngFile(pngHeader(side, side, 8, 2), body + pngChunk("IDAT", zlibOf(blankRgbRows(side))));
}

// The VP8 chunk of a textured lossy WebP of side × side.
std::string lossyImageChunk(int side) { return riffChunk("VP8 ", riffChunkData(webpOf(side, side, WebpKind::Lossy), "VP8 ")); }

std::string webpWithUnknownChunks(int count) {
    const int side = 1024;
    const std::string unknown = riffChunk("TILE", "");
    std::string chunks = vp8xChunk(0, side, side);
    chunks.reserve(chunks.size() + unknown.size() * static_cast<size_t>(count) + 64);
    for (int i = 0; i < count; ++i) chunks += unknown;
    return webpFile(chunks + lossyImageChunk(side));
}

std::string webpWithMetadata(std::size_t eachSize) {
    const int side = 512;
    std::string icc(eachSize, '\0');
    icc.replace(0, 4, be(eachSize, 4));
    icc.replace(36, 4, "acsp");
    std::string xmp =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
    while (xmp.size() + 40 < eachSize) xmp += "<rdf:Description rdf:about=\"\"/>";
    xmp += "</rdf:RDF></x:xmpmeta>";
    const std::string chunks = vp8xChunk(vp8xIcc | vp8xExif | vp8xXmp, side, side) + riffChunk("ICCP", icc) +
                               lossyImageChunk(side) + riffChunk("EXIF", exifOfManyEntries(65535, eachSize)) +
                               riffChunk("XMP ", xmp);
    return webpFile(chunks);
}

std::string costlyLosslessWebp(int blockBits, int cacheBits) {
    const int side = 1024;
    const int blocksPerSide = side >> blockBits, groups = blocksPerSide * blocksPerSide;
    const int greenAlphabet = 256 + 24 + (cacheBits > 0 ? 1 << cacheBits : 0);
    int greenLength = 8;  // the longest uniform code the alphabet holds
    while ((2 << greenLength) <= greenAlphabet) ++greenLength;
    BitWriter bits;
    vp8lHeader(bits, side, side, true);
    // Transforms, each once: subtract green; predictor (mode 13, the dearest) and cross colour
    // per block; a 256-colour palette.
    bits.put(1, 1), bits.put(2, 2);
    bits.put(1, 1), bits.put(0, 2), bits.put(blockBits - 2, 3), vp8lOneColourSubImage(bits, 13 << 8);
    bits.put(1, 1), bits.put(1, 2), bits.put(blockBits - 2, 3), vp8lOneColourSubImage(bits, 0x00030507);
    bits.put(1, 1), bits.put(3, 2), bits.put(255, 8), vp8lOneColourSubImage(bits, 0xff010305);
    bits.put(0, 1);
    bits.put(cacheBits > 0, 1);
    if (cacheBits > 0) bits.put(cacheBits, 4);
    // Groups of codes, one per block: the entropy image gives block i group i, its red and green
    // holding the group's number, 8 bits each.
    bits.put(1, 1), bits.put(blockBits - 2, 3);
    bits.put(0, 1);  // the entropy image has no colour cache
    vp8lUniformCode(bits, 8, 280), vp8lUniformCode(bits, 8, 256);
    vp8lSingleSymbolCode(bits, 0), vp8lSingleSymbolCode(bits, 0), vp8lSingleSymbolCode(bits, 0);
    for (int group = 0; group < groups; ++group) bits.putCode(group & 0xff, 8), bits.putCode(group >> 8, 8);
    for (int group = 0; group < groups; ++group) {
        vp8lUniformCode(bits, greenLength, greenAlphabet);
        vp8lSingleSymbolCode(bits, 0x40), vp8lSingleSymbolCode(bits, 0x80), vp8lSingleSymbolCode(bits, 0xff);
        vp8lSingleSymbolCode(bits, 0);
    }
    // Every pixel a literal (each one goes through its block's tables and into the cache).
    uint32_t grain = 99;
    for (int i = 0; i < side * side; ++i)
        bits.putCode(texturedSample(i % side, i / side, 1, grain) & 0xff, greenLength);
    return webpFile(riffChunk("VP8L", bits.finish()));
}

