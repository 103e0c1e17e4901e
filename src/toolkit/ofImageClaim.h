// The size an image file's own header claims, read from its bytes without decoding anything, for
// the formats that FreeImage cannot size without decoding their pixels too (it offers no header
// read, FIF_LOAD_NOPIXELS, for them). Their decoders take the memory for the claimed size before
// they read a pixel: a GIF of 35 bytes whose image claims 20000 × 20000 took 3.0 GB and 11 s,
// SGI, DDS, XBM, WBMP, IFF, J2K, JP2 and MNG files of a few hundred bytes 1.1–3.1 GB and 4–45 s
// each (at load 5–15), so the image loader checks the claim first. Each reads the field that its
// FreeImage decoder sizes the bitmap from.
#pragma once

#include <string_view>

enum class ofClaimFormat { Gif, Sgi, Dds, Xbm, Wbmp, Iff, J2k, Jp2, Mng, Jng };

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
//   read).
unsigned long long ofClaimedPixels(ofClaimFormat format, std::string_view bytes);
