/*
 * Decodes a WebP with libwebp into memory the caller supplies. The header is read first to get the
 * size, then the caller is asked for width × height × 4 bytes, which libwebp fills with RGBA rows.
 * On failure, decoded stays false and complaint says why; a refused buffer also records the byte
 * count wanted.
 */
#include "ofWebPDecoder.h"

#include <webp/decode.h>

namespace {

std::string statusText(VP8StatusCode status) {
    switch (status) {
        // An empty text on success leaves complaint empty when decoding succeeds.
        case VP8_STATUS_OK: return "";
        case VP8_STATUS_OUT_OF_MEMORY: return "libwebp ran out of memory";
        case VP8_STATUS_INVALID_PARAM: return "libwebp was given an invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR: return "libwebp: the WebP data is damaged";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "libwebp: the WebP uses a feature it does not read";
        case VP8_STATUS_SUSPENDED: return "libwebp: the WebP data was suspended";
        case VP8_STATUS_USER_ABORT: return "libwebp: the decode was stopped";
        case VP8_STATUS_NOT_ENOUGH_DATA: return "libwebp: the WebP data is cut short";
    }
    // A status not listed above is reported by its number.
    return "libwebp: status " + std::to_string(static_cast<int>(status));
}

}  // namespace

ofWebPDecoding ofDecodeWebP(std::string_view bytes, const std::function<uint8_t*(int width, int height)>& pixelsFor) {
    ofWebPDecoding result;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        result.complaint = "libwebp's decoder could not be set up";
        return result;
    }
    VP8StatusCode status = WebPGetFeatures(data, bytes.size(), &config.input);
    if (status != VP8_STATUS_OK) {
        result.complaint = statusText(status);
        return result;
    }
    const int width = config.input.width, height = config.input.height;
    // Multiplying as size_t keeps large images from overflowing int: 1000 × 800 gives 3,200,000
    // bytes.
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    uint8_t* const rgba = pixelsFor(width, height);
    if (!rgba) {
        result.bytesWanted = size;
        result.complaint = "its " + std::to_string(size) + " bytes of pixels could not be had";
        return result;
    }
    config.output.colorspace = MODE_RGBA;
    // With external memory, libwebp writes into the caller's buffer, and WebPFreeDecBuffer does
    // not release it.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = rgba;
    // A stride of width × 4 packs the rows with no padding, which matches the size asked for.
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = size;
    status = WebPDecode(data, bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    result.decoded = status == VP8_STATUS_OK;
    result.complaint = statusText(status);
    return result;
}
