// IniReader: reads one INI file into an IniDocument, optionally keeping the lines as read so
// that the merge writer can rewrite the file around them.
//
// The file is read in byte mode in one piece. A UTF-8 byte-order mark is skipped (and noted
// in hasBom); line feeds end lines, carriage returns and zero bytes are dropped wherever they
// stand, so LF and CR LF files read alike and a lone CR joins the text on both sides.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "IniDocument.h"

// The lines of a file as read: line ends removed, nothing trimmed.
using IniLines = std::vector<std::string>;

class IniReader {
public:
    // Opens the file; a path that is not a regular file counts as one that cannot be opened.
    // retainLines: keep the lines that operator>> reads, for getLines.
    IniReader(const std::string& fileName, bool retainLines);
    IniReader(const IniReader&) = delete;
    IniReader& operator=(const IniReader&) = delete;

    // Parses the whole file into the document (which is not cleared first). False, and the
    // document untouched, when the file could not be opened or read. One call per reader.
    bool operator>>(IniDocument& document);

    // The lines of the file, the mark and line ends removed; closes the file. Sets hasBom.
    // Empty for an empty file; a file that ends with a line end yields a last, empty line.
    std::vector<std::string> readLines();

    // The retained lines: every line but Unrecognised ones and key/value lines before the
    // first header. Null unless retainLines was asked for.
    std::shared_ptr<IniLines> getLines() const { return lines; }

    bool hasByteOrderMark() const { return hasBom; }

private:
    bool readContent(std::string& content);

    bool hasBom = false;  // the file began with EF BB BF
    std::ifstream input;
    std::shared_ptr<IniLines> lines;
    bool readFailed = false;  // the open file could not be read to its end
};
