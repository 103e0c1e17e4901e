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

uint64_t jpegPixels(std::string_view jpeg);

// Exif data ("Exif\0\0" before it in a JPEG's APP1 segment and a WebP's EXIF chunk, none in a
// PSD's resource): a TIFF header (byte order, 42, the offset of IFD0), IFD0 (a count of entries
// of 12 bytes, then the offset of IFD1). FreeImage decodes the JPEG that IFD1's
// JPEGInterchangeFormat (0x201) and its length (0x202) give, each value read as 32 bits.
uint64_t exifThumbnailPixels(std::string_view exif) {
    if (exif.substr(0, 6) == std::string_view("Exif\0\0", 6)) exif.remove_prefix(6);
    const Fields tiff(exif);
    const bool big = tiff.text(0, 2) == "MM";
    if (!big && tiff.text(0, 2) != "II") return 0;
    auto number = [&](uint64_t at, int count) { return big ? tiff.big(at, count) : tiff.little(at, count); };
    const uint64_t ifd0 = number(4, 4);
    if (!tiff.has(ifd0, 2)) return 0;
    const uint64_t ifd1 = number(ifd0 + 2 + 12 * number(ifd0, 2), 4);
    if (ifd1 == 0 || !tiff.has(ifd1, 2)) return 0;
    uint64_t offset = 0, length = 0;
    const uint64_t entries = ifd1 + 2, end = entries + 12 * number(ifd1, 2);
    for (uint64_t entry = entries; entry < end && tiff.has(entry, 12); entry += 12) {
        if (number(entry, 2) == 0x201) offset = number(entry + 8, 4);
        if (number(entry, 2) == 0x202) length = number(entry + 8, 4);
    }
    return length > 0 && tiff.has(offset, length) ? jpegPixels(exif.substr(offset, length)) : 0;
}

// The marker segments before the first scan, walked as libjpeg walks them (stray bytes and fill
// bytes skipped, markers without a segment passed); each APP1 may hold Exif data.
uint64_t exifSegmentsPixels(const Fields& jpeg) {
    uint64_t most = 0;
    for (size_t at = 2; jpeg.has(at, 2);) {
        if (jpeg.byte(at) != 0xFF || jpeg.byte(at + 1) == 0xFF || jpeg.byte(at + 1) == 0) {
            ++at;
            continue;
        }
        const unsigned code = jpeg.byte(at + 1);
        if (code == 0xDA || code == 0xD9 || code == 0xD8) break;
        if ((code >= 0xD0 && code <= 0xD7) || code == 0x01) {
            at += 2;
            continue;
        }
        const size_t length = std::max<size_t>(jpeg.big(at + 2, 2), 2);
        if (code == 0xE1) most = std::max(most, exifThumbnailPixels(jpeg.from(at + 4).substr(0, length - 2)));
        at += 2 + length;
    }
    return most;
}

// Each thumbnail lies within the Exif segment (at most 64 KiB) of the JPEG around it, so the
// nesting ends within a few thousand levels however a file is made.
uint64_t jpegPixels(std::string_view jpeg) {
    const Fields fields(jpeg);
    if (fields.big(0, 2) != 0xFFD8) return 0;
    const ofJpegFrame frame = ofReadJpegFrame(jpeg);
    return std::max(frame.found ? uint64_t{frame.width} * frame.height : 0, exifSegmentsPixels(fields));
}

// Image resources: a signature ("8BIM"), a 16-bit id, a name (a Pascal string padded to an even
// length), a 32-bit size, then the data padded to an even length.
uint64_t psdResourcesPixels(const Fields& resources) {
    uint64_t most = 0;
    for (size_t at = 0; resources.has(at, 8);) {
        const unsigned id = static_cast<unsigned>(resources.big(at + 4, 2));
        const size_t sizeAt = at + 6 + ((resources.byte(at + 6) + 2) & ~size_t{1});
        if (!resources.has(sizeAt, 4)) break;
        const uint64_t size = resources.big(sizeAt, 4);
        const std::string_view data = resources.from(sizeAt + 4).substr(0, size);
        if (id == 1033 || id == 1036) most = std::max(most, jpegPixels(data.substr(std::min<size_t>(28, data.size()))));
        if (id == 1058) most = std::max(most, exifThumbnailPixels(data));
        at = sizeAt + 4 + ((size + 1) & ~uint64_t{1});
    }
    return most;
}

// "8BPS", version, reserved, channels, rows, columns, depth, mode; the colour mode data and the
// image resources, each after its 32-bit length.
uint64_t psdPixels(const Fields& psd) {
    const uint64_t header = psd.has(0, 22) ? psd.big(14, 4) * psd.big(18, 4) : 0;
    const size_t resources = 30 + psd.big(26, 4);
    return std::max(header, psdResourcesPixels(Fields(psd.from(resources + 4).substr(0, psd.big(resources, 4)))));
}

// A TIFF (42) or BigTIFF (43) file: byte order, version, the offset of the first directory; a
// directory is a count of entries, the entries (tag, type, count, then the value or its offset)
// and the offset of the next. Offsets and counts take 4 bytes, 8 in a BigTIFF.
class Tiff {
public:
    explicit Tiff(std::string_view b) : bytes(b), big(bytes.text(0, 2) == "MM"), wide(number(2, 2) == 43) {}
    uint64_t first() const { return number(wide ? 8 : 4, word()); }
    uint64_t next(uint64_t ifd) const { return number(entry(ifd, entries(ifd)), word()); }
    // ImageWidth × ImageLength of the directory at `ifd`.
    uint64_t pixels(uint64_t ifd) const { return side(value(ifd, 256)) * side(value(ifd, 257)); }
    // The first value of the tag in the directory; 0 when it has none.
    uint64_t value(uint64_t ifd, unsigned tag) const {
        const uint64_t at = find(ifd, tag);
        return at ? number(where(at), size(number(at + 2, 2))) : 0;
    }
    // The bytes of the tag's values; empty when the directory has none.
    std::string_view data(uint64_t ifd, unsigned tag) const {
        const uint64_t at = find(ifd, tag);
        return at ? bytes.from(where(at)).substr(0, number(at + 4, word()) * size(number(at + 2, 2))) : "";
    }

private:
    int word() const { return wide ? 8 : 4; }
    uint64_t number(uint64_t at, int count) const { return big ? bytes.big(at, count) : bytes.little(at, count); }
    uint64_t entries(uint64_t ifd) const { return number(ifd, wide ? 8 : 2); }
    uint64_t entry(uint64_t ifd, uint64_t i) const { return ifd + (wide ? 8 : 2) + i * (wide ? 20 : 12); }
    // The offset of the entry of `tag` in the directory at `ifd`; 0 when there is none.
    uint64_t find(uint64_t ifd, unsigned tag) const {
        if (ifd == 0) return 0;
        for (uint64_t i = 0, n = entries(ifd); i < n && bytes.has(entry(ifd, i), wide ? 20 : 12); ++i)
            if (number(entry(ifd, i), 2) == tag) return entry(ifd, i);
        return 0;
    }
    // Bytes of one value of a type: BYTE, ASCII, SHORT, LONG, UNDEFINED, IFD, LONG8, IFD8.
    static int size(uint64_t type) {
        return type == 3 ? 2 : type == 4 || type == 13 ? 4 : type == 16 || type == 18 ? 8 : 1;
    }
    // Values that fit in the entry stand in it; others at the offset it gives.
    uint64_t where(uint64_t at) const {
        const uint64_t length = number(at + 4, word()) * size(number(at + 2, 2));
        return length <= static_cast<uint64_t>(word()) ? at + 4 + word() : number(at + 4 + word(), word());
    }

    Fields bytes;
    bool big, wide;
};

uint64_t tiffPixels(std::string_view bytes) {
    const Tiff tiff(bytes);
    const uint64_t first = tiff.first();
    return std::max({tiff.pixels(first), tiff.pixels(tiff.next(first)), tiff.pixels(tiff.value(first, 330)),
                     psdResourcesPixels(Fields(tiff.data(first, 34377)))});
}

// "RIFF", a length, "WEBP", then chunks: a name, a little-endian length, data padded to an even
// length.
uint64_t webpPixels(const Fields& webp) {
    uint64_t most = 0;
    for (size_t at = 12; webp.has(at, 8); at += 8 + ((webp.little(at + 4, 4) + 1) & ~uint64_t{1}))
        if (webp.text(at, 4) == "EXIF")
            most = std::max(most, exifThumbnailPixels(webp.from(at + 8).substr(0, webp.little(at + 4, 4))));
    return most;
}

// The signature, then chunks: big-endian length, name, data, CRC.
uint64_t pngTextPixels(const Fields& png) {
    constexpr uint64_t kMostInflated = 1032, kMostKept = 8000000;
    uint64_t bytes = 0;
    for (size_t at = 8; png.has(at, 8); at += 12 + png.big(at, 4)) {
        const std::string_view name = png.text(at + 4, 4);
        if (name == "zTXt" || name == "iTXt" || name == "iCCP")
            bytes += std::min(kMostKept, png.big(at, 4) * kMostInflated);
    }
    return bytes / 4;
}

// A directory (reserved, type, count), then entries of 16 bytes: the first image's size and
// offset at 8 and 12 in its entry.
uint64_t icoPixels(const Fields& ico) {
    const std::string_view image = ico.from(ico.little(18, 4));
    return image.substr(0, 8) == "\x89PNG\r\n\x1A\n" ? pngTextPixels(Fields(image)) : 0;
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
    return std::max({header, jpegPixels(colour), jpegPixels(alpha)});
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
        case ofClaimFormat::Jpeg: return jpegPixels(bytes);
        case ofClaimFormat::Psd: return psdPixels(fields);
        case ofClaimFormat::Tiff: return tiffPixels(bytes);
        case ofClaimFormat::WebP: return webpPixels(fields);
        case ofClaimFormat::Png: return pngTextPixels(fields);
        case ofClaimFormat::Ico: return icoPixels(fields);
    }
    return 0;
}
