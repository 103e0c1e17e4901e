/*
 * Checks IniFile::write, which merges a document into the file already on disk through
 * IniMergeWriter instead of generating it anew. The fixture's merge writes the old bytes to
 * settings.ini, runs write and returns the result. readBack turns bytes into the document a reader
 * would make, so an unchanged document can be merged. Comments, blank lines, the byte order mark
 * and untouched lines are kept as they were, and changed values are rewritten inside their line.
 * Keys and sections no longer held are dropped, and every line is rejoined with CRLF.
 */
#include <gtest/gtest.h>

#include <string>

#include "IniFile.h"
#include "IniMergeWriter.h"
#include "ScratchData.h"

namespace {

class IniMergeWriterTest : public ::testing::Test {
protected:
    // Merges the document into a file that holds the old bytes; the file's new bytes.
    std::string merge(const std::string& oldBytes, const IniDocument& document, bool pretty) {
        scratch.write("settings.ini", oldBytes);
        EXPECT_TRUE(IniFile(scratch.path("settings.ini")).write(document, pretty));
        return scratch.read("settings.ini");
    }

    IniDocument readBack(const std::string& bytes) {
        scratch.write("settings.ini", bytes);
        IniDocument document;
        EXPECT_TRUE(IniFile(scratch.path("settings.ini")).read(document));
        return document;
    }

    ScratchData scratch;
};

TEST_F(IniMergeWriterTest, MergingAGeneratedFilesOwnDocumentReproducesIt) {
    IniDocument document;
    document["general"]["starting_tab"] = "1";
    document["general"]["a=b"] = "x\\=y";
    document["empty"];
    document["map"]["map_box token"] = "";
    document["map"]["min_zoom"] = "11";
    for (const bool pretty : {true, false}) {
        const IniFile file(scratch.path("settings.ini"));
        ASSERT_TRUE(file.generate(document, pretty));
        const std::string generated = scratch.read("settings.ini");
        // Merging onto the bytes just generated must change nothing, in both pretty and plain
        // form, so the merge and the generator agree on layout.
        ASSERT_TRUE(file.write(document, pretty));
        EXPECT_EQ(scratch.read("settings.ini"), generated) << "pretty " << pretty;
    }
}

TEST_F(IniMergeWriterTest, UnchangedHandWrittenFileStaysByteForByte) {
    const std::string file =
        "; settings\r\n\r\n  [ General ] ; main\r\n\tStarting_Tab=1 ; one\r\n"
        "Frame_Rate = 60\r\n\r\n; end\r\n";
    // readBack gives each value its trailing remark, as in "1 ; one", so nothing differs and every
    // line is copied with its case, tabs, spacing and remarks.
    EXPECT_EQ(merge(file, readBack(file), true), file);
}

TEST_F(IniMergeWriterTest, RewrittenLineKeepsEverythingBeforeTheValue) {
    struct Case {
        std::string oldLine, value;
        bool pretty;
        std::string expected;
    };
    // The line is kept up to the first unescaped '=' and the whitespace after it, and the new
    // value is trimmed. Pretty output adds one space only where the old line had a value and no
    // space after '=', so "k=" becomes "k=v" in both forms. A remark after the old value is not
    // kept.
    const Case cases[] = {
        {"Center_X=0.5", "0.25", true, "Center_X= 0.25"},
        {"Center_X=0.5", "0.25", false, "Center_X=0.25"},
        {"  Key \t=  5", "6", true, "  Key \t=  6"},
        {"k=", "v", true, "k=v"},
        {"k=", "v", false, "k=v"},
        {"k =   ", "v", false, "k =   v"},
        {"k = 5 ; five", "5", true, "k = 5"},
        {"a\\=b=1", " 2 ", true, "a\\=b= 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniMergeWriter::rewrittenLine(c.oldLine, c.value, c.pretty), c.expected)
            << c.oldLine;
    }
}

TEST_F(IniMergeWriterTest, ChangedValueIsRewrittenInItsLine) {
    IniDocument document;
    document["general"]["center_x"] = "0.25";
    document["general"]["k"] = "5";
    // The reader gives k the value "5 ; five", which differs from "5", so that line is rewritten
    // and loses its remark; the LF line ends of the input become CRLF.
    EXPECT_EQ(merge("[General]\nCenter_X=0.5\nk = 5 ; five\n", document, true),
              "[General]\r\nCenter_X= 0.25\r\nk = 5\r\n");
}

TEST_F(IniMergeWriterTest, KeysAndSectionsNoLongerHeldAreDropped) {
    const std::string old =
        "; head\n[keep]\na = 1\ngone = 2\n; keep comment\n\n"
        "[drop]\n\ndk = 1\n; drop comment\n\n[keep2]\nb = 2";
    IniDocument document;
    document["keep"]["a"] = "1";
    document["keep2"]["b"] = "2";
    // The lines that go are gone, the [drop] header, its key and the blank line before that key.
    // The comment after dk and the blank line that follows it stay in place.
    EXPECT_EQ(merge(old, document, true),
              "; head\r\n[keep]\r\na = 1\r\n; keep comment\r\n\r\n"
              "; drop comment\r\n\r\n[keep2]\r\nb = 2");
}

TEST_F(IniMergeWriterTest, NewKeysFollowTheLastKeptKeyAndNewSectionsGoLast) {
    const std::string old = "[a]\nx = 1\n; tail of a\n\n[b]\ny = 2";
    IniDocument document;
    document["a"]["x"] = "1";
    document["a"]["new"] = "n";
    document["b"]["y"] = "2";
    document["c"]["z"] = "3";
    // The old file has no final line end, so the appended [c] starts with one, plus a blank line
    // in pretty output only. The added key is written in the chosen form, while the kept x = 1
    // keeps its own spacing.
    EXPECT_EQ(merge(old, document, true),
              "[a]\r\nx = 1\r\nnew = n\r\n; tail of a\r\n\r\n[b]\r\ny = 2\r\n\r\n[c]\r\nz = 3");
    EXPECT_EQ(merge(old, document, false),
              "[a]\r\nx = 1\r\nnew=n\r\n; tail of a\r\n\r\n[b]\r\ny = 2\r\n[c]\r\nz=3");
}

TEST_F(IniMergeWriterTest, NewKeysOfASectionWithNoKeptKeyFollowItsHeader) {
    IniDocument document;
    document["a"]["k"] = "v";
    EXPECT_EQ(merge("[a]\n; only comment\nold=1", document, false), "[a]\r\nk=v\r\n; only comment");
}

TEST_F(IniMergeWriterTest, FinalLineEndSurvivesUnlessASectionIsAppended) {
    IniDocument document;
    document["a"]["x"] = "1";
    document["a"]["y"] = "2";
    // A kept final line end stays after the added key y. Once [b] is appended, the old final line
    // end becomes part of the separator and the output ends with z = 3 and no line end.
    EXPECT_EQ(merge("[a]\nx=1\n", document, true), "[a]\r\nx=1\r\ny = 2\r\n");
    document["b"]["z"] = "3";
    EXPECT_EQ(merge("[a]\nx=1\ny=2\n", document, true), "[a]\r\nx=1\r\ny=2\r\n\r\n[b]\r\nz = 3");
}

TEST_F(IniMergeWriterTest, SectionThatOccursTwiceGetsNewKeysInEachPlace) {
    IniDocument document;
    document["a"]["x"] = "1";
    document["a"]["z"] = "1";
    document["a"]["n"] = "2";
    document["b"];
    // The section a appears as both [a] and [A], and the missing key n is added after the kept key
    // of each occurrence.
    EXPECT_EQ(merge("[a]\nx=1\n[b]\n[A]\nz=1", document, false),
              "[a]\r\nx=1\r\nn=2\r\n[b]\r\n[A]\r\nz=1\r\nn=2");
}

TEST_F(IniMergeWriterTest, UnrecognisedLinesAndKeysBeforeTheFirstHeaderDisappear) {
    IniDocument document;
    document["a"]["k"] = "1";
    // '#' lines count as unrecognised both above and inside a section, while a ';' comment above
    // the first header stays.
    EXPECT_EQ(merge("; top\norphan=1\n# note\n[a]\n# inside\nk=1", document, true),
              "; top\r\n[a]\r\nk=1");
}

TEST_F(IniMergeWriterTest, ByteOrderMarkIsKeptNotAdded) {
    IniDocument document;
    document["a"]["k"] = "2";
    EXPECT_EQ(merge("\xEF\xBB\xBF[a]\nk=1\n", document, false), "\xEF\xBB\xBF[a]\r\nk=2\r\n");
    EXPECT_EQ(merge("[a]\nk=1\n", document, false), "[a]\r\nk=2\r\n");
}

TEST_F(IniMergeWriterTest, MissingFileIsGeneratedWhole) {
    IniDocument document;
    document["General"]["Starting_Tab"] = "1";
    document["Nav"]["x"] = "0.5";
    EXPECT_TRUE(IniFile(scratch.path("new.ini")).write(document, true));
    EXPECT_EQ(scratch.read("new.ini"), "[general]\r\nstarting_tab = 1\r\n\r\n[nav]\r\nx = 0.5");
}

TEST_F(IniMergeWriterTest, EmptyDocumentKeepsOnlyCommentsAndBlanks) {
    EXPECT_EQ(merge("; c\n[a]\nk=1\n\n; after", IniDocument(), true), "; c\r\n; after");
}

}  // namespace
