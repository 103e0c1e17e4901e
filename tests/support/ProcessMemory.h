// This process's memory as Linux reports it in /proc/self/status, for tests that bound what a
// step takes: the faults they guard against take gigabytes, so the bounds are wide.
#pragma once

#include <fstream>
#include <string>

// AddressSanitizer keeps freed memory resident a while (its quarantine) and reserves terabytes of
// address space for its shadow: resident sizes are not those of the program, and no limit on the
// address space leaves it room to run.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A field of /proc/self/status in kB ("VmRSS": resident now, "VmHWM": the resident peak,
// "VmSize": address space); -1 when missing.
inline long processStatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// The rise of the resident peak from the resident size when it was made (the peak is reset then).
class PeakMemory {
public:
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        start = processStatusKilobytes("VmRSS");
    }
    double growthMegabytes() const { return static_cast<double>(processStatusKilobytes("VmHWM") - start) / 1024.0; }

private:
    long start = 0;
};
