/*
 * Merges a document into an existing INI file by replaying the file's retained lines through
 * MergeWalk. operator<< reads the old file once, keeping both its lines and its parsed document.
 * The walk checks each header and key line against the new document, and the old document tells it
 * which keys and sections are new. The merged lines go through AtomicFileWriter, with the
 * byte-order mark restored when the file had one.
 */
#include "IniMergeWriter.h"

#include <sys/stat.h>

#include "AtomicFileWriter.h"
#include "IniGenerator.h"

namespace {

bool isIniBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// One pass over the old file's lines, deciding line by line what the new file keeps.
class MergeWalk {
public:
    MergeWalk(const IniDocument& newDocument, const IniDocument& oldDocument, bool pretty)
        : newDocument(newDocument), oldDocument(oldDocument), pretty(pretty) {}

    void take(const std::string& line) {
        std::string name, value;
        const IniLineKind kind = classifyIniLine(line, name, value);
        if (kind == IniLineKind::Section) {
            takeHeader(line, name);
        } else if (kind == IniLineKind::KeyValue) {
            takeKeyLine(line, name, value);
        } else {
            takeOther(line, kind);
        }
    }

    // The last section is closed here because no further header will close it. New sections are
    // appended only after that, so they follow every old line.
    IniLines finish() {
        closeSection();
        appendNewSections();
        return std::move(output);
    }

private:
    void takeHeader(const std::string& line, const std::string& name) {
        // This must run before section changes, since closeSection looks up the section it closes
        // by that name. Only a kept section can receive new keys.
        if (retained) closeSection();
        retained = false;
        section = name;
        if (newDocument.has(section)) {
            retained = true;
            dropped = false;
            dropEmpty = false;
            output.push_back(line);
            insertAt = output.size();
        } else {
            dropped = true;
            dropEmpty = true;
        }
    }

    void takeKeyLine(const std::string& line, const std::string& key, const std::string& value) {
        // A key the new document no longer holds is left out and leaves insertAt where it was. New
        // keys therefore land after the last kept key, not after a removed one.
        if (dropped) return;
        const IniSection* wanted = newDocument.find(section);
        const std::string* newValue = wanted ? wanted->find(key) : nullptr;
        if (!newValue) return;
        output.push_back(value == *newValue ? line
                                            : IniMergeWriter::rewrittenLine(line, *newValue, pretty));
        insertAt = output.size();
    }

    void takeOther(const std::string& line, IniLineKind kind) {
        // Only an exactly empty line counts, and the flag survives comments. In a dropped section
        // whose header is followed by "; note" and "", the comment stays and the empty line goes.
        if (dropEmpty && line.empty()) {
            dropEmpty = false;
            return;
        }
        if (kind != IniLineKind::Unrecognised) output.push_back(line);
    }

    // New keys of the current section go right after its last kept key line (or its header).
    void closeSection() {
        // Keys are new when the old document lacks them. Old "[a]","x=1","; note","y=2" with new a
        // = {x: 1, z: 3}: y is dropped, insertAt is 2, and "z=3" lands between "x=1" and "; note".
        const IniSection* wanted = newDocument.find(section);
        const IniSection* existing = oldDocument.find(section);
        if (!wanted || !existing) return;
        IniLines added;
        for (const auto& [key, value] : *wanted) {
            if (!existing->has(key)) added.push_back(IniGenerator::keyLine(key, value, pretty));
        }
        output.insert(output.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(),
                      added.end());
    }

    void appendNewSections() {
        for (const auto& [name, keys] : newDocument) {
            if (oldDocument.has(name)) continue;
            if (pretty && !output.empty() && !output.back().empty()) output.emplace_back();
            output.push_back(IniGenerator::headerLine(name));
            for (const auto& [key, value] : keys) {
                output.push_back(IniGenerator::keyLine(key, value, pretty));
            }
        }
    }

    const IniDocument& newDocument;
    const IniDocument& oldDocument;
    const bool pretty;
    IniLines output;
    std::string section;     // name of the section the walk is in, as its header gave it
    bool retained = false;   // the current section is kept
    bool dropped = false;    // the current section is left out
    bool dropEmpty = false;  // the next empty line is left out (the one after a dropped header)
    std::size_t insertAt = 0;
};

// Any stat success, a directory included, leads to the merge, where the reader then fails. Only a
// failed stat writes the document whole.
bool fileStatusKnown(const std::string& fileName) {
    struct stat status {};
    return stat(fileName.c_str(), &status) == 0;
}

}  // namespace

IniMergeWriter::IniMergeWriter(std::string fileName, bool pretty)
    : fileName(std::move(fileName)), pretty(pretty) {}

bool IniMergeWriter::operator<<(const IniDocument& document) {
    if (!fileStatusKnown(fileName)) return IniGenerator(fileName, pretty) << document;

    IniDocument oldDocument;
    std::shared_ptr<IniLines> oldLines;
    bool hasBom = false;
    {
        // With retainLines set, getLines is non-null below. The shared pointer keeps the lines
        // alive past the reader, whose scope ends before the file is written.
        IniReader reader(fileName, true);
        if (!(reader >> oldDocument)) return false;
        oldLines = reader.getLines();
        hasBom = reader.hasByteOrderMark();
    }
    return writeLines(mergeWithExisting(*oldLines, document, oldDocument), hasBom);
}

IniLines IniMergeWriter::mergeWithExisting(const IniLines& oldLines,
                                           const IniDocument& newDocument,
                                           const IniDocument& oldDocument) const {
    MergeWalk walk(newDocument, oldDocument, pretty);
    for (const std::string& line : oldLines) walk.take(line);
    return walk.finish();
}

std::string IniMergeWriter::rewrittenLine(const std::string& oldLine, const std::string& value,
                                          bool pretty) {
    std::string masked = oldLine;
    replaceAll(masked, "\\=", "  ");
    const std::size_t separator = masked.find('=');
    if (separator == std::string::npos) return oldLine;
    std::size_t valueStart = separator + 1;
    while (valueStart < oldLine.size() && isIniBlank(oldLine[valueStart])) ++valueStart;
    std::string line = oldLine.substr(0, valueStart);
    // The space is added only when "=" was followed directly by text. In pretty mode, "x=5" with 7
    // becomes "x= 7", "x = 5" becomes "x = 7" and "x=" becomes "x=7". A "; remark" after the old
    // value is replaced too.
    if (pretty && valueStart == separator + 1 && valueStart < oldLine.size()) line += ' ';
    std::string trimmed = value;
    trimInPlace(trimmed);
    return line + trimmed;
}

bool IniMergeWriter::writeLines(const IniLines& lines, bool withByteOrderMark) const {
    AtomicFileWriter output(fileName);
    if (!output.isOpen()) return false;
    // Lines are always joined by CR LF, so a file with LF line ends comes back with CR LF.
    if (withByteOrderMark) output.write("\xEF\xBB\xBF");
    output.write(IniGenerator::joinLines(lines));
    return output.commit();
}
