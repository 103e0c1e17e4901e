// The bytes FreeImage writes of a bitmap, for tests that make image files of a kind our own
// writer does not (16-bit samples, palettes, WebP, saving flags), and the pixels FreeImage
// decodes of a file, which the loader's own decoders must give.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <string>
#include <vector>

// The file FreeImage saves of `dib` (which it then unloads) in `format`, with its flags.
inline std::string freeImageSaved(FREE_IMAGE_FORMAT format, FIBITMAP* dib, int flags) {
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(format, dib, memory, flags);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return bytes;
}

// The pixels as the loader made them when every file went through FreeImage: its decode of the
// bytes with default flags, anything but 24 or 32 bits turned into 32, rows flipped to top down,
// BGR(A) to RGBA. Empty when FreeImage gives none (or none of 8-bit channels: a 16-bit grey).
inline std::vector<uint8_t> freeImageRgba(const std::string& bytes) {
    FreeImage_Initialise(FALSE);
    FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                            static_cast<DWORD>(bytes.size()));
    FIBITMAP* dib = FreeImage_LoadFromMemory(FreeImage_GetFileTypeFromMemory(memory, 0), memory, 0);
    FreeImage_CloseMemory(memory);
    if (!dib) return {};
    const unsigned bpp = FreeImage_GetBPP(dib);
    if ((bpp != 24 && bpp != 32) || FreeImage_GetColorType(dib) == FIC_PALETTE) {
        FIBITMAP* converted = FreeImage_ConvertTo32Bits(dib);
        FreeImage_Unload(dib);
        dib = converted;
        if (!dib) return {};
    }
    const int width = static_cast<int>(FreeImage_GetWidth(dib)), height = static_cast<int>(FreeImage_GetHeight(dib));
    const int step = static_cast<int>(FreeImage_GetBPP(dib)) / 8;
    std::vector<uint8_t> rgba;
    for (int y = height - 1; y >= 0; --y) {
        const BYTE* p = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x, p += step)
            rgba.insert(rgba.end(),
                        {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE], step == 4 ? p[FI_RGBA_ALPHA] : BYTE{255}});
    }
    FreeImage_Unload(dib);
    return rgba;
}
