// Hostile JPEG files for the tests of the tile decoder: files that libjpeg decodes (often without
// a word of warning) but that cost far more time than a map tile should. Each is encoded in
// memory by libjpeg itself, with the scan script chosen here, and then, where said, has segments
// of its own copied or added, so that it is exactly what its comment says. The same bytes on
// every call. Figures are from this machine (libjpeg-turbo 2.1.5, decoding to RGBA with the fast
// integer DCT and no fancy upsampling, one core, median of 5): they explain why each file is
// hostile and are never asserted as timings.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Chroma sampling of a colour JPEG: 4:2:0 (what tile services send), 4:2:2, or 4:4:4 (every
// component at full size: the most blocks to decode).
enum class ChromaSampling { chroma420, chroma422, chroma444 };

// One scan of a custom progressive script: the components (indices 0 = Y or grey, 1 = Cb,
// 2 = Cr; more than one only in a DC scan), the band of coefficients ss..se in zig-zag order
// (0..0 for DC, within 1..63 for AC) and the successive approximation bits ah (0 in a
// coefficient's first scan, else the previous scan's al) and al (the bit position sent down to;
// libjpeg's encoder takes up to 10).
struct JpegScan {
    std::vector<int> components;
    int ss = 0, se = 0, ah = 0, al = 0;
};

// What encodedJpeg makes.
struct JpegRecipe {
    int width = 1024, height = 1024;
    bool colour = true;  // YCbCr from RGB, else one grey component
    ChromaSampling sampling = ChromaSampling::chroma420;
    int quality = 90;
    bool progressive = false;     // libjpeg's standard script (jpeg_simple_progression)
    std::vector<JpegScan> scans;  // a custom script instead, when not empty (progressive when any
                                  // scan is a DC-only, AC-band or successive approximation scan)
    bool arithmetic = false;      // arithmetic coding instead of Huffman
    bool textured = false;        // grain, gradients and field edges like a satellite photo; else one
                                  // flat colour, whose blocks are all DC (the smallest scans)
    std::string comment;          // a COM segment's text, written right after the JFIF header
    std::string exif;             // an APP1 segment's payload ("Exif\0\0" and a TIFF block), written
                                  // right after the start marker instead of the JFIF header
};

// The JPEG file of the recipe. Throws std::runtime_error with libjpeg's message when libjpeg
// refuses the recipe (an inconsistent scan script, say) and std::invalid_argument for a size
// that is not positive.
std::string encodedJpeg(const JpegRecipe& recipe);

// A flat 1024 × 1024 colour (4:2:0) progressive JPEG (libjpeg's standard script, 10 scans) whose
// LAST scan, its SOS segment and entropy-coded data (a refinement of all of Y's AC coefficients,
// 12 bytes), is repeated as long as the file stays within totalBytes, then the end-of-image
// marker. Each repeat is one more pass over all 16,384 luma blocks and their 63 coefficients:
// 100 KB (7,531 scans here) cost 7.2 s in plain libjpeg; an earlier one of 100 KB (6,753 scans)
// cost 5.2 s through FreeImage, and 1 MB 41 s. libjpeg only warns ("Inconsistent progression
// sequence", once for each coefficient of each repeat) and decodes on. Arithmetic coding gives
// repeats of the same 12 bytes and cost.
std::string progressiveWithLastScanRepeated(size_t totalBytes, bool arithmetic = false);

// A textured 512 × 512 grey progressive JPEG (libjpeg's standard script, 6 scans) with everything
// after its first scan, the Huffman tables between the scans included, appearing 1 + repeats
// times before the end-of-image marker: 1 + 5 × (1 + repeats) scans, no scan repeated right
// after itself, so a check for a scan equal to the one before misses it. 0 gives the plain
// file. In the first repeat libjpeg's refinement scans no longer fit the coefficients: it warns
// "Corrupt JPEG data: bad Huffman code" and decodes on, 2 ms a repeat (100 repeats: 5.7 MB,
// 0.2 s).
std::string greyProgressiveWithTailRepeated(int repeats);

// A flat 1024 × 1024 tile with `count` empty comment segments (FF FE 00 02) right after its
// start-of-image marker, before its JFIF header. libjpeg, asked to save comments, keeps them in
// a list that it walks to its end for each new one: 25,000 of them (100 KB) cost 1.33 s a tile
// through FreeImage, against 1.6 ms in plain libjpeg that saves no markers.
std::string jpegWithEmptyComments(int count);

// A flat 1024 × 1024 tile whose first segment is one APP1 Exif segment (no JFIF header): a
// little-endian TIFF block ("II*\0") whose first directory, at offset 8, starts a chain through
// the next-directory offsets of `directories` directories in all, each 12 bytes after the last
// and of one entry (18 bytes), so overlapping the next, all inside the one 64 KB segment (1 to
// 5,459; std::invalid_argument outside that). Past the first, an entry's tag and type are the previous
// directory's next offset (type 0, none), and its last bytes the next directory's count. An Exif
// reader that follows the chain and checks each new directory against those it has seen is
// quadratic in them: 1,817 directories (22 KB) cost 1.1 s in FreeImage's Exif reader; plain
// libjpeg, which saves no markers, skips the segment.
std::string jpegWithOverlappingExif(int directories);

// A flat 1024 × 1024 tile followed, after its own end-of-image marker, by zeros up to `total`
// bytes, the last two of which are another end-of-image marker: a small picture in a large file,
// for the checks that size a file by its picture or read it to its end. std::invalid_argument
// when total is less than the tile.
std::string jpegPaddedTo(size_t total);

// A valid textured 1024 × 1024 progressive JPEG (4:2:0 colour at quality 90, about 190 KB, or
// grey) of exactly `scans` scans that libjpeg decodes without any warning: one DC scan, the AC
// coefficients of each component in one band, the bands split in halves down to single
// coefficients, then each band sent one bit deeper (successive approximation), each
// coefficient's bits in order. Any count from 1 up to 704 for grey and 2,090 for colour (every
// coefficient in its own band, sent bit by bit from bit 10, the deepest libjpeg's encoder
// takes); std::invalid_argument outside that. Below 2 scans for grey and 4 for colour some
// components' AC coefficients are left out (1 is the DC scan alone): the picture is blurred,
// still without a warning. 600 colour scans decode in 60 ms, 600 grey ones in 117 ms.
std::string progressiveWithScans(int scans, bool grey = false);

// The most expensive 1024 × 1024 progressive JPEG for libjpeg to decode that was found among
// those of at most `scans` scans (it has exactly that many, 1 or more) and at most 4 MiB that
// decode without any warning. libjpeg checks only that each scan continues the bit sequence of
// its coefficients, and a coefficient whose last bit has come may start over with a first scan
// (Ah = 0): so a scan sending all of a component's AC coefficients whole can be repeated as
// often as the scan count and size allow, warning-free, each repeat a full pass over 16,384
// blocks. 4:4:4 colour; Y's AC coefficients all ±1 with random signs (Huffman) or all 16,384
// (arithmetic); Cb's and Cr's zero. What each kind of scan costs, and why these were kept, is in
// HostileJpegs.cpp. Decode times here (one core; this machine varies by 10-25 %): Huffman,
// 8 scans 82 ms, 10 scans 96 ms, 16 scans 134 ms, 32 scans 157 ms, 256 scans 357 ms, each scan
// past 17 about 0.9 ms; arithmetic, 2 scans 113-161 ms, 32 scans 3.4 s.
std::string costliestProgressive(int scans, bool arithmetic = false, size_t mostBytes = size_t{4} << 20);

// The largest real tile: a detailed (textured) side × side colour baseline JPEG at quality 100
// with 4:4:4 sampling, what a tile service set to its best quality sends: 1.85 MB at 1024², which
// plain libjpeg decodes in 19 ms.
std::string baselineFine(int side = 1024);

// The costliest progressive 1024 × 1024 files found that send no coefficient twice, each of at
// most `scans` scans (at least 2):
// - densestProgression: 4:4:4, every luma AC coefficient of random magnitude 1024 to 2047, sent
//   from bit 10 down, so that each refinement reads a correction bit for every coefficient; the
//   zero chroma coefficients sent bit by bit too;
// - finestProgression: the textured quality-100 4:4:4 picture, every band sent bit by bit from
//   bit 10, the finest split an encoder could make.
std::string densestProgression(int scans);
std::string finestProgression(int scans);

