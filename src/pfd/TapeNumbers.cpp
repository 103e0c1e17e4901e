/*
 * Formats numbers through fixed stack buffers with std::to_chars and snprintf, copying only the
 * written characters into the caller's string.
 */
#include "TapeNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {
int64_t truncatedInt64(double value) {
    if (std::isnan(value)) return 0;
    // Held before the cast, because converting an out-of-range double to int64 is undefined;
    // 9.2e18 lies just under 2^63.
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(value);
}
}  // namespace

void setIntegerText(std::string& out, double value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, truncatedInt64(value));
    out.assign(buffer, result.ptr);
}

void appendGeneralText(std::string& out, float value) {
    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    // A failed write appends nothing.
    if (n > 0 && static_cast<size_t>(n) < sizeof buffer) out.append(buffer, static_cast<size_t>(n));
}

