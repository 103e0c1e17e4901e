/*
 * The constructor only opens the file. operator>> reads it whole through readLines, which closes
 * it, then classifies each line into the document and keeps the retained lines when asked.
 * readFailed carries a read failure from readLines back to operator>>. A stream the constructor
 * left closed counts as a file that cannot be opened.
 */
#include "IniReader.h"

#include <filesystem>
#include <system_error>

#include "ofLog.h"

namespace {

// Settings files are a few kilobytes; anything near this is not one, and reading it whole
// could exhaust memory.
constexpr std::streamoff kLargestReadableFile = 256LL * 1024 * 1024;

bool isRegularFile(const std::string& fileName) {
    std::error_code error;
    return std::filesystem::is_regular_file(fileName, error);
}

// current is cleared after each move because a moved-from string has no guaranteed content. The
// last line is always pushed, so "a\nb\n" gives "a", "b" and "".
std::vector<std::string> splitLines(const std::string& content) {
    std::vector<std::string> result;
    std::string current;
    current.reserve(50);
    for (const char c : content) {
        if (c == '\n') {
            result.push_back(std::move(current));
            current.clear();
            current.reserve(50);
        } else if (c != '\0' && c != '\r') {
            current += c;
        }
    }
    result.push_back(std::move(current));
    return result;
}

}  // namespace

IniReader::IniReader(const std::string& fileName, bool retainLines) {
    // Allocated before any early return, so getLines is non-null with retainLines even when the
    // file is never opened.
    if (retainLines) lines = std::make_shared<IniLines>();
    if (fileName.empty()) return;
    if (!isRegularFile(fileName)) {
        std::error_code error;
        if (std::filesystem::exists(fileName, error)) {
            ofLogError("IniReader") << "not a regular file, not read: " << fileName;
        }
        return;
    }
    input.open(fileName, std::ios::in | std::ios::binary);
}

bool IniReader::readContent(std::string& content) {
    input.seekg(0, std::ios::end);
    const std::streamoff size = input.tellg();
    input.seekg(0, std::ios::beg);
    // tellg gives -1 when the size cannot be found; that is rejected here along with oversized
    // files.
    if (size < 0 || size > kLargestReadableFile) {
        ofLogError("IniReader") << "file size unusable for a settings file: " << size << " bytes";
        return false;
    }
    char mark[3] = {0, 0, 0};
    if (size >= 3 && input.read(mark, 3)) {
        hasBom = static_cast<unsigned char>(mark[0]) == 0xEF &&
                 static_cast<unsigned char>(mark[1]) == 0xBB &&
                 static_cast<unsigned char>(mark[2]) == 0xBF;
    }
    // A 10-byte file that starts with the mark gives 7 bytes of content, read from offset 3.
    const std::streamoff skip = hasBom ? 3 : 0;
    content.assign(static_cast<std::size_t>(size - skip), '\0');
    input.clear();
    input.seekg(skip, std::ios::beg);
    input.read(content.data(), static_cast<std::streamsize>(content.size()));
    // A read that stops early sets only failbit and eofbit. The unread part stays as zero bytes
    // from assign, which splitLines drops.
    return !input.bad();
}

std::vector<std::string> IniReader::readLines() {
    std::string content;
    if (!input.is_open() || !readContent(content)) readFailed = true;
    input.close();
    // A file holding only the mark yields one empty line; an empty file yields none.
    if (readFailed || (content.empty() && !hasBom)) return {};
    return splitLines(content);
}

bool IniReader::operator>>(IniDocument& document) {
    if (!input.is_open()) return false;
    const std::vector<std::string> fileLines = readLines();
    if (readFailed) return false;

    // Only a header appends to the document, and the section is looked up again right there,
    // so the pointer never outlives an append.
    IniSection* section = nullptr;
    std::string name, value;
    for (const std::string& line : fileLines) {
        const IniLineKind kind = classifyIniLine(line, name, value);
        if (kind == IniLineKind::Section) {
            // A repeated header finds its existing section, so its keys merge into it, and a
            // repeated key keeps its last value.
            section = &document[name];
        } else if (kind == IniLineKind::KeyValue && section) {
            (*section)[name] = value;
        }
        const bool keyBeforeHeader = kind == IniLineKind::KeyValue && !section;
        if (lines && kind != IniLineKind::Unrecognised && !keyBeforeHeader) lines->push_back(line);
    }
    return true;
}
