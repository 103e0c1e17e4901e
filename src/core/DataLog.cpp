/*
 * Turns the log settings and values into text and timing: logIntervalMs gives the interval that
 * isLogLineDue compares against, formatLogLine pads each five-decimal number to ten characters
 * between tabs, and openNewLogFile tries formatLogFileName's name and then its numbered variants,
 * claiming each by exclusive creation.
 */
#include "DataLog.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

constexpr size_t kFieldWidth = 10;
// Upper bound on the candidate names tried, so a folder full of clashing names ends the search
// with an empty path instead of looping on.
constexpr int kMaxNumberedNames = 10000;

// Left-aligned and filled up with spaces; a longer text stays whole.
std::string padded(std::string text) {
    if (text.size() < kFieldWidth) text.append(kFieldWidth - text.size(), ' ');
    return text;
}

std::string fixed5(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(value));
    return text;
}

// Creates the file only if it does not exist yet, so two starts can never share one file.
bool createExclusively(const std::string& path) {
    // The "x" mode makes fopen fail when the file exists, so checking for the name and creating
    // the file are one step.
    std::FILE* file = std::fopen(path.c_str(), "wx");
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace

uint64_t logIntervalMs(float linesPerSecond) {
    // Example: 20 lines per second gives 50 ms; 3 gives 333.33, truncated to 333; 0 gives infinity
    // and so kLogNever.
    float quotient = 1000.0f / linesPerSecond;
    if (std::isnan(quotient) || quotient <= -1.0f) return kLogNever;
    // Frequencies above 1000, and negative ones below -1000, give quotients inside (-1, 1) and so
    // land here.
    if (quotient < 1.0f) return 0;
    // 2^64 is a float; a quotient at or above it (infinity included) has no uint64 value.
    if (quotient >= 18446744073709551616.0f) return kLogNever;
    return static_cast<uint64_t>(quotient);
}

bool isLogLineDue(uint64_t nowMs, uint64_t lastMs, uint64_t intervalMs) {
    // Unsigned subtraction: if now is ever below last, the difference wraps to a huge number and
    // the line counts as due.
    return intervalMs != kLogNever && nowMs - lastMs >= intervalMs;
}

float logDelta(float omre, float vane) { return std::fabs((omre - vane) / vane) * 100.0f; }

std::string formatLogHeader() {
    std::string line = "TIME\t";
    for (const char* column : {"AoA_OMRE", "AoA_VANE", "DELTA AoA", "AoS_OMRE", "AoS_VANE", "DELTA AoS"})
        line += padded(column) + "\t";
    return line + padded("FLAG") + "\n";
}

std::string formatLogLine(uint64_t timeMs, float aoaOmre, float aoaVane, float aosOmre, float aosVane, bool flag) {
    std::string line = std::to_string(timeMs) + "\t";
    line += padded(fixed5(aoaOmre)) + "\t";
    line += padded(fixed5(aoaVane)) + "\t";
    line += padded(fixed5(logDelta(aoaOmre, aoaVane))) + "%\t";
    line += padded(fixed5(aosOmre)) + "\t";
    line += padded(fixed5(aosVane)) + "\t";
    line += padded(fixed5(logDelta(aosOmre, aosVane))) + "%\t";
    return line + padded(flag ? "1" : "0") + "\n";
}

std::string formatLogFileName(const std::tm& t) {
    return "OMRE_vs_VANE_" + std::to_string(t.tm_year + 1900) + "_" + std::to_string(t.tm_mon + 1) + "_" +
           std::to_string(t.tm_mday) + "_" + std::to_string(t.tm_hour) + "_" + std::to_string(t.tm_min) + "_" +
           std::to_string(t.tm_sec) + ".txt";
}

std::string numberedLogFileName(const std::string& name, int n) {
    if (n <= 1) return name;
    const std::string suffix = ".txt";
    const bool endsInSuffix =
        name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    // Without a .txt ending the number goes at the very end: "log" with n 3 gives "log_3", while
    // "a.txt" gives "a_3.txt".
    const size_t stem = endsInSuffix ? name.size() - suffix.size() : name.size();
    return name.substr(0, stem) + "_" + std::to_string(n) + name.substr(stem);
}

std::string openNewLogFile(std::ofstream& stream, const std::string& folder, const std::string& name) {
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        std::string path = folder + numberedLogFileName(name, n);
        if (createExclusively(path)) {
            stream.open(path, std::ios::out | std::ios::trunc);
            return stream.is_open() ? path : std::string();
        }
        std::error_code error;
        // An error inside exists also counts as absent, so it too ends the search.
        if (!std::filesystem::exists(path, error)) return {};  // not a name clash: the folder fails
    }
    return {};
}
