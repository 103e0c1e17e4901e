/*
 * Checks that IniFile::generate writes a whole IniDocument into a file, replacing what it held.
 * The fixture's generate writes out.ini in a ScratchData folder and returns its bytes. Both forms
 * lower-case the names, end lines with CRLF and leave no line end after the last line. Pretty
 * output also adds spaces around '=' and a blank line between sections. The last two tests read
 * the file back through IniFile::read to show which names survive the round trip.
 */
#include <gtest/gtest.h>

#include <string>

#include "IniFile.h"
#include "IniReader.h"
#include "ScratchData.h"

namespace {

class IniGeneratorTest : public ::testing::Test {
protected:
    // The result of generate is checked with EXPECT_TRUE, so a failed write is reported while the
    // caller still compares whatever bytes out.ini holds.
    std::string generate(const IniDocument& document, bool pretty) {
        EXPECT_TRUE(IniFile(scratch.path("out.ini")).generate(document, pretty));
        return scratch.read("out.ini");
    }

    static IniDocument twoSections() {
        IniDocument document;
        document["GENERAL"]["STARTING_TAB"] = "1";
        document["GENERAL"]["FRAME_RATE"] = "60";
        document["NAV"]["CENTER_X"] = "0.5";
        return document;
    }

    ScratchData scratch;
};

TEST_F(IniGeneratorTest, PrettyFile) {
    EXPECT_EQ(generate(twoSections(), true),
              "[general]\r\nstarting_tab = 1\r\nframe_rate = 60\r\n\r\n[nav]\r\ncenter_x = 0.5");
}

TEST_F(IniGeneratorTest, PlainFile) {
    EXPECT_EQ(generate(twoSections(), false),
              "[general]\r\nstarting_tab=1\r\nframe_rate=60\r\n[nav]\r\ncenter_x=0.5");
}

TEST_F(IniGeneratorTest, EmptyDocumentGivesAnEmptyFile) {
    // The old bytes show that generate truncates: an empty document leaves zero bytes, not the
    // previous content.
    scratch.write("out.ini", "old content");
    EXPECT_EQ(generate(IniDocument(), true), "");
}

TEST_F(IniGeneratorTest, SectionsWithoutKeysAreTheirHeaderAlone) {
    IniDocument document;
    document["a"];
    document["b"];
    document["c"]["k"] = "v";
    EXPECT_EQ(generate(document, true), "[a]\r\n\r\n[b]\r\n\r\n[c]\r\nk = v");
    EXPECT_EQ(generate(document, false), "[a]\r\n[b]\r\n[c]\r\nk=v");
}

TEST_F(IniGeneratorTest, KeysAreEscapedAndValuesTrimmed) {
    IniDocument document;
    document["s"]["a=b"] = "  spaced value \t";
    document["s"]["k"] = "x\\=y ; kept";
    // The '=' in the key is written as \=, the value loses its spaces and tab at both ends, and a
    // value's own \= and ';' pass through unchanged.
    EXPECT_EQ(generate(document, false), "[s]\r\na\\=b=spaced value\r\nk=x\\=y ; kept");
}

// Names the reader cannot give back are written as they are; reading shows what they become.
TEST_F(IniGeneratorTest, NamesThatDoNotReadBackAsThemselves) {
    IniDocument document;
    document["a;b"]["x"] = "1";
    document["s"][";remark"] = "2";
    document["s"]["[t]"] = "3";
    EXPECT_EQ(generate(document, false), "[a;b]\r\nx=1\r\n[s]\r\n;remark=2\r\n[t]=3");

    IniDocument back;
    ASSERT_TRUE(IniFile(scratch.path("out.ini")).read(back));
    // "[a;b]" is cut to "[a" and unrecognised, which orphans x; ";remark=2" is a comment;
    // "[t]=3" opens the section t.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.begin()->first, "s");
    EXPECT_EQ(back.get("s").size(), 0u);
    EXPECT_EQ((back.begin() + 1)->first, "t");
}

TEST_F(IniGeneratorTest, GeneratedFileReadsBackAsTheDocument) {
    IniDocument document = twoSections();
    document["map"]["map_box token"] = "";
    document["map"]["a=b"] = "c\\=d";
    generate(document, true);
    IniDocument back;
    ASSERT_TRUE(IniFile(scratch.path("out.ini")).read(back));
    // This passes only if the upper-case names given by twoSections compare equal to the
    // lower-case names read back, and the empty value and the escaped '=' return intact.
    EXPECT_EQ(back, document);
}

}  // namespace
