/*
 * The static helpers turn a document into lines and text, and operator<< hands that text to the
 * atomic writer. The merge writer reuses keyLine, headerLine and joinLines, so new lines look
 * alike in both.
 */
#include "IniGenerator.h"

IniGenerator::IniGenerator(const std::string& fileName, bool pretty)
    : output(fileName), pretty(pretty) {}

bool IniGenerator::operator<<(const IniDocument& document) {
    if (!output.isOpen()) return false;
    output.write(joinLines(documentLines(document, pretty)));
    return output.commit();
}

IniLines IniGenerator::documentLines(const IniDocument& document, bool pretty) {
    IniLines lines;
    for (const auto& [name, section] : document) {
        // Added before every section but the first, so the file never starts with an empty line.
        if (pretty && !lines.empty()) lines.emplace_back();
        lines.push_back(headerLine(name));
        for (const auto& [key, value] : section) lines.push_back(keyLine(key, value, pretty));
    }
    return lines;
}

std::string IniGenerator::headerLine(const std::string& section) { return "[" + section + "]"; }

std::string IniGenerator::keyLine(std::string key, std::string value, bool pretty) {
    replaceAll(key, "=", "\\=");
    trimInPlace(value);
    return key + (pretty ? " = " : "=") + value;
}

std::string IniGenerator::joinLines(const IniLines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        // Comparing addresses finds the first line, so "a","b" joins to "a\r\nb" with no trailing
        // end.
        if (&line != &lines.front()) text += "\r\n";
        text += line;
    }
    return text;
}
