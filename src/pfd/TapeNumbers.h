// Number texts shared by the airspeed and altitude tapes, written into reused strings so that
// the per-frame texts allocate nothing.
#pragma once

#include <string>

// The integer text of a value: truncated toward zero, in decimal (12.9 gives "12", -0.7 gives
// "0"), written into `out`. A value beyond the 64-bit range is held at that range's end; NaN
// reads as 0.
void setIntegerText(std::string& out, double value);

// Appends a float in general notation with at most six significant digits, trailing zeros
// dropped, as the toolkit turns a float into text ("29.5", "6.667", "31.86").
void appendGeneralText(std::string& out, float value);

