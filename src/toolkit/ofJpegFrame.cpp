#include "ofJpegFrame.h"

namespace {

// Marker codes (the byte after 0xFF).
constexpr unsigned kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA, kTemporary = 0x01;

bool isRestart(unsigned code) { return code >= 0xD0 && code <= 0xD7; }

// SOF0–SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool isFrameHeader(unsigned code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

class MarkerWalk {
public:
    explicit MarkerWalk(std::string_view b) : bytes(b) {}

    bool atEnd() const { return pos >= bytes.size(); }
    bool has(size_t count) const { return bytes.size() - pos >= count; }
    unsigned byte(size_t offset = 0) const { return static_cast<unsigned char>(bytes[pos + offset]); }
    unsigned word(size_t offset) const { return byte(offset) << 8 | byte(offset + 1); }
    void skip(size_t count) { pos += count < bytes.size() - pos ? count : bytes.size() - pos; }

    // The code of the next marker, or -1 at the end of the bytes.
    int nextMarker() {
        while (!atEnd()) {
            if (byte() != 0xFF) {
                ++pos;  // a stray byte
                continue;
            }
            while (!atEnd() && byte() == 0xFF) ++pos;
            if (atEnd()) break;
            const unsigned code = byte();
            ++pos;
            if (code != 0) return static_cast<int>(code);  // 0xFF 0x00 is data, not a marker
        }
        return -1;
    }

private:
    std::string_view bytes;
    size_t pos = 2;  // after the start-of-image marker
};

ofJpegFrame none(const std::string& why) {
    ofJpegFrame frame;
    frame.problem = why;
    return frame;
}

}  // namespace

ofJpegFrame ofReadJpegFrame(std::string_view bytes) {
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != kStartOfImage)
        return none("it does not begin with a JPEG start-of-image marker");
    MarkerWalk walk(bytes);
    for (;;) {
        const int marker = walk.nextMarker();
        if (marker < 0) return none("the JPEG data ends before its frame header");
        const unsigned code = static_cast<unsigned>(marker);
        if (code == kStartOfScan) return none("the JPEG data has a scan before its frame header");
        if (code == kEndOfImage) return none("the JPEG data ends (end-of-image marker) before its frame header");
        if (code == kStartOfImage) return none("the JPEG data starts again before its frame header");
        if (isRestart(code) || code == kTemporary) continue;  // markers without a segment
        if (!walk.has(2)) return none("the JPEG data ends before its frame header");
        const unsigned length = walk.word(0);  // counts itself
        if (isFrameHeader(code)) {
            // length, sample precision, height, width
            if (!walk.has(7)) return none("the JPEG frame header is cut short");
            ofJpegFrame frame;
            frame.height = walk.word(3);
            frame.width = walk.word(5);
            frame.found = true;
            return frame;
        }
        // libjpeg skips what the length gives; a length below 2 is only the two bytes read.
        walk.skip(length < 2 ? 2 : length);
    }
}
