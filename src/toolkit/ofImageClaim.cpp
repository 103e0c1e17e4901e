#include "ofImageClaim.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ofJpegFrame.h"

namespace {

// Reads at offsets into the bytes; 0 (or empty text) past their end.
class Fields {
public:
    explicit Fields(std::string_view b) : bytes(b) {}
    bool has(size_t at, size_t count) const { return at <= bytes.size() && bytes.size() - at >= count; }
    unsigned byte(size_t at) const { return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0; }
    uint64_t big(size_t at, int count) const {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i) value = value << 8 | byte(at + static_cast<size_t>(i));
        return value;
    }
    uint64_t little(size_t at, int count) const {
        uint64_t value = 0;
        for (int i = count - 1; i >= 0; --i) value = value << 8 | byte(at + static_cast<size_t>(i));
        return value;
    }
    std::string_view text(size_t at, size_t count) const { return has(at, count) ? bytes.substr(at, count) : ""; }
    std::string_view from(size_t at) const { return at < bytes.size() ? bytes.substr(at) : ""; }
    size_t size() const { return bytes.size(); }

private:
    std::string_view bytes;
};

// Header (6 bytes), logical screen (7), its colour table, then blocks: an image descriptor
// (0x2C: left, top, width, height), or an extension (0x21, a label and data sub-blocks). Any
// other block ends the walk, as it ends FreeImage's.
uint64_t gifPixels(const Fields& gif) {
    size_t at = 13;
    if (gif.byte(10) & 0x80) at += size_t{3} << ((gif.byte(10) & 7) + 1);
    while (gif.has(at, 1)) {
        if (gif.byte(at) == 0x2C) return gif.has(at, 9) ? gif.little(at + 5, 2) * gif.little(at + 7, 2) : 0;
        if (gif.byte(at) != 0x21) return 0;
        at += 2;
        while (gif.has(at, 1) && gif.byte(at) != 0) at += 1 + gif.byte(at);
        ++at;
    }
    return 0;
}

// Magic, storage, bytes per channel, dimension, then x and y size; one dimension is one row.
uint64_t sgiPixels(const Fields& sgi) {
    if (!sgi.has(0, 10)) return 0;
    return sgi.big(6, 2) * (sgi.big(4, 2) < 2 ? 1 : sgi.big(8, 2));
}

// "DDS ", the header's size and flags, then height and width.
uint64_t ddsPixels(const Fields& dds) { return dds.has(0, 20) ? dds.little(12, 4) * dds.little(16, 4) : 0; }

// Each side of a claim, kept below 2^32 so that their product cannot overflow.
uint64_t side(uint64_t value) { return std::min<uint64_t>(value, UINT32_MAX); }

// The value a "#define" line gives for a name ending in "_width" or "_height" (or being it).
void xbmDefine(std::string_view line, uint64_t& width, uint64_t& height) {
    if (line.substr(0, 7) != "#define") return;
    line.remove_prefix(7);
    const size_t nameStart = line.find_first_not_of(" \t\r"), nameEnd = line.find_first_of(" \t\r", nameStart);
    if (nameEnd == std::string_view::npos) return;
    const std::string_view name = line.substr(nameStart, nameEnd - nameStart);
    const std::string_view kind = name.substr(name.rfind('_') == std::string_view::npos ? 0 : name.rfind('_') + 1);
    const long long value = std::strtoll(std::string(line.substr(nameEnd)).c_str(), nullptr, 10);
    const uint64_t size = value > 0 ? side(static_cast<uint64_t>(value)) : 0;
    if (kind == "width") width = std::max(width, size);
    if (kind == "height") height = std::max(height, size);
}

uint64_t xbmPixels(std::string_view xbm) {
    uint64_t width = 0, height = 0;
    for (size_t at = 0; at < xbm.size();) {
        const size_t end = std::min(xbm.find('\n', at), xbm.size());
        xbmDefine(xbm.substr(at, end - at), width, height);
        at = end + 1;
    }
    return width * height;
}

// Seven bits a byte, most significant first, the top bit set on all but the last.
uint64_t wbmpNumber(const Fields& wbmp, size_t& at) {
    uint64_t value = 0;
    for (unsigned c = 0x80; (c & 0x80) && value < (uint64_t{1} << 40);) {
        c = wbmp.byte(at++);
        value = value << 7 | (c & 0x7F);
    }
    return side(value);
}

// Type, a fixed header byte (its top bit: extension bytes follow, while their top bit is set),
// width, height.
uint64_t wbmpPixels(const Fields& wbmp) {
    size_t at = 0;
    wbmpNumber(wbmp, at);
    if (wbmp.byte(at++) & 0x80)
        while (wbmp.has(at, 1) && (wbmp.byte(at++) & 0x80)) {}
    const uint64_t width = wbmpNumber(wbmp, at);
    return width * wbmpNumber(wbmp, at);
}

// "FORM", its length and type, then chunks (name, big-endian length, data padded to an even
// length); BMHD begins with width and height.
uint64_t iffPixels(const Fields& iff) {
    for (size_t at = 12; iff.has(at, 8); at += 8 + ((iff.big(at + 4, 4) + 1) & ~uint64_t{1})) {
        if (iff.text(at, 4) == "BMHD") return iff.has(at + 8, 4) ? iff.big(at + 8, 2) * iff.big(at + 10, 2) : 0;
    }
    return 0;
}

// SOC, then SIZ: its length, the capabilities, the reference grid's width and height and the
// image's offset in it.
uint64_t j2kPixels(const Fields& j2k) {
    if (!j2k.has(0, 24) || j2k.big(0, 2) != 0xFF4F || j2k.big(2, 2) != 0xFF51) return 0;
    const uint64_t right = j2k.big(8, 4), bottom = j2k.big(12, 4), left = j2k.big(16, 4), top = j2k.big(20, 4);
    return (right > left ? right - left : 0) * (bottom > top ? bottom - top : 0);
}

// Boxes of a 32-bit length (0: to the end; 1: a 64-bit length follows the type) and a type;
// the codestream box holds a J2K codestream.
uint64_t jp2Pixels(const Fields& jp2) {
    for (size_t at = 0; jp2.has(at, 8);) {
        uint64_t length = jp2.big(at, 4);
        const size_t header = length == 1 ? 16 : 8;
        if (jp2.text(at + 4, 4) == "jp2c") return j2kPixels(Fields(jp2.from(at + header)));
        if (length == 1) length = jp2.big(at + 8, 8);
        if (length < header || length > jp2.size() - at) return 0;
        at += length;
    }
    return 0;
}

uint64_t jpegFramePixels(const std::string& jpeg) {
    const ofJpegFrame frame = ofReadJpegFrame(jpeg);
    return frame.found ? uint64_t{frame.width} * frame.height : 0;
}

// The signature, then chunks: big-endian length, name, data, CRC.
uint64_t mngOrJngPixels(const Fields& file) {
    uint64_t header = 0;
    bool sized = false;         // by the first image header met
    std::string colour, alpha;  // the JPEG data, gathered from its chunks
    for (size_t at = 8; file.has(at, 8); at += 12 + file.big(at, 4)) {
        const std::string_view name = file.text(at + 4, 4);
        const std::string_view data = file.from(at + 8).substr(0, file.big(at, 4));
        if ((name == "IHDR" || name == "JHDR") && !sized && file.has(at + 8, 8)) {
            header = file.big(at + 8, 4) * file.big(at + 12, 4);
            sized = true;
        }
        if (name == "JDAT") colour += data;
        if (name == "JDAA") alpha += data;
    }
    return std::max({header, jpegFramePixels(colour), jpegFramePixels(alpha)});
}

}  // namespace

unsigned long long ofClaimedPixels(ofClaimFormat format, std::string_view bytes) {
    const Fields fields(bytes);
    switch (format) {
        case ofClaimFormat::Gif: return gifPixels(fields);
        case ofClaimFormat::Sgi: return sgiPixels(fields);
        case ofClaimFormat::Dds: return ddsPixels(fields);
        case ofClaimFormat::Xbm: return xbmPixels(bytes);
        case ofClaimFormat::Wbmp: return wbmpPixels(fields);
        case ofClaimFormat::Iff: return iffPixels(fields);
        case ofClaimFormat::J2k: return j2kPixels(fields);
        case ofClaimFormat::Jp2: return jp2Pixels(fields);
        case ofClaimFormat::Mng:
        case ofClaimFormat::Jng: return mngOrJngPixels(fields);
    }
    return 0;
}
