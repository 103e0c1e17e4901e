// Files kept under tests/fixtures/ of the source tree, for tests that need real bytes a program
// cannot easily make (damaged files found by a fuzzer or sent by a review).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The bytes of tests/fixtures/<relative>; empty when missing.
inline std::string fixtureBytes(const std::string& relative) {
    std::ifstream in(std::string(KAVEL_SOURCE_DIR) + "/tests/fixtures/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
