// Text conversions and time.
//
// Number to text uses a text stream's default format: general notation with at most six
// significant digits, trailing zeros dropped ("45.0184", "60", "1e-05", "1.23457e+06").
// Text to number is stream extraction: leading blanks skipped, the leading number taken,
// the rest ignored; a text that does not start with a number gives 0.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

template <class T>
std::string ofToString(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

int ofToInt(const std::string& text);
float ofToFloat(const std::string& text);
// "true" and "false" in any letter case; otherwise the text is read as an integer (1 true).
bool ofToBool(const std::string& text);

// Milliseconds since the toolkit started, from a monotonic clock.
uint64_t ofGetElapsedTimeMillis();
// Tests replace the clock; an empty function restores the monotonic one.
void ofSetElapsedTimeMillisSource(std::function<uint64_t()> source);
