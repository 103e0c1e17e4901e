/*
 * Classifies INI lines and provides the name helpers shared by OrderedMap, the generator and the
 * merge writer. classifyIniLine trims a line and tests it in order: empty, comment, section
 * header, then key/value. A "[" line that yields no header still gets the key/value test.
 */
#include "IniDocument.h"

namespace {

bool isIniBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A copy in which every escaped "=" is hidden, so the first "=" found is the separator. The
// two spaces keep every position where it was in the original line.
std::string hideEscapedEquals(const std::string& line) {
    std::string masked = line;
    replaceAll(masked, "\\=", "  ");
    return masked;
}

// Text after the last "]" is ignored, so "[Main] x" names "Main". A ";" before the "]" cuts it
// off, so "[a;b]" is no header.
IniLineKind classifyHeader(std::string& line, std::string& name) {
    const std::size_t remark = line.find(';');
    if (remark != std::string::npos) line.erase(remark);
    const std::size_t close = line.rfind(']');
    if (close == std::string::npos) return IniLineKind::Unrecognised;
    name = line.substr(1, close - 1);
    trimInPlace(name);
    return IniLineKind::Section;
}

IniLineKind classifyKeyValue(const std::string& line, std::string& name, std::string& value) {
    // Searching the masked copy stops "a\=b=c" from splitting at the escaped sign. The separator
    // is at 4, so the key is "a=b" and the value "c".
    const std::size_t separator = hideEscapedEquals(line).find('=');
    if (separator == std::string::npos) return IniLineKind::Unrecognised;
    name = line.substr(0, separator);
    trimInPlace(name);
    replaceAll(name, "\\=", "=");
    value = line.substr(separator + 1);
    trimInPlace(value);
    return IniLineKind::KeyValue;
}

}  // namespace

// The end is cut first so that start still counts from the front; an all-blank text ends empty.
void trimInPlace(std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && isIniBlank(text[end - 1])) --end;
    std::size_t start = 0;
    while (start < end && isIniBlank(text[start])) ++start;
    text.erase(end);
    text.erase(0, start);
}

void toLowerInPlace(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

void replaceAll(std::string& text, const std::string& search, const std::string& replacement) {
    if (search.empty()) return;
    std::size_t at = text.find(search);
    while (at != std::string::npos) {
        text.replace(at, search.size(), replacement);
        // Resuming behind the inserted text stops a replacement that contains the search from
        // being found again: "=" to "\=" on "a=b" gives "a\=b" in one pass.
        at = text.find(search, at + replacement.size());
    }
}

void normaliseIniName(std::string& name) {
    trimInPlace(name);
    toLowerInPlace(name);
}

IniLineKind classifyIniLine(std::string line, std::string& name, std::string& value) {
    name.clear();
    value.clear();
    trimInPlace(line);
    if (line.empty()) return IniLineKind::Empty;
    if (line[0] == ';') return IniLineKind::Comment;
    if (line[0] == '[') {
        const IniLineKind header = classifyHeader(line, name);
        if (header == IniLineKind::Section) return header;
    }
    return classifyKeyValue(line, name, value);
}
