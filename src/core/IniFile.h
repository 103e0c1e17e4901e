// IniFile: the entry points for reading and writing one INI file by path.
#pragma once

#include <string>

#include "IniDocument.h"

class IniFile {
public:
    explicit IniFile(std::string fileName);

    // Empties the document, then fills it from the file. False (document empty) when the name
    // is empty or the file cannot be opened; true otherwise, also for an empty file.
    bool read(IniDocument& document) const;
    // Writes the whole file from the document (IniGenerator).
    bool generate(const IniDocument& document, bool pretty) const;
    // Merges the document into the existing file, or writes it whole when there is none
    // (IniMergeWriter). Both writers return false, leaving the file as it was, on any failure.
    bool write(const IniDocument& document, bool pretty) const;

private:
    std::string fileName;  // the path as the caller gave it
};
