#include "ofJpegFrame.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Marker codes (the byte after 0xFF).
constexpr unsigned kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA, kTemporary = 0x01;
// Application segments (APP1–APP15) and comments hold metadata; APP14 is Adobe's, which tells
// libjpeg the colour transform, and APP0 the JFIF header.
// Frame headers SOF0–SOF2: Huffman-coded, sequential or progressive; SOF10 progressive too.
constexpr unsigned kProgressiveHuffman = 0xC2, kProgressiveArithmetic = 0xCA;
constexpr unsigned kApp1 = 0xE1, kAdobe = 0xEE, kApp15 = 0xEF, kComment = 0xFE;

bool isRestart(unsigned code) { return code >= 0xD0 && code <= 0xD7; }

// SOF0–SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool isFrameHeader(unsigned code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

class MarkerWalk {
public:
    explicit MarkerWalk(std::string_view b) : bytes(b) {}

    size_t at() const { return pos; }
    bool has(size_t count) const { return bytes.size() - pos >= count; }
    unsigned byte(size_t offset = 0) const { return static_cast<unsigned char>(bytes[pos + offset]); }
    unsigned word(size_t offset) const { return byte(offset) << 8 | byte(offset + 1); }
    void skip(size_t count) { pos += count < bytes.size() - pos ? count : bytes.size() - pos; }

    // The code of the next marker, or -1 at the end of the bytes; `markerAt` is then the offset
    // of its last 0xFF.
    int nextMarker(size_t& markerAt) {
        while (pos < bytes.size()) {
            if (byte() != 0xFF) {
                ++pos;  // a stray byte
                continue;
            }
            while (pos < bytes.size() && byte() == 0xFF) ++pos;
            if (pos >= bytes.size()) break;
            const unsigned code = byte();
            markerAt = pos - 1;
            ++pos;
            if (code != 0) return static_cast<int>(code);  // 0xFF 0x00 is data, not a marker
        }
        return -1;
    }

    // Over a scan's entropy-coded data to the 0xFF of the marker that ends it: stuffed zeros and
    // restart markers belong to the data, as libjpeg's entropy decoders read them.
    void skipEntropyCodedData() {
        while (pos < bytes.size()) {
            const void* found = std::memchr(bytes.data() + pos, 0xFF, bytes.size() - pos);
            if (!found) {
                pos = bytes.size();
                return;
            }
            pos = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
            size_t next = pos + 1;
            while (next < bytes.size() && static_cast<unsigned char>(bytes[next]) == 0xFF) ++next;
            if (next >= bytes.size()) return;
            const unsigned code = static_cast<unsigned char>(bytes[next]);
            if (code != 0 && !isRestart(code)) return;
            pos = next + 1;
        }
    }

private:
    std::string_view bytes;
    size_t pos = 2;  // after the start-of-image marker
};

void noFrame(ofJpegLayout& layout, const std::string& why) { layout.frame.problem = why; }

// Takes the frame header at the walk's position (its length first); false when it is cut short.
bool readFrameHeader(const MarkerWalk& walk, ofJpegFrame& frame) {
    // length, sample precision, height, width, components
    if (!walk.has(7)) return false;
    frame.height = walk.word(3);
    frame.width = walk.word(5);
    frame.components = walk.has(8) ? walk.byte(7) : 0;
    frame.found = true;
    return true;
}

// What each coefficient of each colour component has been sent of so far: the bit its last scan
// went down to, or -1 before its first scan. libjpeg checks only that a scan continues from the
// bit the last one reached, so a coefficient sent whole (down to bit 0) may be sent whole again in
// a scan of its own, without a word: each such scan is one more pass over the whole component,
// 9 ms for 258 KB at 1024 × 1024 here. No encoder sends a coefficient twice; the walk refuses it.
class Progression {
public:
    // From the frame header at the walk's position (its length first): the components' ids.
    void start(const MarkerWalk& walk, bool progressive) {
        stepwise = progressive;
        const unsigned count = walk.has(8) ? walk.byte(7) : 0;
        for (unsigned i = 0; i < count && walk.has(8 + 3 * i + 1); ++i) components.push_back({walk.byte(8 + 3 * i), {}});
        for (Component& component : components) component.sentTo.fill(-1);
    }

    // Takes the scan header at the walk's position; false when it sends a coefficient again: a
    // first scan (Ah = 0) of one already begun, or a refinement that does not go on from where
    // its last scan stopped. A sequential scan sends all 64 coefficients of its components.
    // What libjpeg refuses itself (an unknown component, a band out of range) is left to it.
    bool take(const MarkerWalk& walk) {
        const unsigned count = walk.has(3) ? walk.byte(2) : 0;
        const size_t band = 3 + 2 * static_cast<size_t>(count);
        if (count == 0 || !walk.has(band + 3)) return true;
        unsigned first = walk.byte(band), last = walk.byte(band + 1);
        int high = walk.byte(band + 2) >> 4, low = walk.byte(band + 2) & 15;
        if (!stepwise) first = 0, last = 63, high = 0, low = 0;
        if (last > 63 || first > last) return true;
        for (unsigned i = 0; i < count; ++i) {
            Component* component = find(walk.byte(3 + 2 * i));
            if (!component) return true;
            for (unsigned k = first; k <= last; ++k) {
                int& sent = component->sentTo[k];
                if (high == 0 ? sent >= 0 : sent != high) return false;
                sent = low;
            }
        }
        return true;
    }

private:
    struct Component {
        unsigned id;
        std::array<int, 64> sentTo;
    };
    Component* find(unsigned id) {
        for (Component& component : components)
            if (component.id == id) return &component;
        return nullptr;
    }
    std::vector<Component> components;
    bool stepwise = false;
};

// The walk of ofReadJpegLayout, ended at the frame header when `untilFrame`.
ofJpegLayout walkMarkers(std::string_view bytes, unsigned mostSegments, unsigned mostScans, bool untilFrame) {
    ofJpegLayout layout;
    Progression progression;
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != kStartOfImage) {
        noFrame(layout, "it does not begin with a JPEG start-of-image marker");
        return layout;
    }
    MarkerWalk walk(bytes);
    for (;;) {
        size_t markerAt = 0;
        const int marker = walk.nextMarker(markerAt);
        const bool frameFound = layout.frame.found;
        if (marker < 0) {
            if (!frameFound) noFrame(layout, "the JPEG data ends before its frame header");
            return layout;
        }
        const unsigned code = static_cast<unsigned>(marker);
        if (code == kEndOfImage) {
            if (frameFound) {
                layout.end = walk.at();
            } else {
                noFrame(layout, "the JPEG data ends (end-of-image marker) before its frame header");
            }
            return layout;
        }
        if (code == kStartOfImage) {
            if (!frameFound) noFrame(layout, "the JPEG data starts again before its frame header");
            return layout;  // libjpeg refuses a second start
        }
        if (isRestart(code) || code == kTemporary) continue;  // markers without a segment
        if (code == kStartOfScan && !frameFound) {
            noFrame(layout, "the JPEG data has a scan before its frame header");
            return layout;
        }
        if (!walk.has(2)) {
            if (!frameFound) noFrame(layout, "the JPEG data ends before its frame header");
            return layout;
        }
        if (isFrameHeader(code) && !frameFound) {
            layout.frame.coding = code;
            if (!readFrameHeader(walk, layout.frame)) noFrame(layout, "the JPEG frame header is cut short");
            if (!layout.frame.found || untilFrame) return layout;
            progression.start(walk, code == kProgressiveHuffman || code == kProgressiveArithmetic);
        }
        if (code == kStartOfScan && !progression.take(walk)) {
            layout.resendsCoefficients = true;
            return layout;
        }
        const unsigned length = walk.word(0);  // counts itself
        // libjpeg skips what the length gives; a length below 2 is only the two bytes read.
        walk.skip(length < 2 ? 2 : length);
        if (code == kStartOfScan) {
            walk.skipEntropyCodedData();
            ++layout.scans;
        }
        layout.segments.push_back({code, markerAt, walk.at() - markerAt});
        if (layout.segments.size() > mostSegments || layout.scans > mostScans) return layout;
    }
}

}  // namespace

ofJpegLayout ofReadJpegLayout(std::string_view bytes, unsigned mostSegments, unsigned mostScans) {
    return walkMarkers(bytes, mostSegments, mostScans, false);
}

ofJpegFrame ofReadJpegFrame(std::string_view bytes) {
    return walkMarkers(bytes, UINT32_MAX, UINT32_MAX, true).frame;
}

std::string ofJpegCostProblem(const ofJpegLayout& layout) {
    const ofJpegFrame& frame = layout.frame;
    // The walk stops at a limit, even before it met the frame header.
    if (layout.scans > kMostTileScans)
        return "is a JPEG of more scans than a tile may have (" + std::to_string(kMostTileScans) + ")";
    if (layout.segments.size() > kMostTileSegments)
        return "is a JPEG of more marker segments than a tile may have (" + std::to_string(kMostTileSegments) + ")";
    if (layout.resendsCoefficients)
        return "is a JPEG whose scans send a coefficient again, which no encoder does";
    if (!frame.found) return "is not a JPEG (" + frame.problem + ")";
    if (frame.width > kMostTileSide || frame.height > kMostTileSide)
        return "is a JPEG of " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
               " pixels, larger than a tile may be (" + std::to_string(kMostTileSide) + " on each side)";
    if (frame.coding > kProgressiveHuffman)
        return "is a JPEG of a coding that a tile does not have (arithmetic, lossless or hierarchical)";
    return "";
}

std::string ofTileBytesProblem(size_t bytes) {
    if (bytes <= kMostTileBytes) return "";
    return "is " + std::to_string(bytes) + " bytes, more than a tile may be (" + std::to_string(kMostTileBytes) + ")";
}

std::string ofJpegTileProblem(std::string_view bytes) {
    if (bytes.size() > kMostTileBytes) return ofTileBytesProblem(bytes.size());
    const ofJpegLayout layout = ofReadJpegLayout(bytes);
    const std::string cost = ofJpegCostProblem(layout);
    if (!cost.empty()) return cost;
    if (layout.frame.components != 1 && layout.frame.components != 3)
        return "is a JPEG of " + std::to_string(layout.frame.components) +
               " colour components, which a tile does not have (1, grey, or 3, colour)";
    if (layout.end == std::string_view::npos)
        return "is incomplete or damaged (the JPEG data does not end with its end-of-image marker)";
    if (layout.end < bytes.size())
        return "has " + std::to_string(bytes.size() - layout.end) + " bytes after its end-of-image marker";
    return "";
}

std::string ofJpegWithoutMetadata(std::string_view bytes, const ofJpegLayout& layout) {
    std::string kept;
    kept.reserve(bytes.size());
    size_t from = 0;
    for (const ofJpegSegment& segment : layout.segments) {
        const bool metadata = segment.code == kComment || (segment.code >= kApp1 && segment.code <= kApp15 &&
                                                          segment.code != kAdobe);
        if (!metadata) continue;
        kept.append(bytes.substr(from, segment.at - from));
        from = segment.at + segment.size;
    }
    kept.append(bytes.substr(from));
    return kept;
}
