// The bytes FreeImage writes of a bitmap, for tests that make image files of a kind our own
// writer does not (16-bit samples, palettes, WebP, saving flags).
#pragma once

#include <FreeImage.h>

#include <string>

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
