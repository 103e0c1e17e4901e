// Reads arbitrary bytes as a settings file and writes documents back, looking for crashes and
// for merges that change what they should keep:
// - reading any file succeeds;
// - merging a file's own document into it keeps that document, and a second merge changes
//   nothing more;
// - merging a document into the file generated from it reproduces the file byte for byte,
//   whenever the generated file reads back as that document (some names, such as a key that
//   starts with ";", are written but read back as something else).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "IniFile.h"

namespace {

// A fresh folder for each input, on a memory file system where there is one (the writers
// flush to disk), removed again afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        path = std::string(base) + "/kavel-ini-fuzz-XXXXXX";
        if (!mkdtemp(path.data())) std::abort();
        path += "/";
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::string path;
};

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void check(bool condition, const char* what) {
    if (condition) return;
    std::cerr << "property broken: " << what << "\n";
    std::abort();
}

IniDocument read(const std::string& path) {
    IniDocument document;
    check(IniFile(path).read(document), "a written file reads");
    return document;
}

void mergeOwnDocument(const std::string& path, bool pretty) {
    const IniDocument document = read(path);
    check(IniFile(path).write(document, pretty), "merge succeeds");
    check(read(path) == document, "merging a file's own document keeps it");
    const std::string merged = readBytes(path);
    check(IniFile(path).write(document, pretty), "second merge succeeds");
    check(readBytes(path) == merged, "a second merge changes nothing");
}

void mergeIntoGenerated(const IniDocument& document, const std::string& path, bool pretty) {
    check(IniFile(path).generate(document, pretty), "generate succeeds");
    if (!(read(path) == document)) return;
    const std::string generated = readBytes(path);
    check(IniFile(path).write(document, pretty), "merge into the generated file succeeds");
    check(readBytes(path) == generated, "merge into the generated file reproduces it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScratchFolder folder;
    const std::string input = folder.path + "input.ini";
    writeBytes(input, data, size);
    const bool pretty = size > 0 && (data[0] & 1) != 0;

    IniDocument document;
    check(IniFile(input).read(document), "any file reads");
    mergeIntoGenerated(document, folder.path + "generated.ini", pretty);
    mergeOwnDocument(input, pretty);
    return 0;
}
