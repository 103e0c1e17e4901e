// IniMergeWriter: writes a document into the INI file already at a path, keeping what the user
// wrote there. Comments, blank lines, the order of the lines and the exact text of every line
// whose value did not change survive; a changed value is replaced in its line (indentation,
// the key's spelling and the blanks around "=" kept); keys and sections the document no longer
// holds disappear; new keys land after the last kept key of their section, new sections at the
// end. A byte-order mark stays when the file had one. Lines that are neither comments, blanks,
// headers nor key lines, and key lines before the first header, are dropped.
//
// With no file at the path the document is written whole (IniGenerator). The old file is
// replaced only once the new content is complete (see AtomicFileWriter).
#pragma once

#include <string>

#include "IniDocument.h"
#include "IniReader.h"

class IniMergeWriter {
public:
    // pretty: " = " in new key lines, one space after "=" in rewritten lines that had none,
    // and an empty line before an appended section.
    explicit IniMergeWriter(std::string fileName, bool pretty = false);

    // False when the existing file cannot be read or the new one cannot be written; the file
    // is then as it was.
    bool operator<<(const IniDocument& document);

    // The merged lines: the old file's retained lines (as IniReader keeps them), the new
    // document, and the old document read from the same file.
    IniLines mergeWithExisting(const IniLines& oldLines, const IniDocument& newDocument,
                               const IniDocument& oldDocument) const;

    // The old key line with its value replaced, everything before the value kept.
    static std::string rewrittenLine(const std::string& oldLine, const std::string& value,
                                     bool pretty);

private:
    bool writeLines(const IniLines& lines, bool withByteOrderMark) const;

    std::string fileName;
    bool pretty = false;
};
