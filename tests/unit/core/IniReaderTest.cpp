/*
 * Checks IniReader, which splits a file into lines, notes a leading byte order mark and parses the
 * lines into an IniDocument. A reader built with true keeps the lines it recognised. readLines and
 * readDocument write the bytes to file.ini and read them through such a reader. The last two tests
 * set IniFile::read, which empties the document even when the file cannot be opened, against the
 * reader's >>, which leaves it untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "IniFile.h"
#include "IniReader.h"
#include "ScratchData.h"

namespace {

using Lines = std::vector<std::string>;

class IniReaderTest : public ::testing::Test {
protected:
    // Reads the bytes as a file through a reader that keeps its lines.
    Lines readLines(const std::string& bytes, bool* hasBom = nullptr) {
        scratch.write("file.ini", bytes);
        IniReader reader(scratch.path("file.ini"), true);
        Lines lines = reader.readLines();
        if (hasBom) *hasBom = reader.hasByteOrderMark();
        return lines;
    }

    IniDocument readDocument(const std::string& bytes, Lines* retained = nullptr) {
        scratch.write("file.ini", bytes);
        IniDocument document;
        IniReader reader(scratch.path("file.ini"), true);
        EXPECT_TRUE(reader >> document);
        if (retained) *retained = *reader.getLines();
        return document;
    }

    ScratchData scratch;
};

TEST_F(IniReaderTest, LineEndsAndZeroBytesReadAlike) {
    const Lines expected = {"[a]", "k = v", ""};
    const std::string files[] = {
        "[a]\nk = v\n", "[a]\r\nk = v\r\n", std::string("[a]\n\0k = v\n\0", 12),
        std::string("[a]\r\n\0\0k = v\0\r\n", 15)};
    for (const std::string& bytes : files) EXPECT_EQ(readLines(bytes), expected);
}

TEST_F(IniReaderTest, LoneCarriageReturnJoinsTheText) {
    // A carriage return that is not followed by a line feed is removed rather than ending a line.
    EXPECT_EQ(readLines("ab\rcd\nef"), (Lines{"abcd", "ef"}));
}

TEST_F(IniReaderTest, ByteOrderMark) {
    struct Case {
        std::string bytes;
        bool hasBom;
        Lines lines;
    };
    // Only the full three-byte mark at the very start counts; two of its bytes, or a mark after
    // text, stay in the line. A file of just the mark gives one empty line, and an empty file
    // gives none.
    const Case cases[] = {
        {"\xEF\xBB\xBF", true, {""}},
        {"\xEF\xBB\xBF[a]\r\nk=1", true, {"[a]", "k=1"}},
        {"\xEF\xBB", false, {"\xEF\xBB"}},
        {"[a]\xEF\xBB\xBF", false, {"[a]\xEF\xBB\xBF"}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // Because hasBom starts at the wrong answer, the check passes only through what
        // hasByteOrderMark returns.
        bool hasBom = !c.hasBom;
        EXPECT_EQ(readLines(c.bytes, &hasBom), c.lines);
        EXPECT_EQ(hasBom, c.hasBom);
    }
}

TEST_F(IniReaderTest, MarkAloneGivesAnEmptyDocument) {
    Lines retained;
    EXPECT_EQ(readDocument("\xEF\xBB\xBF", &retained).size(), 0u);
    EXPECT_EQ(retained, Lines{""});
}

TEST_F(IniReaderTest, RepeatedSectionsContinueAndRepeatedKeysKeepTheirFirstPlace) {
    const IniDocument document = readDocument(
        "[General]\nA = 1\nB = 2\n[nav]\nx = 0\n[ GENERAL ]\na = 3\nc = 4\n");
    // "[ GENERAL ]" is trimmed and folded to general, so its keys join the first section. a = 3
    // replaces A's value but keeps the first position, which leaves a, b, c.
    ASSERT_EQ(document.size(), 2u);
    const IniSection& general = document.begin()->second;
    EXPECT_EQ(document.begin()->first, "general");
    ASSERT_EQ(general.size(), 3u);
    EXPECT_EQ(general.begin()->first, "a");
    EXPECT_EQ(general.begin()->second, "3");
    EXPECT_EQ((general.begin() + 2)->first, "c");
}

TEST_F(IniReaderTest, RetainedLinesLeaveOutUnrecognisedLinesAndKeysBeforeTheFirstHeader) {
    Lines retained;
    const IniDocument document = readDocument(
        "; top\n\norphan = 1\n# note\n  [s]  \n  k = v ; remark\n# gone\n\n", &retained);
    // The orphan key before [s] and both '#' lines are gone, while the comment, the blank lines
    // and the final empty line stay; the value keeps its "; remark" as text.
    EXPECT_EQ(retained, (Lines{"; top", "", "  [s]  ", "  k = v ; remark", "", ""}));
    ASSERT_EQ(document.size(), 1u);
    EXPECT_EQ(document.get("s").size(), 1u);
    EXPECT_EQ(document.get("s").get("k"), "v ; remark");
}

TEST_F(IniReaderTest, EmptyKeyAndValueAndEmptySectionName) {
    const IniDocument document = readDocument("[]\n=v\nk =\n");
    ASSERT_TRUE(document.has(""));
    EXPECT_EQ(document.get("").get(""), "v");
    EXPECT_TRUE(document.get("").has("k"));
    EXPECT_EQ(document.get("").get("k"), "");
}

TEST_F(IniReaderTest, ReaderWithoutRetainedLinesHasNone) {
    scratch.write("file.ini", "[a]\n");
    IniReader reader(scratch.path("file.ini"), false);
    IniDocument document;
    EXPECT_TRUE(reader >> document);
    EXPECT_EQ(reader.getLines(), nullptr);
}

TEST_F(IniReaderTest, ReadReplacesTheDocumentAndFailsOnWhatCannotBeOpened) {
    // A directory named folder.ini cannot be read as a file, so it fails like the missing file and
    // the empty path.
    std::filesystem::create_directory(scratch.path("folder.ini"));
    struct Case {
        std::string path;
        bool result;
    };
    scratch.write("empty.ini", "");
    scratch.write("one.ini", "[b]\nk=1");
    const Case cases[] = {{scratch.path("missing.ini"), false},
                          {"", false},
                          {scratch.path("folder.ini"), false},
                          {scratch.path("empty.ini"), true},
                          {scratch.path("one.ini"), true}};
    for (const Case& c : cases) {
        IniDocument document;
        document["old"]["k"] = "v";
        EXPECT_EQ(IniFile(c.path).read(document), c.result) << c.path;
        EXPECT_FALSE(document.has("old")) << c.path;
    }
}

TEST_F(IniReaderTest, ReaderOnUnopenedFileLeavesTheDocumentAlone) {
    IniDocument document;
    document["old"];
    IniReader reader(scratch.path("missing.ini"), true);
    EXPECT_FALSE(reader >> document);
    EXPECT_TRUE(document.has("old"));
}

}  // namespace
