#include "Truncate.h"

#include <climits>
#include <cmath>

int truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    // INT_MAX is not a float; 2^31 is, and every float below it truncates into range.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}
