// A textured tile of 512 × 512 took 2.0–2.3 ms on one thread through FreeImage: its decode into
// a bitmap of its own, its swap of red and blue, a second read of the header for the size check,
// a copy into zeroed RGBA and the page faults of both. libjpeg writing RGBA rows into the image's
// pixels itself takes 1.6–1.9 ms, about 0.5 ms of it the first touch of those pixels.
#include "ofJpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>

namespace {

// libjpeg stops here, at its first error (or warning, when warnings end the decode), with its
// words; a warning that does not stop it leaves its words in `firstWarning`.
struct JpegStop {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is one to this
    std::jmp_buf jump;
    ofJpegWarnings warnings = ofJpegWarnings::End;
    char words[JMSG_LENGTH_MAX];
    char firstWarning[JMSG_LENGTH_MAX];
};

[[noreturn]] void stopJpeg(j_common_ptr info) {
    JpegStop* stop = reinterpret_cast<JpegStop*>(info->err);
    stop->manager.format_message(info, stop->words);
    std::longjmp(stop->jump, 1);
}

// Level -1 is a warning (damaged data the decoder works around); higher levels are traces.
void takeJpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    JpegStop* stop = reinterpret_cast<JpegStop*>(info->err);
    if (stop->warnings == ofJpegWarnings::End) stopJpeg(info);
    if (stop->manager.num_warnings++ == 0) stop->manager.format_message(info, stop->firstWarning);
}

void sayNothing(j_common_ptr) {}

// One JPEG in memory. Every libjpeg call runs under setjmp in a function that holds no object
// made after it, so that a stop leaves nothing behind.
class JpegReader {
public:
    JpegReader(std::string_view jpeg, ofJpegWarnings warnings) : bytes(jpeg) {
        info.err = jpeg_std_error(&stop.manager);
        stop.manager.error_exit = stopJpeg;
        stop.manager.emit_message = takeJpegMessage;
        stop.manager.output_message = sayNothing;
        stop.warnings = warnings;
        stop.words[0] = '\0';
        stop.firstWarning[0] = '\0';
    }
    ~JpegReader() { jpeg_destroy_decompress(&info); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // Reads the header (no marker is saved); `end` says how it went: Decoded here means that
    // the pixels can be read, their size known.
    ofJpegDecoding::End readHeader() {
        if (setjmp(stop.jump)) return ofJpegDecoding::Complaint;
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned long>(bytes.size()));
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return ofJpegDecoding::Complaint;
        const bool grey = info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1;
        const bool colour =
            (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB) && info.num_components == 3;
        if (!grey && !colour) return ofJpegDecoding::OtherColours;
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
        info.out_color_space = JCS_EXT_RGBA;
        jpeg_calc_output_dimensions(&info);
        return info.output_components == 4 ? ofJpegDecoding::Decoded : ofJpegDecoding::OtherColours;
    }
    int width() const { return static_cast<int>(info.output_width); }
    int height() const { return static_cast<int>(info.output_height); }

    // Decodes into width × height × 4 bytes, rows top down, through `rows` (a table of height
    // entries), on to the end-of-image marker; false at an error that stopped it. An error once
    // every row is out (in the markers after the data) leaves the pixels whole: true, with its
    // words.
    bool readPixels(uint8_t* rgba, JSAMPROW* rows) {
        for (size_t y = 0; y < info.output_height; ++y) rows[y] = rgba + y * info.output_width * 4;
        if (setjmp(stop.jump)) return rowsOut() && stop.warnings == ofJpegWarnings::Note;
        jpeg_start_decompress(&info);
        // All rows in one call, so that libjpeg needs no row of its own to copy from.
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, rows + info.output_scanline, info.output_height - info.output_scanline);
        jpeg_finish_decompress(&info);
        return true;
    }

    // What libjpeg said of a decode that went to its end: its first warning, then its error.
    std::vector<std::string> noted() const {
        std::vector<std::string> said;
        for (const char* text : {stop.firstWarning, stop.words})
            if (text[0] != '\0') said.emplace_back(text);
        return said;
    }

    std::string words() const { return stop.words; }

private:
    bool rowsOut() const { return info.output_height > 0 && info.output_scanline >= info.output_height; }

    std::string_view bytes;
    jpeg_decompress_struct info{};
    JpegStop stop{};
};

}  // namespace

ofJpegDecoding ofDecodeJpeg(std::string_view bytes, const std::function<uint8_t*(int width, int height)>& pixelsFor,
                            ofJpegWarnings warnings) {
    ofJpegDecoding result;
    if (bytes.size() > static_cast<unsigned long>(-1)) {
        result.complaint = "more bytes than libjpeg reads from memory";
        return result;
    }
    JpegReader reader(bytes, warnings);
    result.end = reader.readHeader();
    if (result.end != ofJpegDecoding::Decoded) {
        result.complaint = reader.words();
        result.noted = reader.noted();
        return result;
    }
    result.width = reader.width();
    result.height = reader.height();
    const size_t height = static_cast<size_t>(result.height);
    std::unique_ptr<JSAMPROW[]> rows(new (std::nothrow) JSAMPROW[height]);
    uint8_t* const rgba = rows ? pixelsFor(result.width, result.height) : nullptr;
    if (!rgba) {
        result.end = ofJpegDecoding::NoMemory;
        result.bytesWanted = rows ? height * static_cast<size_t>(result.width) * 4 : height * sizeof(JSAMPROW);
        return result;
    }
    if (!reader.readPixels(rgba, rows.get())) {
        result.end = ofJpegDecoding::Complaint;
        result.complaint = reader.words();
    }
    result.noted = reader.noted();
    return result;
}
