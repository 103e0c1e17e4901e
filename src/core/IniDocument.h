// The in-memory model of an INI file and the classification of its lines.
//
// IniSection maps key names to value texts, IniDocument maps section names to sections; both
// keep the order in which names first appeared and hold names normalised (trimmed, A to Z
// lowered). Bytes 0x80 to 0xFF are left alone, so names that differ only there, or in the case
// of non-ASCII letters, stay different names.
#pragma once

#include <string>

#include "OrderedMap.h"

using IniSection = OrderedMap<std::string>;
using IniDocument = OrderedMap<IniSection>;

enum class IniLineKind {
    Empty = 0,         // nothing but blanks
    Comment = 1,       // begins with ";" after trimming
    Section = 2,       // "[" name "]"
    KeyValue = 3,      // key "=" value
    Unrecognised = 4,  // anything else ("# note" among them)
};

// Classifies one line. For Section, name is the header's name (trimmed, case kept); for
// KeyValue, name is the key (trimmed, "\=" unescaped) and value the trimmed text after the
// first unescaped "=" (escapes and any "; remark" kept). Both are empty for the other kinds.
IniLineKind classifyIniLine(std::string line, std::string& name, std::string& value);

// Removes space, tab, line feed, carriage return, form feed and vertical tab from both ends.
void trimInPlace(std::string& text);
// Lowers the letters A to Z only; every other byte stays.
void toLowerInPlace(std::string& text);
// Replaces every occurrence from left to right, resuming behind each inserted text; an empty
// search text changes nothing.
void replaceAll(std::string& text, const std::string& search, const std::string& replacement);
