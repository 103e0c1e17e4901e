// The size an image file's own header claims, read from its bytes without decoding anything, for
// the formats that FreeImage cannot size without decoding their pixels too (it offers no header
// read, FIF_LOAD_NOPIXELS, for them). Their decoders take the memory for the claimed size before
// they read a pixel: a GIF of 35 bytes whose image claims 20000 × 20000 took 3.0 GB and 11 s,
// SGI, DDS, XBM, WBMP, IFF, J2K, JP2 and MNG files of a few hundred bytes 1.1–3.1 GB and 4–45 s
// each (at load 5–15), so the image loader checks the claim first. Each reads the field that its
// FreeImage decoder sizes the bitmap from.
//
// Some formats carry other images that FreeImage decodes whole along with the image, even for its
// header read: a JPEG thumbnail in the Exif data of a JPEG (and so of a JNG), a PSD or a WebP, in
// a PSD's thumbnail resources, in the Photoshop resources of a TIFF; a TIFF's second directory or
// first sub-directory. Files of 300 bytes to 1 KB holding a JPEG thumbnail that claims 39216 ×
// 58152 took 6.7 GB and 29–72 s each; a TIFF of 522 bytes whose second directory claims 20000 ×
// 20000, 790 MB and 5 s (at load 1–14). For those formats the claim is the largest of them too.
#pragma once

#include <string_view>

enum class ofClaimFormat { Gif, Sgi, Dds, Xbm, Wbmp, Iff, J2k, Jp2, Mng, Jng, Jpeg, Psd, Tiff, WebP, Png, Ico };

// Width × height in pixels as the header claims them; 0 when the bytes end before the size or
// do not hold it where the format puts it.
// - GIF: the first image's descriptor (FreeImage decodes the first image in a bitmap of its own
//   size; the logical screen matters only for playback).
// - XBM: the largest "#define NAME_width N" and "_height N".
// - JP2: the codestream's (jp2c) size.
// - MNG and JNG: the first embedded image's header (IHDR of a PNG, JHDR of a JNG), or the frame
//   of the JPEG data in its JDAT (or JDAA, alpha) chunks where that claims more: FreeImage
//   decodes that JPEG at the size of its own frame, whatever the JHDR says (a JNG of 229 bytes
//   holding a JPEG that claims 39216 × 58152 took 4.4 GB and 14 s, even for FreeImage's header
//   read), and their Exif thumbnails as for a JPEG.
// - JPEG: its frame (as ofReadJpegFrame), and the thumbnail (IFD1's JPEGInterchangeFormat) of
//   the Exif data in each APP1 segment before the first scan, with its own thumbnails in turn.
// - PSD: the header's rows × columns; the thumbnails of image resources 1033 and 1036 (a JPEG
//   after a header of 28 bytes) and the Exif thumbnail of resource 1058.
// - TIFF (classic or BigTIFF): the first directory, the next one and the first sub-directory of
//   the first (ImageWidth × ImageLength), and the thumbnails of the Photoshop resources tag as in
//   a PSD. FreeImage's header read then sizes the image itself.
// - WebP: only the thumbnails of its EXIF chunks, as for a JPEG; FreeImage's header read sizes
//   the image.
// - PNG: not pixels but the memory its compressed text and ICC profile (zTXt, iTXt and iCCP
//   chunks) can take once inflated, counted as pixels of 4 bytes: up to 1032 times their bytes
//   (deflate's limit), at most 8 MB a chunk (libpng drops a chunk beyond that), and libpng keeps
//   them all, for the header read too. One of 717 KB with 100 chunks of text took 750 MB and
//   8–12 s (at load 1–14). FreeImage's header read sizes the image.
// - ICO: its first image (the one FreeImage reads), when that is a PNG, as a PNG; FreeImage's
//   header read sizes the image.
unsigned long long ofClaimedPixels(ofClaimFormat format, std::string_view bytes);
