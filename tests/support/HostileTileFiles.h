// Stored map tiles that are not what a tile should be, made in code (nothing of them is kept in
// the tree), for the tests of the image loader's gate: a stored file is decoded only when its own
// bytes show a JPEG, a PNG or a still WebP of at most 1024 × 1024 pixels and 2 MiB.
//
// Each maker returns the whole file as bytes and gives the same bytes on every call (fixed
// seeds). The figures in the comments are what each file cost the loader that handed any stored
// file to FreeImage 3.18 (one thread, this machine): they are why the gate reads the bytes
// itself before any decoder does. Never decode one of them through FreeImage outside a child
// process with a time limit: the XBM one never returns.
//
// Below them: files that must still load (pngOf, webpOf), and files within the gate's bounds
// that still cost the decoders more than an ordinary tile, for the tests of the chunk filter.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One hostile stored file: a short name for test output, the name it is stored under (any name
// does: several are stored as ".jpg", which is what a tile folder holds) and its maker.
struct HostileTileFile {
    const char* name;
    const char* fileName;
    std::string (*make)();
};

// The sixteen refused files below, in the order they are declared.
const std::vector<HostileTileFile>& hostileTileFiles();

// --- Refused by their bytes: not a JPEG, a PNG or a still WebP ---------------------------------

// An XBM declaring 8192 × 8192 whose bits stop at the first "0x" (70 bytes). FreeImage's XBM
// reader waits for the next hex digit forever: the loader never returned (100 % CPU, the
// program's start never finished).
std::string truncatedXbm();

// A JPEG 2000 codestream (SOC, SIZ, COD, QCD, an empty tile (SOT, SOD), EOC: 102 bytes) of
// 8192 × 8192 × 3 with 4 × 4 code-blocks and no coded data. OpenJPEG sets up millions of
// code-blocks for it: 4.5–70 s and 1–14 GB.
std::string emptyJpeg2000Codestream();

// A 1 × 1 GIF behind 1,000,000 comment extensions of one byte each (5 MB): 7.4 s and 442 MB,
// the comments kept one by one.
std::string gifOfAMillionComments();

// An animated WebP (RIFF, VP8X with the animation flag, ANIM) of 60,000 frames, each an ANMF
// holding a 1 × 1 lossless (VP8L) bitstream (2.6 MB): 7.7–8.7 s.
std::string animatedWebpOfOnePixelFrames();

// A TIFF of 8192 × 8192, 16-bit RGBA, in one Deflate strip of zeros (522 KB; the strip inflates
// to 512 MiB): 4.7 s and 1 GB.
std::string deflatedTiffRgba16();

// The same with 32-bit float samples (1 MB; 1 GiB inflated): 8.5 s and 2 GB.
std::string deflatedTiffRgbaFloat();

// "P6\n8192 8192\n255\n" and no pixels (17 bytes): 5.2–7.1 s and 456–648 MB.
std::string ppmHeaderOnly();

// A Sun raster header of 8192 × 8192 × 24 bits and no pixels (32 bytes): 3.6–5.7 s, 456 MB.
std::string sunRasterHeaderOnly();

// A TARGA header of 8192 × 8192 × 24 bits, uncompressed, with the TARGA 2 footer and no pixels
// (44 bytes): 3.6–5.7 s, 456 MB.
std::string targaHeaderOnly();

// An SGI header of 8192 × 8192 × 3 channels, verbatim, and no pixels (512 bytes): 3.6–5.7 s,
// 456 MB.
std::string sgiHeaderOnly();

// An IFF ILBM (FORM, BMHD, empty BODY) of 8192 × 8192 × 24 planes (48 bytes): 3.6–5.7 s, 456 MB.
std::string ilbmHeaderOnly();

// A Radiance HDR header of 8192 × 8192 ("-Y 8192 +X 8192") and no pixels (51 bytes): 2.1–3.2 s
// and 780 MB.
std::string radianceHeaderOnly();

// "PF\n8192 8192\n-1.0\n", a float RGB PFM header and no pixels (18 bytes): 2.1–3.2 s, 780 MB.
std::string pfmHeaderOnly();

// A Photoshop header of 8192 × 8192 × 3 channels of 32-bit float, empty sections and raw image
// data that is not there (40 bytes): 3.9 s and 1 GB.
std::string psdHeaderOnly();

// 16,157,136 pseudo-random bytes. No format claims them, but LibRaw takes a file of exactly that
// size for a headerless camera raw: 0.95 s and 148 MB, and it loaded as a 3272 × 2469 tile.
std::string randomBytesOfRawSize();

// A Minolta raw (MRW: "\0MRM", a PRD block of 4096 × 4096, a TTW block naming the camera) and
// 32 MiB of zero samples: 1.5–2.1 s and 298 MB, and it loaded as a 4096 × 4096 tile.
std::string minoltaRawOfZeros();

// --- Files that must still load ----------------------------------------------------------------

enum class PngKind { Rgb8, Rgba8, Rgba16, Palette };

// A PNG of textured pixels (gradients and grain, as a satellite tile has) through FreeImage's own
// writer; Adam7-interlaced when asked. Palette PNGs have 256 colours.
std::string pngOf(int width, int height, PngKind kind, bool interlaced = false);

// A PNG of textured samples written here, of any bit depth and colour type (FreeImage's writer
// makes only some), Adam7-interlaced when asked. `beside` goes between the header and the data
// (PLTE, tRNS, gAMA, ...: see pngChunk). A palette image's indices run from 0 to `mostIndex`.
std::string pngOfSamples(int width, int height, int bitDepth, int colourType, bool interlaced,
                         const std::string& beside = "", int mostIndex = 255);

enum class WebpKind { Lossy, Lossless };

// A still WebP (RIFF holding one VP8 or VP8L chunk) of textured RGB pixels, through FreeImage's
// own writer (WEBP_DEFAULT or WEBP_LOSSLESS).
std::string webpOf(int width, int height, WebpKind kind);

// --- Within the bounds, yet costly: for the PNG chunk filter and the WebP path ------------------
// Figures: FreeImage 3.18 (libpng 1.6.39, libwebp 1.2.4) identifying, loading and converting to
// 32 bits, or libwebp's WebPDecodeRGBA alone; one thread, medians of 5 over two or three runs,
// peak memory of the process. Ordinary 1024² tiles for comparison: PNG 8-bit RGB 26–28 ms, RGBA
// 33–34 ms, 16-bit RGBA 65–76 ms, Adam7 16-bit RGBA 75–91 ms, palette 14 ms; WebP lossy 27–34 ms
// (noise at quality 100: 93–117 ms), lossless 32–60 ms.

// One PNG chunk: length, type, data and its CRC.
std::string pngChunk(const char* type, const std::string& data);

// A 1024 × 1024 RGB PNG of one colour whose image data is cut into 1-byte IDAT chunks with empty
// IDAT chunks between them, up to `fileSize` bytes: 349,265 chunks in 4 MiB cost libpng 31–47 ms.
std::string pngOfTinyIdatChunks(std::size_t fileSize = 4u << 20);

// A 1024 × 1024 RGBA PNG of 16-bit samples, Adam7-interlaced, every row Paeth-filtered (3.1 MB):
// 120–135 ms, beyond the bounds by its samples. 16-bit Paeth without Adam7 still takes 121–124 ms;
// 8-bit RGBA Paeth 58 ms, or 65–68 ms with Adam7 (`bitDepth` 8: 1.4 MB), the dearest PNG within
// the bounds: it is the sample depth that costs.
std::string pngOfPaethAdam7Rgba(int bitDepth = 16);

// A grey side × side PNG of zeros whose zlib stream goes on with zeros past the image's rows, to
// `fileSize` bytes (2.1 GB inflated at 2 MiB), in `chunks` IDAT chunks, its Adler-32 wrong when
// asked. libpng's reader of whole files inflates it all to check the stream: FreeImage took
// 5.4–6.3 s over each, whatever its side.
std::string pngGoingOnPastItsImage(int side, std::size_t fileSize, int chunks = 1, bool wrongAdler = false);

// A 1024 × 1024 RGB PNG of one colour whose zlib stream opens with empty stored blocks (5 bytes
// each) up to `fileSize` bytes: 838,235 of them in 4 MiB, 23–26 ms.
std::string pngOfEmptyStoredBlocks(std::size_t fileSize = 4u << 20);

// A 16 × 16 PNG with `count` tEXt chunks ("k" and no text) before its image data. The filter
// drops them; handed on, 300,000 cost 22–38 ms (libpng keeps 1,000 and skips the rest).
std::string pngWithTextChunks(int count = 300000);

// A 16 × 16 PNG with `count` zTXt chunks before its image data, each inflating to
// `inflatedEach` bytes of zeros (stored at 1/1032 of that). The filter drops them; handed on,
// 1,000 of 4 MB each (4 MB stored) cost 19–21 s and 3,000 of 1.3 MB 6.3 s (libpng inflates the first
// 1,000 in full), while one of 4 MiB costs 25 ms (libpng stops a chunk at 8 MB).
std::string pngWithZtxtChunks(int count, std::size_t inflatedEach);

// A still 1024 × 1024 WebP (VP8X, then `count` empty chunks of an unknown type, then a lossy
// textured image): 500,000 of them make 4 MB and cost FreeImage 91–128 ms, libwebp 18–19 ms,
// with a lossless image of one colour in place of the lossy one.
std::string webpWithUnknownChunks(int count = 500000);

// A still 512 × 512 WebP with ICCP, EXIF and XMP chunks of `eachSize` bytes each: an ICC
// profile of filler, an EXIF block whose one directory has 65,535 entries, and XML text. At 1 MiB
// each FreeImage takes 80–147 ms (it keeps 32,763 EXIF tags), libwebp 10–15 ms (measured with a
// lossless image of one colour in place of its lossy textured one).
std::string webpWithMetadata(std::size_t eachSize = 1u << 20);

// A still 1024 × 1024 lossless WebP built to cost its decoder most: all four transforms, a colour
// cache of `cacheBits` (0 for none) and one prefix-code group per block of 2^blockBits pixels a
// side, each with a green code as long as the cache allows (2,048 symbols at 11 bits), then a
// literal for every pixel. The tables of the groups are the cost, in FreeImage and libwebp alike
// (libwebp below):
//   block bits 2 (65,536 groups), cache 11: 2.4 MB, 3.0–4.3 s, 884 MB
//   block bits 2, no cache: 1.9 MB, 1.0–1.3 s, 371 MB
//   block bits 3 (16,384 groups), cache 11: 0.87–1.24 s, 231 MB; no cache: 0.26–0.35 s, 102 MB
//   block bits 4 (4,096 groups), cache 11: 0.22–0.36 s, 68 MB
//   block bits 5 (1,024 groups): 92–110 ms, 27 MB; block bits 6 (256 groups): 47–66 ms, 17 MB
std::string costlyLosslessWebp(int blockBits = 2, int cacheBits = 11);

