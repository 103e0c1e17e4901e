#include "ofMath.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

float ofClamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

float ofMap(float v, float a, float b, float c, float d) {
    if (std::fabs(a - b) < std::numeric_limits<float>::epsilon()) return c;
    return (v - a) / (b - a) * (d - c) + c;
}

float ofDegToRad(float degrees) { return degrees * static_cast<float>(M_PI / 180.0); }
float ofRadToDeg(float radians) { return radians * static_cast<float>(180.0 / M_PI); }

namespace {

// A fixed permutation of 0..255, shuffled once by a small linear congruential generator so
// that the noise is the same on every run and every machine.
std::array<uint8_t, 512> makePermutation() {
    std::array<uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
    uint32_t state = 0x4B41564Cu;  // "KAVL"
    for (int i = 255; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
        std::swap(p[i], p[j]);
    }
    std::array<uint8_t, 512> doubled{};
    for (int i = 0; i < 512; ++i) doubled[i] = p[i & 255];
    return doubled;
}

const std::array<uint8_t, 512> kPerm = makePermutation();

// Gradient of a lattice point: one of ±1..±8, times the distance to it.
float gradient(int hash, float d) {
    int h = hash & 15;
    float g = 1.0f + static_cast<float>(h & 7);
    return (h & 8) ? -g * d : g * d;
}

// Contribution of one lattice point at distance d: (1 - d²)^4 × gradient; zero at |d| = 1.
float corner(int lattice, float d) {
    float t = 1.0f - d * d;
    t *= t;
    return t * t * gradient(kPerm[static_cast<size_t>(lattice & 255)], d);
}

}  // namespace

float ofNoise(float x) {
    // From 2^24 up every float is a whole number, where the noise is one half; stopping here
    // also keeps the lattice index below from overflowing (and NaN or infinity out of it).
    if (!(std::fabs(x) < 16777216.0f)) return 0.5f;
    float cell = std::floor(x);
    int i0 = static_cast<int>(static_cast<int64_t>(cell) & 255);
    float d0 = x - cell;
    float d1 = d0 - 1.0f;
    // 0.395 keeps the sum of the two corners, at most 2.53125 in size, within [-1, 1].
    float n = 0.395f * (corner(i0, d0) + corner(i0 + 1, d1));
    return ofClamp(n * 0.5f + 0.5f, 0.0f, 1.0f);
}
