#include "HostileJpegs.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace {

// ---- libjpeg's error handling: its errors end in longjmp, so no C++ object may be made between
// a setjmp and the libjpeg calls it guards; the functions that call libjpeg are written C-style.

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr codec) {
    auto* trap = reinterpret_cast<ErrorTrap*>(codec->err);
    (*codec->err->format_message)(codec, trap->message);
    std::longjmp(trap->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

// libjpeg's memory destination, freed with the object.
struct EncodedBytes {
    unsigned char* data = nullptr;
    unsigned long size = 0;
    ~EncodedBytes() { std::free(data); }
    std::string bytes() const { return std::string(reinterpret_cast<const char*>(data), size); }
};

// ---- Pictures.

// One step of the LCG (Numerical Recipes' constants): grain that is the same on every run.
uint32_t nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state;
}

uint8_t clampedSample(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// Interleaved RGB (or grey) pixels like a satellite photo: gradients, fields of their own tone
// with sharp edges between them, and per-pixel grain, the detail that leaves a JPEG block many
// nonzero AC coefficients. A flat picture is one mid colour: all blocks DC only.
std::vector<uint8_t> paintedPixels(const JpegRecipe& recipe) {
    const int channels = recipe.colour ? 3 : 1;
    std::vector<uint8_t> pixels(static_cast<size_t>(recipe.width) * recipe.height * channels);
    if (!recipe.textured) {
        static const uint8_t flat[3] = {96, 140, 80};
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = flat[i % channels];
        return pixels;
    }
    uint32_t state = 2654435761u;
    uint8_t* p = pixels.data();
    for (int y = 0; y < recipe.height; ++y) {
        for (int x = 0; x < recipe.width; ++x) {
            // Fields of 53 × 37 pixels, each a tone of its own from a hash of its corner.
            const uint32_t field = static_cast<uint32_t>((x / 53) * 7919 + (y / 37) * 104729) * 2246822519u;
            const int tone = static_cast<int>(field >> 26) - 32;  // -32..31
            const int road = (x % 211 < 3 || y % 173 < 3) ? 70 : 0;
            for (int c = 0; c < channels; ++c) {
                const int grain = static_cast<int>(nextRandom(state) >> 28) - 8;  // -8..7
                const int gradient = c == 0 ? x / 8 + y / 16 : c == 1 ? y / 6 + 40 : (x + y) / 12 + 20;
                *p++ = clampedSample(60 + gradient % 128 + tone + grain + road);
            }
        }
    }
    return pixels;
}

// ---- Encoding.

std::vector<jpeg_scan_info> libjpegScript(const std::vector<JpegScan>& scans) {
    std::vector<jpeg_scan_info> script(scans.size());
    for (size_t i = 0; i < scans.size(); ++i) {
        const JpegScan& scan = scans[i];
        if (scan.components.empty() || scan.components.size() > MAX_COMPS_IN_SCAN)
            throw std::invalid_argument("a scan of 1 to 4 components");
        script[i].comps_in_scan = static_cast<int>(scan.components.size());
        for (size_t c = 0; c < scan.components.size(); ++c) script[i].component_index[c] = scan.components[c];
        script[i].Ss = scan.ss;
        script[i].Se = scan.se;
        script[i].Ah = scan.ah;
        script[i].Al = scan.al;
    }
    return script;
}

void setSampling(jpeg_compress_struct& codec, ChromaSampling sampling) {
    if (codec.num_components != 3) return;
    codec.comp_info[0].h_samp_factor = sampling == ChromaSampling::chroma444 ? 1 : 2;
    codec.comp_info[0].v_samp_factor = sampling == ChromaSampling::chroma420 ? 2 : 1;
    for (int c = 1; c < 3; ++c) codec.comp_info[c].h_samp_factor = codec.comp_info[c].v_samp_factor = 1;
}

// Everything of the recipe but the pixels and the script, set after jpeg_set_defaults.
void applyRecipe(jpeg_compress_struct& codec, const JpegRecipe& recipe, const std::vector<jpeg_scan_info>& script) {
    jpeg_set_quality(&codec, recipe.quality, TRUE);
    setSampling(codec, recipe.sampling);
    codec.arith_code = recipe.arithmetic ? TRUE : FALSE;
    if (!recipe.exif.empty()) codec.write_JFIF_header = FALSE;
    if (recipe.progressive) jpeg_simple_progression(&codec);
    if (!script.empty()) {
        codec.scan_info = script.data();
        codec.num_scans = static_cast<int>(script.size());
    }
}

// libjpeg's errors end in `trap` (each compress function sets its own jump point: a stop must
// land in the frame that holds the codec).
void trapErrors(jpeg_compress_struct& codec, ErrorTrap& trap) {
    codec.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = onError;
    trap.manager.output_message = ignoreMessage;
}

void startCompress(jpeg_compress_struct& codec, EncodedBytes& out) {
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, &out.data, &out.size);
}

void writeMarkers(jpeg_compress_struct& codec, const JpegRecipe& recipe) {
    if (!recipe.exif.empty())
        jpeg_write_marker(&codec, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(recipe.exif.data()),
                          static_cast<unsigned>(recipe.exif.size()));
    if (!recipe.comment.empty())
        jpeg_write_marker(&codec, JPEG_COM, reinterpret_cast<const JOCTET*>(recipe.comment.data()),
                          static_cast<unsigned>(recipe.comment.size()));
}

bool compressPixels(const JpegRecipe& recipe, const std::vector<jpeg_scan_info>& script, const uint8_t* pixels,
                    EncodedBytes& out, ErrorTrap& trap) {
    jpeg_compress_struct codec;
    trapErrors(codec, trap);
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&codec);
        return false;
    }
    startCompress(codec, out);
    codec.image_width = static_cast<JDIMENSION>(recipe.width);
    codec.image_height = static_cast<JDIMENSION>(recipe.height);
    codec.input_components = recipe.colour ? 3 : 1;
    codec.in_color_space = recipe.colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&codec);
    applyRecipe(codec, recipe, script);
    jpeg_start_compress(&codec, TRUE);
    writeMarkers(codec, recipe);
    const size_t stride = static_cast<size_t>(recipe.width) * codec.input_components;
    while (codec.next_scanline < codec.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + codec.next_scanline * stride);
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return true;
}

// A 4:4:4 colour picture given by its quantized DCT coefficients (quality 100 tables, all ones,
// so a coefficient is its value), what a painted picture cannot give exactly: every AC
// coefficient nonzero, of a chosen size or sign. The filler writes block number `block`
// (row-major) of component `component`, 64 coefficients in natural (row-major) order, zeroed.
using CoefficientFiller = void (*)(int component, size_t block, JCOEF* coefficients);

bool compressCoefficients(int side, CoefficientFiller fill, bool arithmetic, const std::vector<jpeg_scan_info>& script,
                          EncodedBytes& out, ErrorTrap& trap) {
    jpeg_compress_struct codec;
    trapErrors(codec, trap);
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&codec);
        return false;
    }
    startCompress(codec, out);
    codec.image_width = codec.image_height = static_cast<JDIMENSION>(side);
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, 100, TRUE);
    setSampling(codec, ChromaSampling::chroma444);
    codec.arith_code = arithmetic ? TRUE : FALSE;
    codec.scan_info = script.data();
    codec.num_scans = static_cast<int>(script.size());
    const JDIMENSION blocksAcross = static_cast<JDIMENSION>((side + DCTSIZE - 1) / DCTSIZE);
    jvirt_barray_ptr arrays[3];
    for (int c = 0; c < 3; ++c)
        arrays[c] = (*codec.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&codec), JPOOL_IMAGE, TRUE,
                                                      blocksAcross, blocksAcross, 1);
    (*codec.mem->realize_virt_arrays)(reinterpret_cast<j_common_ptr>(&codec));
    for (int c = 0; c < 3; ++c) {
        for (JDIMENSION row = 0; row < blocksAcross; ++row) {
            JBLOCKARRAY line =
                (*codec.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&codec), arrays[c], row, 1, TRUE);
            for (JDIMENSION b = 0; b < blocksAcross; ++b)
                (*fill)(c, static_cast<size_t>(row) * blocksAcross + b, line[0][b]);
        }
    }
    jpeg_write_coefficients(&codec, arrays);
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return true;
}

// ---- Walking a file's segments.

// One marker segment of a file: [begin, end), the marker's fill bytes included; an SOS segment
// runs on to the end of its entropy-coded data.
struct Segment {
    size_t begin = 0, end = 0;
    int marker = 0;
};

constexpr int soiMarker = 0xD8, eoiMarker = 0xD9, sosMarker = 0xDA, dhtMarker = 0xC4, dacMarker = 0xCC;

int byteAt(const std::string& bytes, size_t i) { return static_cast<unsigned char>(bytes[i]); }

// The end of the entropy-coded data that starts at `pos`: the next 0xFF that is neither a
// stuffed zero nor a restart marker.
size_t entropyDataEnd(const std::string& jpeg, size_t pos) {
    while (pos + 1 < jpeg.size()) {
        if (byteAt(jpeg, pos) == 0xFF) {
            const int next = byteAt(jpeg, pos + 1);
            if (next != 0x00 && (next < 0xD0 || next > 0xD7)) return pos;
            ++pos;
        }
        ++pos;
    }
    return jpeg.size();
}

// The segments from the start-of-image marker to the end-of-image marker (or the file's end),
// what follows the end-of-image marker left out.
std::vector<Segment> segmentsOf(const std::string& jpeg) {
    std::vector<Segment> segments;
    if (jpeg.size() < 2 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != soiMarker) return segments;
    segments.push_back({0, 2, soiMarker});
    size_t pos = 2;
    while (pos + 1 < jpeg.size() && byteAt(jpeg, pos) == 0xFF) {
        const size_t begin = pos;
        while (pos < jpeg.size() && byteAt(jpeg, pos) == 0xFF) ++pos;
        if (pos >= jpeg.size()) break;
        const int marker = byteAt(jpeg, pos++);
        const bool standalone = marker == eoiMarker || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
        if (!standalone) {
            if (pos + 2 > jpeg.size()) break;
            pos = std::min(jpeg.size(), pos + (static_cast<size_t>(byteAt(jpeg, pos)) << 8 | byteAt(jpeg, pos + 1)));
            if (marker == sosMarker) pos = entropyDataEnd(jpeg, pos);
        }
        segments.push_back({begin, pos, marker});
        if (marker == eoiMarker) break;
    }
    return segments;
}

std::string bytesOf(const std::string& jpeg, const Segment& segment) {
    return jpeg.substr(segment.begin, segment.end - segment.begin);
}

const std::string endOfImage("\xFF\xD9", 2);

// libjpeg's file cut before its end-of-image marker, for a generator to append to.
std::string withoutEnd(const std::string& jpeg) {
    if (jpeg.size() < 2 || jpeg.compare(jpeg.size() - 2, 2, endOfImage) != 0)
        throw std::runtime_error("a JPEG that does not end with its end-of-image marker");
    return jpeg.substr(0, jpeg.size() - 2);
}

// One scan of a file as it can be copied elsewhere in the file: the table segments (DHT, DAC)
// right before its SOS, then the SOS segment with its entropy-coded data. A Huffman-coded
// progressive scan of libjpeg brings its own optimised tables; copied with them, the scan
// decodes the same wherever it goes.
struct ScanUnit {
    std::string tables, scan;
};

// A file as what comes before the first scan's tables, its scans, and what follows the last one.
struct ScanLayout {
    std::string head;
    std::vector<ScanUnit> units;
    std::string tail;
};

ScanLayout scanLayout(const std::string& jpeg) {
    ScanLayout layout;
    bool inTables = false;
    size_t tablesBegin = 0, lastScanEnd = 0;
    for (const Segment& segment : segmentsOf(jpeg)) {
        if (segment.marker == dhtMarker || segment.marker == dacMarker) {
            if (!inTables) tablesBegin = segment.begin;
            inTables = true;
            continue;
        }
        if (segment.marker == sosMarker) {
            const size_t from = inTables ? tablesBegin : segment.begin;
            if (layout.units.empty()) layout.head = jpeg.substr(0, from);
            layout.units.push_back({jpeg.substr(from, segment.begin - from), bytesOf(jpeg, segment)});
            lastScanEnd = segment.end;
        }
        inTables = false;
    }
    if (layout.units.empty()) throw std::runtime_error("a JPEG without a scan");
    layout.tail = jpeg.substr(lastScanEnd);
    return layout;
}

}  // namespace

// ---- Public generators.

std::string encodedJpeg(const JpegRecipe& recipe) {
    if (recipe.width <= 0 || recipe.height <= 0) throw std::invalid_argument("a JPEG of positive size");
    const std::vector<uint8_t> pixels = paintedPixels(recipe);
    const std::vector<jpeg_scan_info> script = libjpegScript(recipe.scans);
    EncodedBytes out;
    ErrorTrap trap;
    if (!compressPixels(recipe, script, pixels.data(), out, trap))
        throw std::runtime_error(std::string("libjpeg: ") + trap.message);
    return out.bytes();
}

namespace {

// The 1024 × 1024 tile the marker generators dress: one colour, 4:2:0, quality 90, 17 KB.
const std::string& flatTile() {
    static const std::string tile = encodedJpeg(JpegRecipe{});
    return tile;
}

void putLittle16(std::string& bytes, size_t at, unsigned value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

void putLittle32(std::string& bytes, size_t at, uint32_t value) {
    putLittle16(bytes, at, value & 0xFFFF);
    putLittle16(bytes, at + 2, value >> 16);
}

// ---- Consistent progressions.

// libjpeg's encoder sends a coefficient's first bits down to bit 10 at most (its decoder would
// take 13).
constexpr int deepestFirstBit = 10;

// A run of scans that sends one band of some components' coefficients: a first scan down to bit
// `levels`, then one refinement scan for each bit below it; levels + 1 scans.
struct BandStream {
    std::vector<int> components;
    int ss = 0, se = 0, levels = 0;
};

int scanTotal(const std::vector<BandStream>& streams) {
    int total = 0;
    for (const BandStream& stream : streams) total += stream.levels + 1;
    return total;
}

// The streams' scans, stream after stream: each coefficient's bits in order, and every DC
// before any AC since the DC stream comes first.
std::vector<JpegScan> scansOf(const std::vector<BandStream>& streams) {
    std::vector<JpegScan> scans;
    for (const BandStream& stream : streams) {
        scans.push_back({stream.components, stream.ss, stream.se, 0, stream.levels});
        for (int bit = stream.levels; bit > 0; --bit)
            scans.push_back({stream.components, stream.ss, stream.se, bit, bit - 1});
    }
    return scans;
}

// Splits the widest AC band of the component in two; false when all its bands are one
// coefficient wide.
bool splitWidestBand(std::vector<BandStream>& streams, int component) {
    size_t widest = streams.size();
    for (size_t i = 0; i < streams.size(); ++i) {
        const BandStream& stream = streams[i];
        if (stream.ss == 0 || stream.components[0] != component || stream.se == stream.ss) continue;
        if (widest == streams.size() || stream.se - stream.ss > streams[widest].se - streams[widest].ss) widest = i;
    }
    if (widest == streams.size()) return false;
    BandStream upper = streams[widest];
    const int middle = (upper.ss + upper.se) / 2;
    streams[widest].se = middle;
    upper.ss = middle + 1;
    streams.insert(streams.begin() + static_cast<std::ptrdiff_t>(widest) + 1, upper);
    return true;
}

// A progression of exactly `scans` scans: one DC scan of all components, then each component's
// AC coefficients in one band, then bands split (round the components) down to single
// coefficients, then each band sent one bit deeper, round the bands.
std::vector<BandStream> progressionOf(int scans, int components) {
    std::vector<int> all;
    for (int c = 0; c < components; ++c) all.push_back(c);
    std::vector<BandStream> streams{{all, 0, 0, 0}};
    for (int c = 0; c < components && scanTotal(streams) < scans; ++c) streams.push_back({{c}, 1, 63, 0});
    for (bool split = true; split && scanTotal(streams) < scans;) {
        split = false;
        for (int c = 0; c < components && scanTotal(streams) < scans; ++c) split = splitWidestBand(streams, c) || split;
    }
    for (bool deeper = true; deeper && scanTotal(streams) < scans;) {
        deeper = false;
        for (size_t i = 0; i < streams.size() && scanTotal(streams) < scans; ++i) {
            if (streams[i].levels == deepestFirstBit) continue;
            ++streams[i].levels;
            deeper = true;
        }
    }
    if (scanTotal(streams) != scans) throw std::invalid_argument("no consistent progression of that many scans");
    return streams;
}

}  // namespace

std::string progressiveWithLastScanRepeated(size_t totalBytes, bool arithmetic) {
    JpegRecipe recipe;
    recipe.progressive = true;
    recipe.arithmetic = arithmetic;
    const std::string plain = encodedJpeg(recipe);
    const std::string last = scanLayout(plain).units.back().scan;
    std::string file = withoutEnd(plain);
    while (file.size() + last.size() + endOfImage.size() <= totalBytes) file += last;
    return file + endOfImage;
}

std::string greyProgressiveWithTailRepeated(int repeats) {
    JpegRecipe recipe;
    recipe.width = recipe.height = 512;
    recipe.colour = false;
    recipe.textured = true;
    recipe.progressive = true;
    const ScanLayout layout = scanLayout(encodedJpeg(recipe));
    std::string rest;
    for (size_t i = 1; i < layout.units.size(); ++i) rest += layout.units[i].tables + layout.units[i].scan;
    std::string file = layout.head + layout.units[0].tables + layout.units[0].scan;
    for (int i = 0; i <= repeats; ++i) file += rest;
    return file + layout.tail;
}

std::string jpegWithEmptyComments(int count) {
    const std::string& tile = flatTile();
    std::string file = tile.substr(0, 2);
    file.reserve(tile.size() + 4 * static_cast<size_t>(count < 0 ? 0 : count));
    for (int i = 0; i < count; ++i) file.append("\xFF\xFE\x00\x02", 4);
    return file + tile.substr(2);
}

std::string jpegWithOverlappingExif(int directories) {
    // Directory k at offset 8 + 12k of the TIFF block: a count of one entry, the entry (12 bytes)
    // and the next directory's offset. The entry's last 2 bytes are the next directory's count
    // and its tag and type are the previous directory's next offset, which makes the type 0 (no
    // type) past the first: a reader follows the chain whatever it makes of the entries.
    const size_t tiffSize = 12 * static_cast<size_t>(directories) + 14;
    if (directories < 1 || 6 + tiffSize > 65533) throw std::invalid_argument("1 to 5,459 directories in one segment");
    std::string tiff(tiffSize, '\0');
    tiff.replace(0, 4, "II*\0", 4);
    putLittle32(tiff, 4, 8);
    putLittle16(tiff, 10, 0x010F);  // the first directory's entry: Make, ASCII
    putLittle16(tiff, 12, 2);
    for (int k = 0; k < directories; ++k) {
        const size_t at = 8 + 12 * static_cast<size_t>(k);
        putLittle16(tiff, at, 1);
        putLittle32(tiff, at + 6, 1);
        putLittle32(tiff, at + 14, k + 1 < directories ? static_cast<uint32_t>(at + 12) : 0);
    }
    JpegRecipe recipe;
    recipe.exif = std::string("Exif\0\0", 6) + tiff;
    return encodedJpeg(recipe);
}

std::string jpegPaddedTo(size_t total) {
    const std::string& tile = flatTile();
    if (total < tile.size() + endOfImage.size()) throw std::invalid_argument("padding to less than the tile");
    return tile + std::string(total - tile.size() - endOfImage.size(), '\0') + endOfImage;
}

std::string progressiveWithScans(int scans, bool grey) {
    if (scans < 1) throw std::invalid_argument("a progressive JPEG has at least one scan");
    JpegRecipe recipe;
    recipe.colour = !grey;
    recipe.textured = true;
    recipe.scans = scansOf(progressionOf(scans, grey ? 1 : 3));
    return encodedJpeg(recipe);
}

std::string baselineFine(int side) {
    JpegRecipe recipe;
    recipe.width = recipe.height = side;
    recipe.textured = true;
    recipe.quality = 100;
    recipe.sampling = ChromaSampling::chroma444;
    return encodedJpeg(recipe);
}

namespace {

// ---- The costliest progressive file.
//
// What a scan over one 1024 × 1024 component (16,384 blocks) cost on this machine, libjpeg-turbo
// 2.1.5, one core, none drawing a warning; what matters is the cost for the bytes and for the scan:
//   Huffman, Y's 63 AC coefficients ±1 with random signs, sent whole (Ah = Al = 0):
//     8.5-11 ms for 258 KB, the most for its bytes and for one scan of any tried. All +1 instead:
//     5.4 ms (the signs no longer defeat the branch predictor); ±1,023: 10.6 ms for 1.8 MB;
//     ±1 half of them zero: 5 ms for 196 KB.
//   Huffman, refinements of nonzero coefficients (a first scan to bit a, then a refinements, a
//     round that repeats as long as every coefficient has a bit at or above a): 1.6-7 ms for
//     130-190 KB, the random correction bits costing most.
//   Huffman or arithmetic, a refinement of all-zero coefficients: 0.85 ms for 17 bytes (63
//     coefficients a block looked at, one end-of-band run); the most for a scan of no bytes.
//     Restart markers after every block make it 1.2 ms for 49 KB; a DC scan is 0.6 ms for 6 KB.
//   Arithmetic, Y's AC coefficients all 16,384, sent whole: 110-230 ms (this machine varies)
//     for 129 KB: some 30 binary decisions a coefficient, all but the sign predictable, so the
//     sign's fixed one bit is all the bytes. 1,024: 90 ms; ±1: 23 ms. libjpeg's arithmetic
//     decoder takes magnitudes up to 2^15 without a word.
// So the file spends its bytes on Y's whole scans, as many as 4 MiB holds (16 Huffman, 31
// arithmetic), and its other scans on Cb's all-zero coefficients, sent over and over from bit 10
// down (a first scan and ten refinements a round). Cr's AC coefficients are never sent, which
// leaves libjpeg's block smoothing on: a little more time, still no warning. The textured
// quality-100 picture sent in full bands bit by bit, the costliest an honest encoder could make
// of it, cost 65 ms at 10 scans and 92-126 ms at 44 (1.6 MB); this file 96 ms and 167 ms.

constexpr int costliestSide = 1024;

// A sign that looks random to the decoder's branch predictor, the same on every run.
bool negativeAt(size_t block, int k) {
    uint32_t hash = static_cast<uint32_t>(block) * 2654435761u ^ static_cast<uint32_t>(k) * 40503u;
    hash ^= hash >> 15;
    hash *= 2246822519u;
    hash ^= hash >> 13;
    return (hash & 1) != 0;
}

void costliestHuffmanBlocks(int component, size_t block, JCOEF* coefficients) {
    for (int k = 1; k < DCTSIZE2 && component == 0; ++k) coefficients[k] = negativeAt(block, k) ? -1 : 1;
}

void costliestArithmeticBlocks(int component, size_t, JCOEF* coefficients) {
    for (int k = 1; k < DCTSIZE2 && component == 0; ++k) coefficients[k] = 16384;
}

// The script libjpeg's encoder takes, whose scans are then copied: DC of all three components,
// Y's AC whole, then one round of Cb's AC from bit 10 down.
std::vector<JpegScan> costliestScript() {
    std::vector<JpegScan> scans{{{0, 1, 2}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 0}, {{1}, 1, 63, 0, deepestFirstBit}};
    for (int bit = deepestFirstBit; bit > 0; --bit) scans.push_back({{1}, 1, 63, bit, bit - 1});
    return scans;
}

// The costliest file's pieces, each scan with its tables.
struct CostliestPieces {
    std::string head, dc, wholeY, tail;
    std::vector<std::string> zeroRound;  // Cb: a first scan to bit 10 and its ten refinements
    size_t largestZeroScan = 0;
};

CostliestPieces costliestPieces(bool arithmetic) {
    const std::vector<jpeg_scan_info> script = libjpegScript(costliestScript());
    EncodedBytes out;
    ErrorTrap trap;
    if (!compressCoefficients(costliestSide, arithmetic ? costliestArithmeticBlocks : costliestHuffmanBlocks,
                              arithmetic, script, out, trap))
        throw std::runtime_error(std::string("libjpeg: ") + trap.message);
    const ScanLayout layout = scanLayout(out.bytes());
    const auto unit = [&](size_t i) { return layout.units[i].tables + layout.units[i].scan; };
    CostliestPieces pieces{layout.head, unit(0), unit(1), layout.tail, {}, 0};
    for (size_t i = 2; i < layout.units.size(); ++i) {
        pieces.zeroRound.push_back(unit(i));
        pieces.largestZeroScan = std::max(pieces.largestZeroScan, pieces.zeroRound.back().size());
    }
    return pieces;
}

}  // namespace

std::string costliestProgressive(int scans, bool arithmetic, size_t mostBytes) {
    if (scans < 1) throw std::invalid_argument("a progressive JPEG has at least one scan");
    const CostliestPieces pieces = costliestPieces(arithmetic);
    std::string file = pieces.head + pieces.dc;
    int sent = 1;
    // Y's whole scans as long as there is room left for the rest as Cb's small ones.
    const auto roomForOneMore = [&] {
        const size_t rest = static_cast<size_t>(scans - sent - 1) * pieces.largestZeroScan + pieces.tail.size();
        return file.size() + pieces.wholeY.size() + rest <= mostBytes;
    };
    for (; sent < scans && roomForOneMore(); ++sent) file += pieces.wholeY;
    for (size_t i = 0; sent < scans; ++sent, ++i) file += pieces.zeroRound[i % pieces.zeroRound.size()];
    return file + pieces.tail;
}

namespace {

// Every AC coefficient of the luma a large number of random low bits (1024 to 2047, random sign),
// so that each refinement scan reads a correction bit for every one of them.
void denseLumaBlocks(int component, size_t block, JCOEF* coefficients) {
    for (int k = 1; k < DCTSIZE2 && component == 0; ++k) {
        const uint32_t hash = static_cast<uint32_t>(block) * 2654435761u ^ static_cast<uint32_t>(k) * 40503u;
        const int magnitude = 1024 + static_cast<int>((hash ^ hash >> 13) * 2246822519u >> 22);
        coefficients[k] = static_cast<JCOEF>(negativeAt(block, k) ? -magnitude : magnitude);
    }
}

}  // namespace

std::string densestProgression(int scans) {
    if (scans < 2) throw std::invalid_argument("a DC scan and at least one AC scan");
    std::vector<JpegScan> script{{{0, 1, 2}, 0, 0, 0, 0}, {{0}, 1, 63, 0, deepestFirstBit}};
    for (int bit = deepestFirstBit; bit > 0 && static_cast<int>(script.size()) < scans; --bit)
        script.push_back({{0}, 1, 63, bit, bit - 1});
    // The chroma's AC coefficients, all zero, sent from bit 10 down too: cheap scans, each a pass.
    for (int c = 1; c <= 2; ++c)
        for (int bit = deepestFirstBit; bit >= 0 && static_cast<int>(script.size()) < scans; --bit)
            script.push_back({{c}, 1, 63, bit == deepestFirstBit ? 0 : bit + 1, bit});
    EncodedBytes out;
    ErrorTrap trap;
    if (!compressCoefficients(costliestSide, denseLumaBlocks, false, libjpegScript(script), out, trap))
        throw std::runtime_error(std::string("libjpeg: ") + trap.message);
    return out.bytes();
}

std::string finestProgression(int scans) {
    // Every band of each component sent bit by bit from bit 10, the finest an encoder can split it.
    struct Stream {
        std::vector<int> components;
        int ss, se, levels;
    };
    std::vector<Stream> streams{{{0, 1, 2}, 0, 0, 0}, {{0}, 1, 63, 0}, {{1}, 1, 63, 0}, {{2}, 1, 63, 0}};
    const auto total = [&] {
        int count = 0;
        for (const Stream& stream : streams) count += stream.levels + 1;
        return count;
    };
    for (bool deeper = true; total() < scans && deeper;) {
        deeper = false;
        for (Stream& stream : streams)
            if (total() < scans && stream.levels < deepestFirstBit) ++stream.levels, deeper = true;
    }
    JpegRecipe recipe;
    recipe.textured = true;
    recipe.quality = 100;
    recipe.sampling = ChromaSampling::chroma444;
    for (const Stream& stream : streams) {
        recipe.scans.push_back({stream.components, stream.ss, stream.se, 0, stream.levels});
        for (int bit = stream.levels; bit > 0; --bit) recipe.scans.push_back({stream.components, stream.ss, stream.se, bit, bit - 1});
    }
    return encodedJpeg(recipe);
}

