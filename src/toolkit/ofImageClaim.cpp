#include "ofImageClaim.h"

#include <cstdint>

#include "ofJpegFrame.h"

namespace {

// Reads at offsets into the bytes; 0 past their end.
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
    size_t size() const { return bytes.size(); }

private:
    std::string_view bytes;
};

std::string sizeText(uint64_t width, uint64_t height) { return std::to_string(width) + " x " + std::to_string(height); }

// The claim of a format's header, checked against a tile's side.
ofTileClaim sized(ofTileFormat format, const char* name, uint64_t width, uint64_t height) {
    ofTileClaim claim;
    claim.format = format;
    claim.width = static_cast<unsigned>(width);
    claim.height = static_cast<unsigned>(height);
    if (width > kMostTileSide || height > kMostTileSide)
        claim.problem = std::string("is a ") + name + " of " + sizeText(width, height) +
                        " pixels, larger than a tile may be (" + std::to_string(kMostTileSide) + " on each side)";
    return claim;
}

ofTileClaim refused(ofTileFormat format, std::string problem) {
    ofTileClaim claim;
    claim.format = format;
    claim.problem = std::move(problem);
    return claim;
}

// ---- JPEG --------------------------------------------------------------------------------------

bool isJpeg(const Fields& bytes) { return bytes.big(0, 2) == 0xFFD8; }

ofTileClaim jpegClaim(std::string_view bytes) {
    const ofJpegLayout layout = ofReadJpegLayout(bytes);
    std::string problem = ofJpegCostProblem(layout);
    if (!layout.frame.found) return refused(ofTileFormat::Jpeg, std::move(problem));
    ofTileClaim claim = sized(ofTileFormat::Jpeg, "JPEG", layout.frame.width, layout.frame.height);
    claim.problem = std::move(problem);
    return claim;
}

// ---- PNG ---------------------------------------------------------------------------------------

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1A\n", 8);

bool isPng(const Fields& bytes) { return bytes.text(0, 8) == kPngSignature; }

// Each chunk: its data's length, its name, the data, a CRC. The walk ends after IEND, at a chunk
// that runs past the bytes (a file cut short: libpng's to judge), or past `most` chunks.
template <class Visit>
unsigned walkPngChunks(const Fields& png, unsigned most, Visit visit) {
    unsigned count = 0;
    for (size_t at = kPngSignature.size(); png.has(at, 8) && count <= most;) {
        const uint64_t length = png.big(at, 4);
        const std::string_view name = png.text(at + 4, 4);
        const size_t size = png.has(at, 12 + length) ? static_cast<size_t>(12 + length) : png.size() - at;
        ++count;
        visit(name, at, size);
        if (name == "IEND") break;
        at += size;
    }
    return count;
}

// Samples a pixel has, by the header's colour type: grey, RGB, palette index, grey and alpha,
// RGBA; 0 for a colour type there is none of.
unsigned pngChannels(unsigned colourType) {
    switch (colourType) {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 6: return 4;
        default: return 0;
    }
}

ofTileClaim pngClaim(std::string_view bytes) {
    const Fields png(bytes);
    if (png.big(8, 4) != 13 || png.text(12, 4) != "IHDR")
        return refused(ofTileFormat::Png, "is not a PNG (its first chunk is not its header)");
    if (walkPngChunks(png, kMostPngChunks, [](std::string_view, size_t, size_t) {}) > kMostPngChunks)
        return refused(ofTileFormat::Png,
                       "is a PNG of more chunks than a tile may have (" + std::to_string(kMostPngChunks) + ")");
    const uint64_t width = png.big(16, 4), height = png.big(20, 4);
    ofTileClaim claim = sized(ofTileFormat::Png, "PNG", width, height);
    const uint64_t samples = width * height * pngChannels(png.byte(25)), bitDepth = png.byte(24);
    if (claim.problem.empty() && samples * bitDepth / 8 > kMostPngSampleBytes)
        claim.problem = "is a PNG of " + std::to_string(bitDepth) + "-bit samples that make " +
                        std::to_string(samples * bitDepth / 8) + " bytes, more than a tile's (" +
                        std::to_string(kMostPngSampleBytes) + ")";
    return claim;
}

// ---- WebP --------------------------------------------------------------------------------------

// "RIFF", the length of what follows, "WEBP", then chunks: a name, a little-endian length, the
// data padded to an even length.
bool isWebP(const Fields& bytes) { return bytes.text(0, 4) == "RIFF" && bytes.text(8, 4) == "WEBP"; }

constexpr unsigned kWebPAnimation = 0x02;  // a flag of the extended header

// Its chunks: at most kMostWebPChunks, none of an animation (ANIM, ANMF) nor of lossless data;
// false, with the problem, otherwise.
bool webpChunksFit(const Fields& webp, std::string& problem) {
    unsigned count = 0;
    for (size_t at = 12; webp.has(at, 8); at += 8 + ((webp.little(at + 4, 4) + 1) & ~uint64_t{1})) {
        const std::string_view name = webp.text(at, 4);
        if (name == "ANIM" || name == "ANMF") {
            problem = "is an animated WebP, which a tile is not";
            return false;
        }
        // The lossless format's decoder builds its entropy codes before the first pixel, as many
        // groups of them as the data asks for: a file of 1 MiB asking for 65,536 took libwebp 5 s
        // and 880 MB. An alpha plane may be compressed so too (its first byte's low bits: 1).
        if (name == "VP8L" || (name == "ALPH" && (webp.byte(at + 8) & 3) == 1)) {
            problem = "is a WebP of lossless data, which a tile is not (its decoder's work has no bound before it runs)";
            return false;
        }
        if (++count > kMostWebPChunks) {
            problem = "is a WebP of more chunks than a tile may have (" + std::to_string(kMostWebPChunks) + ")";
            return false;
        }
    }
    return true;
}

ofTileClaim webpClaim(std::string_view bytes) {
    const Fields webp(bytes);
    if (bytes.size() > kMostWebPBytes)
        return refused(ofTileFormat::WebP, "is a WebP of " + std::to_string(bytes.size()) +
                                               " bytes, more than a tile may be (" + std::to_string(kMostWebPBytes) + ")");
    std::string problem;
    if (!webpChunksFit(webp, problem)) return refused(ofTileFormat::WebP, problem);
    const std::string_view first = webp.text(12, 4);
    const size_t data = 20;
    if (first == "VP8X") {
        if (webp.byte(data) & kWebPAnimation) return refused(ofTileFormat::WebP, "is an animated WebP, which a tile is not");
        return sized(ofTileFormat::WebP, "WebP", webp.little(data + 4, 3) + 1, webp.little(data + 7, 3) + 1);
    }
    // A lossy frame: a 3-byte tag, the start code 9D 01 2A, then 14-bit width and height.
    if (first == "VP8 " && webp.big(data + 3, 3) == 0x9D012A)
        return sized(ofTileFormat::WebP, "WebP", webp.little(data + 6, 2) & 0x3FFF, webp.little(data + 8, 2) & 0x3FFF);
    return refused(ofTileFormat::WebP, "is not a WebP (its first chunk is no image header)");
}

// ---- the formats a tile can be -----------------------------------------------------------------

constexpr struct {
    bool (*is)(const Fields&);
    ofTileClaim (*claim)(std::string_view);
} kTileFormats[] = {{isJpeg, jpegClaim}, {isPng, pngClaim}, {isWebP, webpClaim}};

}  // namespace

ofTileClaim ofReadTileClaim(std::string_view bytes) {
    if (bytes.size() > kMostTileBytes) return refused(ofTileFormat::None, ofTileBytesProblem(bytes.size()));
    const Fields fields(bytes);
    for (const auto& format : kTileFormats)
        if (format.is(fields)) return format.claim(bytes);
    return refused(ofTileFormat::None, "is not an image format that can be read (a tile is a JPEG, PNG or WebP file)");
}

std::string ofPngPixelChunks(std::string_view png) {
    std::string kept(png.substr(0, kPngSignature.size()));
    walkPngChunks(Fields(png), UINT32_MAX, [&](std::string_view name, size_t at, size_t size) {
        const bool critical = !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
        if (critical || name == "tRNS" || name == "gAMA") kept.append(png.substr(at, size));
    });
    return kept;
}
