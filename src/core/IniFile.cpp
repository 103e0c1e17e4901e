/*
 * Each call builds its own reader or writer on the stored path, so the calls need no order. An
 * empty path fails every call before any file is touched, though read still empties the document
 * first.
 */
#include "IniFile.h"

#include "IniGenerator.h"
#include "IniMergeWriter.h"
#include "IniReader.h"

IniFile::IniFile(std::string fileName) : fileName(std::move(fileName)) {}

bool IniFile::read(IniDocument& document) const {
    if (document.size() > 0) document.clear();
    if (fileName.empty()) return false;
    IniReader reader(fileName, false);
    return reader >> document;
}

bool IniFile::generate(const IniDocument& document, bool pretty) const {
    if (fileName.empty()) return false;
    IniGenerator generator(fileName, pretty);
    return generator << document;
}

bool IniFile::write(const IniDocument& document, bool pretty) const {
    if (fileName.empty()) return false;
    IniMergeWriter writer(fileName, pretty);
    return writer << document;
}
