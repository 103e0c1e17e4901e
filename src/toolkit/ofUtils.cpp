/*
 * Converts text to numbers and booleans by stream extraction. It reports elapsed milliseconds from
 * a steady clock captured at static initialisation, unless a replacement source has been
 * installed.
 */
#include "ofUtils.h"

#include <algorithm>
#include <cctype>
#include <chrono>

int ofToInt(const std::string& text) {
    int value = 0;
    std::istringstream in(text);
    in >> value;
    return value;
}

float ofToFloat(const std::string& text) {
    float value = 0;
    std::istringstream in(text);
    in >> value;
    return value;
}

bool ofToBool(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The comparison ignores case, so "TRUE" and "False" both match.
    if (lower == "true") return true;
    if (lower == "false") return false;
    // Any other text is read as an integer: "1" gives true and "0" gives false.
    bool value = false;
    std::istringstream in(text);
    in >> value;
    return value;
}

namespace {
const auto kStart = std::chrono::steady_clock::now();
std::function<uint64_t()>& clockSource() {
    static std::function<uint64_t()> source;
    return source;
}
}  // namespace

uint64_t ofGetElapsedTimeMillis() {
    // When a source is installed, it replaces the steady clock completely.
    if (clockSource()) return clockSource()();
    auto elapsed = std::chrono::steady_clock::now() - kStart;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void ofSetElapsedTimeMillisSource(std::function<uint64_t()> source) { clockSource() = std::move(source); }
