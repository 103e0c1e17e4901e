// The OMRE-vs-vane data log: its file name, its header and data lines, and when a line falls
// due. Pure functions; the application owns the stream and the clock.
//
// A line: the elapsed milliseconds, then the OMRE and vane angle of attack, their delta, the
// OMRE and vane angle of sideslip, their delta and the event flag, tab-separated. Angles are
// in degrees, deltas in percent of the vane value.
#pragma once

#include <cstdint>
#include <ctime>
#include <fstream>
#include <string>

// A log interval that is never reached: no line is ever written.
inline constexpr uint64_t kLogNever = UINT64_MAX;

// 1000 / frequency in single precision, truncated toward zero to milliseconds. A quotient
// strictly between -1 and 1 gives 0 (a line every frame); an infinite, NaN, negative (-1 or
// less) or unrepresentable quotient gives kLogNever.
uint64_t logIntervalMs(float linesPerSecond);

// now - last >= interval in unsigned 64-bit arithmetic; never for kLogNever.
bool isLogLineDue(uint64_t nowMs, uint64_t lastMs, uint64_t intervalMs);

// |(omre - vane) / vane| × 100 in single precision: infinite or NaN when vane is 0.
float logDelta(float omre, float vane);

// The header line, line end included.
std::string formatLogHeader();

// One data line, line end included.
std::string formatLogLine(uint64_t timeMs, float aoaOmre, float aoaVane, float aosOmre, float aosVane, bool flag);

// "OMRE_vs_VANE_" + year_month_day_hour_minute_second (no leading zeros) + ".txt".
std::string formatLogFileName(const std::tm& localTime);

// The name with "_" + n inserted before ".txt", for the n-th candidate (n >= 2); n = 1 is the
// name itself.
std::string numberedLogFileName(const std::string& name, int n);

// Opens a new file in the folder under the name, or, when a file of that name exists already,
// under the first numbered name that is free, so that no earlier log is ever overwritten.
// Returns the path opened; empty (stream closed) when no file could be created.
std::string openNewLogFile(std::ofstream& stream, const std::string& folder, const std::string& name);
