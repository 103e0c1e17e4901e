// Captures what the toolkit's logger prints while the object lives: standard output and
// standard error are swapped for string buffers, and put back afterwards.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

class LogCapture {
public:
    LogCapture() : previousOut(std::cout.rdbuf(out.rdbuf())), previousErr(std::cerr.rdbuf(err.rdbuf())) {}
    ~LogCapture() {
        std::cout.rdbuf(previousOut);
        std::cerr.rdbuf(previousErr);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string standardOutput() const { return out.str(); }
    std::string standardError() const { return err.str(); }

private:
    std::ostringstream out, err;
    std::streambuf* previousOut;
    std::streambuf* previousErr;
};
