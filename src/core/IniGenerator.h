// IniGenerator: writes a whole INI file from a document, sections and keys in the document's
// order, lines separated by CR LF with none after the last, no byte-order mark.
//
//   [general]            pretty: "key = value" and an empty line between sections
//   starting_tab = 1     plain:  "key=value", sections back to back
//
// Keys have every "=" escaped as "\="; values are trimmed and written as they are. The old file
// is replaced only once the new one is complete (see AtomicFileWriter).
#pragma once

#include <string>

#include "AtomicFileWriter.h"
#include "IniDocument.h"
#include "IniReader.h"

class IniGenerator {
public:
    // Prepares the output; the file at the path changes only when operator<< succeeds.
    explicit IniGenerator(const std::string& fileName, bool pretty = false);

    // Writes the whole document. False when the file could not be written; it is then as it
    // was. An empty document gives an empty file.
    bool operator<<(const IniDocument& document);

    // The lines of the file for a document.
    static IniLines documentLines(const IniDocument& document, bool pretty);
    static std::string headerLine(const std::string& section);
    static std::string keyLine(std::string key, std::string value, bool pretty);
    // The lines joined by CR LF, without a line end after the last.
    static std::string joinLines(const IniLines& lines);

private:
    AtomicFileWriter output;
    bool pretty = false;
};
