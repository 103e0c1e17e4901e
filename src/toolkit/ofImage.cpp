// Images through libjpeg, libpng, libwebp and FreeImage. The first three write RGBA rows top down
// themselves. FreeImage (a JPEG in CMYK, and saving) keeps rows bottom up and, on little-endian
// machines, bytes in BGRA order; everything here turns that into (or back from) RGBA rows top
// down.
#include "ofImage.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <sstream>

#include "ofFileUtils.h"
#include "ofGraphics.h"
#include "ofGlyphAtlas.h"
#include "ofGraphicsState.h"
#include "ofImageClaim.h"
#include "ofJpegDecoder.h"
#include "ofJpegFrame.h"
#include "ofPngDecoder.h"
#include "ofWebPDecoder.h"
#include "ofLog.h"

namespace {

constexpr const char* kModule = "ofImage";

// Where this thread's load puts its error messages instead of logging them (see
// ofImage::loadDeferringErrors); null: they are logged at once.
thread_local std::vector<std::string>* deferredErrors = nullptr;

// Writes to the log, or to the deferred messages, when the statement ends.
class ImageError {
public:
    ~ImageError() {
        if (deferredErrors) {
            deferredErrors->push_back(text.str());
        } else {
            ofLogError(kModule) << text.str();
        }
    }
    template <class T>
    ImageError& operator<<(const T& value) {
        text << value;
        return *this;
    }

private:
    std::ostringstream text;
};

// FreeImage's messages during the decode running on this thread, each kept once (a format's
// header read and its full read repeat the same complaint), so that a file's trouble is told in
// one line beside its name; null outside a decode (a save), where they are logged at once.
thread_local std::vector<std::string>* decoderMessages = nullptr;

// FreeImage reports the reasons of its failures (a corrupt JPEG, a truncated PNG) through this
// hook, on the thread that decodes.
void takeFreeImageMessage(FREE_IMAGE_FORMAT format, const char* message) {
    const char* formatName = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFormatFromFIF(format);
    std::string text = std::string("FreeImage") + (formatName ? std::string(" (") + formatName + ")" : "") + ": " +
                       (message ? message : "");
    if (decoderMessages == nullptr) {
        ImageError() << text;
    } else if (std::find(decoderMessages->begin(), decoderMessages->end(), text) == decoderMessages->end()) {
        decoderMessages->push_back(std::move(text));
    }
}

void initialiseFreeImage() {
    static std::once_flag once;
    std::call_once(once, [] {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(takeFreeImageMessage);
    });
}

// Owns one FIBITMAP.
struct Bitmap {
    FIBITMAP* dib = nullptr;
    explicit Bitmap(FIBITMAP* d) : dib(d) {}
    ~Bitmap() {
        if (dib) FreeImage_Unload(dib);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
};

// Bytes in memory for FreeImage to read (they must outlive the source).
class MemorySource {
public:
    explicit MemorySource(std::string_view bytes)
        : memory(FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                      static_cast<DWORD>(bytes.size()))) {}
    ~MemorySource() {
        if (memory) FreeImage_CloseMemory(memory);
    }
    MemorySource(const MemorySource&) = delete;
    MemorySource& operator=(const MemorySource&) = delete;

    FIBITMAP* load(FREE_IMAGE_FORMAT format) const { return memory ? FreeImage_LoadFromMemory(format, memory, 0) : nullptr; }

private:
    FIMEMORY* memory = nullptr;
};

bool isBitmapOf(FIBITMAP* dib, unsigned bitsPerPixel) {
    return FreeImage_GetImageType(dib) == FIT_BITMAP && FreeImage_GetBPP(dib) == bitsPerPixel &&
           FreeImage_GetColorType(dib) != FIC_PALETTE;
}

// 24-bit and 32-bit pixels are copied as they come; palettes, greys, 16-bit channels and
// floats are first turned into 32 bits (through 8-bit channels where FreeImage needs that).
FIBITMAP* toThirtyTwoBits(FIBITMAP* dib) {
    FIBITMAP* converted = FreeImage_ConvertTo32Bits(dib);
    if (converted) return converted;
    Bitmap standard(FreeImage_ConvertToStandardType(dib, TRUE));
    return standard.dib ? FreeImage_ConvertTo32Bits(standard.dib) : nullptr;
}

void copyRow24(const BYTE* src, uint8_t* dst, int width) {
    for (int x = 0; x < width; ++x, src += 3, dst += 4) {
        dst[0] = src[FI_RGBA_RED];
        dst[1] = src[FI_RGBA_GREEN];
        dst[2] = src[FI_RGBA_BLUE];
        dst[3] = 255;
    }
}

void copyRow32(const BYTE* src, uint8_t* dst, int width) {
    for (int x = 0; x < width; ++x, src += 4, dst += 4) {
        dst[0] = src[FI_RGBA_RED];
        dst[1] = src[FI_RGBA_GREEN];
        dst[2] = src[FI_RGBA_BLUE];
        dst[3] = src[FI_RGBA_ALPHA];
    }
}

// One decode: the pixels, or why there are none, and the decoder's messages either way.
struct Decoding {
    enum Failure { None, NotATile, NoMemory, Undecodable } failure = None;
    std::shared_ptr<ofImageData> pixels;
    std::vector<std::string> messages;  // FreeImage's, each once
    std::string why;                    // NotATile: why, worded to follow the file's name
    size_t bytesWanted = 0;             // NoMemory: the allocation that could not be had
};

void noMemory(Decoding& result, size_t bytes) {
    result.failure = Decoding::NoMemory;
    result.bytesWanted = bytes;
}

// An image of width × height pixels whose bytes are still to be written; null, with the failure
// noted, when their memory could not be had.
std::shared_ptr<ofImageData> blankImage(Decoding& result, int width, int height, ofPixelPool* pool) {
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    ofPixelBytes rgba = pool ? pool->take(bytes) : ofPixelBytes(bytes);
    if (rgba.size() != bytes) {
        noMemory(result, bytes);
        return nullptr;
    }
    auto data = std::make_shared<ofImageData>();
    data->width = width;
    data->height = height;
    data->rgba = std::move(rgba);
    return data;
}

// FreeImage's pixels into result.pixels.
void rgbaFrom(Decoding& result, FIBITMAP* dib, ofPixelPool* pool) {
    const int width = static_cast<int>(FreeImage_GetWidth(dib)), height = static_cast<int>(FreeImage_GetHeight(dib));
    std::shared_ptr<ofImageData> data = blankImage(result, width, height, pool);
    if (!data) return;
    bool packed = FreeImage_GetBPP(dib) == 24;
    for (int y = 0; y < height; ++y) {
        const BYTE* src = FreeImage_GetScanLine(dib, height - 1 - y);
        uint8_t* dst = data->rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        packed ? copyRow24(src, dst, width) : copyRow32(src, dst, width);
    }
    result.pixels = std::move(data);
}

// A FreeImage bitmap of the pixels (3 or 4 channels), rows bottom up as FreeImage keeps them.
FIBITMAP* bitmapFrom(const ofPixels& pixels) {
    int channels = pixels.getNumChannels(), width = pixels.getWidth(), height = pixels.getHeight();
    FIBITMAP* dib = FreeImage_Allocate(width, height, channels * 8, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                       FI_RGBA_BLUE_MASK);
    if (!dib) return nullptr;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels.getData() + static_cast<size_t>(y) * static_cast<size_t>(width) * channels;
        BYTE* dst = FreeImage_GetScanLine(dib, height - 1 - y);
        for (int x = 0; x < width; ++x, src += channels, dst += channels) {
            dst[FI_RGBA_RED] = src[0];
            dst[FI_RGBA_GREEN] = src[1];
            dst[FI_RGBA_BLUE] = src[2];
            if (channels == 4) dst[FI_RGBA_ALPHA] = src[3];
        }
    }
    return dib;
}

// FreeImage's decode of `bytes` in `format`, its messages kept in result.messages.
void decodeWithFreeImage(Decoding& result, FREE_IMAGE_FORMAT format, std::string_view bytes, ofPixelPool* pool) {
    initialiseFreeImage();
    std::vector<std::string>* const outer = decoderMessages;
    decoderMessages = &result.messages;
    Bitmap loaded(MemorySource(bytes).load(format));
    if (loaded.dib && !isBitmapOf(loaded.dib, 24) && !isBitmapOf(loaded.dib, 32)) {
        Bitmap converted(toThirtyTwoBits(loaded.dib));
        std::swap(loaded.dib, converted.dib);
    }
    decoderMessages = outer;
    if (!loaded.dib || FreeImage_GetWidth(loaded.dib) == 0 || FreeImage_GetHeight(loaded.dib) == 0) {
        result.failure = Decoding::Undecodable;
        return;
    }
    rgbaFrom(result, loaded.dib, pool);
}

// ---- straight into their pixels -----------------------------------------------------------------
//
// libjpeg, libpng and libwebp write a tile's pixels into the image itself, faster than FreeImage's
// decode and copy, and each reads no more of the file than its pixels need.

// `decoder(pixelsFor)` with a pixelsFor that takes the image's memory from the pool (or its own),
// noting in `result` when it cannot be had; `image` holds that memory once taken.
template <class Decoder>
auto decodeInto(Decoding& result, ofPixelPool* pool, std::shared_ptr<ofImageData>& image, Decoder decoder) {
    return decoder([&](int width, int height) -> uint8_t* {
        image = blankImage(result, width, height, pool);
        return image ? image->rgba.data() : nullptr;
    });
}

// A stored JPEG: libjpeg decodes it once, noting its words and working around damage as it does
// by itself (the rest of a file cut short grey); FreeImage only for colours that libjpeg cannot
// give as RGBA (CMYK, YCCK), without the file's metadata.
void decodeStoredJpeg(Decoding& result, std::string_view bytes, ofPixelPool* pool) {
    std::shared_ptr<ofImageData> image;
    const ofJpegDecoding decoding = decodeInto(result, pool, image, [&](const auto& pixelsFor) {
        return ofDecodeJpeg(bytes, pixelsFor, ofJpegWarnings::Note);
    });
    switch (decoding.end) {
        case ofJpegDecoding::Decoded:
            result.pixels = std::move(image);
            result.messages = decoding.noted;
            break;
        case ofJpegDecoding::NoMemory: noMemory(result, decoding.bytesWanted); break;
        case ofJpegDecoding::OtherColours:
            decodeWithFreeImage(result, FIF_JPEG, ofJpegWithoutMetadata(bytes, ofReadJpegLayout(bytes)), pool);
            break;
        case ofJpegDecoding::Complaint:
            result.failure = Decoding::Undecodable;
            result.messages = decoding.noted;
            break;
    }
}

// A PNG with only the chunks of its pixels, decoded by libpng up to its last row.
void decodePng(Decoding& result, std::string_view bytes, ofPixelPool* pool) {
    std::shared_ptr<ofImageData> image;
    const std::string chunks = ofPngPixelChunks(bytes);
    ofPngDecoding decoding = decodeInto(result, pool, image, [&](const auto& pixelsFor) {
        return ofDecodePng(chunks, pixelsFor);
    });
    if (decoding.bytesWanted > 0) return noMemory(result, decoding.bytesWanted);
    result.messages = std::move(decoding.complaints);
    if (decoding.decoded) {
        result.pixels = std::move(image);
    } else {
        result.failure = Decoding::Undecodable;
    }
}

void decodeWebP(Decoding& result, std::string_view bytes, ofPixelPool* pool) {
    std::shared_ptr<ofImageData> image;
    const ofWebPDecoding decoding =
        decodeInto(result, pool, image, [&](const auto& pixelsFor) { return ofDecodeWebP(bytes, pixelsFor); });
    if (decoding.decoded) {
        result.pixels = std::move(image);
    } else if (decoding.bytesWanted == 0) {
        result.failure = Decoding::Undecodable;
        result.messages.push_back(decoding.complaint);
    }
}

// A file's bytes, read whole: a tile is at most kMostTileBytes, and a larger file is refused by
// its size before it is read. Empty when the file does not open or read.
class FileBytes {
public:
    explicit FileBytes(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && status.st_size > 0) {
            size = static_cast<size_t>(status.st_size);
            if (size <= kMostTileBytes) readAll(fd);
        }
        ::close(fd);
    }

    std::string_view all() const { return {memory.get(), count}; }
    // The file's size, read or not.
    size_t fileSize() const { return size; }
    // The bytes whose memory could not be had; 0 when none.
    size_t unavailable() const { return wanted; }

private:
    void readAll(int fd) {
        memory.reset(new (std::nothrow) char[size]);
        if (!memory) {
            wanted = size;
            return;
        }
        while (count < size) {
            const ssize_t n = ::read(fd, memory.get() + count, size - count);
            if (n <= 0) break;
            count += static_cast<size_t>(n);
        }
    }

    std::unique_ptr<char[]> memory;
    size_t size = 0, count = 0, wanted = 0;
};

// ---- the decode --------------------------------------------------------------------------------

// A stored file is decoded only when its own bytes show a tile (ofReadTileClaim): nothing else
// reaches a decoder. Each is decoded once, by its own format's library.
Decoding decode(std::string_view bytes, ofPixelPool* pool) {
    Decoding result;
    const ofTileClaim claim = ofReadTileClaim(bytes);
    if (!claim.problem.empty()) {
        result.failure = Decoding::NotATile;
        result.why = claim.problem;
        return result;
    }
    switch (claim.format) {
        case ofTileFormat::Jpeg: decodeStoredJpeg(result, bytes, pool); break;
        case ofTileFormat::Png: decodePng(result, bytes, pool); break;
        case ofTileFormat::WebP: decodeWebP(result, bytes, pool); break;
        case ofTileFormat::None: result.failure = Decoding::Undecodable; break;
    }
    return result;
}

std::string joined(const std::vector<std::string>& messages) {
    std::string text;
    for (const std::string& message : messages) text += (text.empty() ? "" : "; ") + message;
    return text;
}

// The one line a load logs for a file that did not decode, or decoded with the decoder's
// complaints; empty for a clean load.
std::string troubleLine(const Decoding& decoding, const std::string& path) {
    const std::string quoted = "\"" + path + "\"";
    const std::string messages = decoding.messages.empty() ? "" : ": " + joined(decoding.messages);
    switch (decoding.failure) {
        case Decoding::NotATile: return "load(): " + quoted + " " + decoding.why;
        case Decoding::NoMemory:
            return "load(): " + quoted + " needs " + std::to_string(decoding.bytesWanted) +
                   " bytes of memory that could not be had" + messages;
        case Decoding::Undecodable: return "load(): could not decode " + quoted + messages;
        case Decoding::None: break;
    }
    return messages.empty() ? "" : "load(): " + quoted + " may be damaged" + messages;
}

// The pixels of the file, or null with its one line logged (or deferred).
std::shared_ptr<ofImageData> loadFile(const std::string& path, ofPixelPool* pool) {
    std::string resolved = ofToDataPath(path);
    if (!ofFile(resolved).isFile()) {
        ImageError() << "load(): couldn't find image \"" << resolved << "\"";
        return nullptr;
    }
    const FileBytes bytes(resolved);
    Decoding decoding;
    if (bytes.fileSize() > kMostTileBytes) {
        decoding.failure = Decoding::NotATile;
        decoding.why = ofTileBytesProblem(bytes.fileSize());
    } else if (bytes.unavailable() > 0) {
        noMemory(decoding, bytes.unavailable());
    } else {
        decoding = decode(bytes.all(), pool);
    }
    const std::string trouble = troubleLine(decoding, resolved);
    if (!trouble.empty()) ImageError() << trouble;
    return std::move(decoding.pixels);
}

}  // namespace

ofPixelBytes::ofPixelBytes(size_t n) {
    uint8_t* const memory = n ? new (std::nothrow) uint8_t[n] : nullptr;
    if (!memory) return;
    bytes = std::shared_ptr<uint8_t>(memory, std::default_delete<uint8_t[]>());
    count = n;
}

ofPixelBytes::ofPixelBytes(std::shared_ptr<void> owner, uint8_t* at, size_t n)
    : bytes(std::move(owner), at), count(n) {}

bool ofPixelBytes::operator==(const ofPixelBytes& other) const {
    return count == other.count && (count == 0 || std::memcmp(data(), other.data(), count) == 0);
}

// One anonymous mapping, unmapped when the pool and the last image in it have let it go.
struct ofPixelPool::Block {
    static constexpr size_t kBytes = size_t{64} << 20;
    uint8_t* base = nullptr;
    Block() {
        void* mapped = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED) base = static_cast<uint8_t*>(mapped);
    }
    ~Block() {
        if (base) ::munmap(base, kBytes);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
};

ofPixelBytes ofPixelPool::take(size_t count) {
    // Each image starts on a cache line of its own.
    const size_t share = (count + 63) & ~size_t{63};
    if (count == 0 || share > Block::kBytes / 4) return ofPixelBytes(count);
    std::lock_guard<std::mutex> hold(lock);
    if (!current || used + share > Block::kBytes) {
        auto fresh = std::make_shared<Block>();
        if (!fresh->base) return ofPixelBytes(count);
        current = std::move(fresh);
        used = 0;
    }
    uint8_t* at = current->base + used;
    used += share;
    return ofPixelBytes(current, at, count);
}

// A tile replaced in the map cache must give its texture back; the hook is set while an OpenGL
// renderer lives and ignores a texture once the context is gone.
ofImageData::~ofImageData() {
    if (texture != 0 && ofReleaseTextureHook) ofReleaseTextureHook(texture);
}

ofPixels::ofPixels(int w, int h, int c) {
    if (w <= 0 || h <= 0 || c <= 0) return;  // stays empty
    width = w;
    height = h;
    channels = c;
    bytes.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(c), 0);
}

ofColor ofPixels::getColor(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return ofColor(0, 0, 0, 0);
    const uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * channels];
    if (channels >= 4) return ofColor(p[0], p[1], p[2], p[3]);
    if (channels == 3) return ofColor(p[0], p[1], p[2]);
    return ofColor(p[0]);
}

bool ofSaveImage(const ofPixels& pixels, const std::string& path) {
    std::string resolved = ofToDataPath(path);
    int channels = pixels.getNumChannels();
    if (pixels.getWidth() <= 0 || pixels.getHeight() <= 0 || (channels != 3 && channels != 4)) {
        ofLogError(kModule) << "ofSaveImage(): cannot save \"" << resolved << "\": pixels are "
                            << pixels.getWidth() << "x" << pixels.getHeight() << " with " << channels
                            << " channels, RGB or RGBA needed";
        return false;
    }
    initialiseFreeImage();
    FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(resolved.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(format)) {
        ofLogError(kModule) << "ofSaveImage(): cannot save \"" << resolved << "\": no image format has that ending";
        return false;
    }
    Bitmap bitmap(bitmapFrom(pixels));
    // Formats without alpha take the colours alone (JPEG's 32 bits would be read as CMYK).
    if (bitmap.dib && channels == 4 && (format == FIF_JPEG || !FreeImage_FIFSupportsExportBPP(format, 32))) {
        Bitmap rgb(FreeImage_ConvertTo24Bits(bitmap.dib));
        std::swap(bitmap.dib, rgb.dib);
    }
    if (!bitmap.dib || !FreeImage_Save(format, bitmap.dib, resolved.c_str(), 0)) {
        ofLogError(kModule) << "ofSaveImage(): could not write \"" << resolved << "\"";
        return false;
    }
    return true;
}

bool ofImage::load(const std::string& path) {
    data.reset();
    data = loadFile(path, nullptr);
    return data != nullptr;
}

bool ofImage::loadDeferringErrors(const std::string& path, std::vector<std::string>& errors, ofPixelPool* pool) {
    data.reset();
    std::vector<std::string>* previous = deferredErrors;
    deferredErrors = &errors;
    data = loadFile(path, pool);
    deferredErrors = previous;
    return data != nullptr;
}

bool ofImage::loadFromMemory(std::string_view bytes, std::string& trouble) {
    data.reset();
    trouble = ofJpegTileProblem(bytes);
    if (!trouble.empty()) return false;
    Decoding result;
    std::shared_ptr<ofImageData> image;
    const ofJpegDecoding decoding = decodeInto(result, nullptr, image, [&](const auto& pixelsFor) {
        return ofDecodeJpeg(bytes, pixelsFor, ofJpegWarnings::End);
    });
    switch (decoding.end) {
        case ofJpegDecoding::Decoded: data = std::move(image); return true;
        case ofJpegDecoding::NoMemory:
            trouble = "needs " + std::to_string(decoding.bytesWanted) + " bytes of memory that could not be had";
            return false;
        case ofJpegDecoding::OtherColours: trouble = "is a JPEG whose colours are not grey, YCbCr or RGB"; return false;
        case ofJpegDecoding::Complaint: trouble = "is incomplete or damaged (" + decoding.complaint + ")"; return false;
    }
    return false;
}

bool ofImage::isAllocated() const { return data != nullptr; }

void ofImage::clear() { data.reset(); }

float ofImage::getWidth() const { return data ? static_cast<float>(data->width) : 0; }

float ofImage::getHeight() const { return data ? static_cast<float>(data->height) : 0; }

void ofImage::draw(float x, float y, float w, float h) const {
    if (!data) return;
    ofPrimitive p;
    p.kind = ofPrimitiveKind::Image;
    p.matrix = ofGetCurrentMatrix();
    p.color = ofGetStyle().color;
    auto corner = [&](float cx, float cy) { return ofLocalToTarget(p.matrix, cx, cy); };
    p.points = {corner(x, y), corner(x + w, y), corner(x + w, y + h), corner(x, y + h)};
    p.image = data;
    ofSubmitPrimitive(std::move(p));
}
