/*
 * Tests the INI text layer. classifyIniLine sorts one line into a kind and pulls out its name and
 * value. Small helpers trim, lowercase and replace text in place. IniDocument and IniSection keep
 * names in first-insertion order and look them up by normalised name. Indexing with [] adds an
 * entry, while get, has and find only read.
 */
#include <gtest/gtest.h>

#include <string>

#include "IniDocument.h"

namespace {

struct LineCase {
    std::string line;
    IniLineKind kind;
    std::string name;
    std::string value;
};

class IniLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(IniLineTest, ClassifiesLine) {
    const LineCase& c = GetParam();
    // Both outputs start non-empty, so the test sees that every line that is not a key/value
    // clears them.
    std::string name = "stale", value = "stale";
    EXPECT_EQ(classifyIniLine(c.line, name, value), c.kind) << c.line;
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
}

// A section name runs from '[' to the last ']' and is trimmed, and text after it is ignored;
// "[a;b]" is unrecognised, and a line with no ']' may still be a key/value. A key ends at the
// first '=' not preceded by a backslash. The escape is undone in the key but left in the value,
// and "key = value ; note" keeps its remark in the value.
INSTANTIATE_TEST_SUITE_P(
    Lines, IniLineTest,
    ::testing::Values(
        LineCase{"", IniLineKind::Empty, "", ""},
        LineCase{" \t\f\v ", IniLineKind::Empty, "", ""},
        LineCase{"; k = v ]", IniLineKind::Comment, "", ""},
        LineCase{"   ;[section]", IniLineKind::Comment, "", ""},
        LineCase{"[ Map ]", IniLineKind::Section, "Map", ""},
        LineCase{"[a]b]", IniLineKind::Section, "a]b", ""},
        LineCase{"[x] trailing", IniLineKind::Section, "x", ""},
        LineCase{"[Nav] ; remark", IniLineKind::Section, "Nav", ""},
        LineCase{"[]", IniLineKind::Section, "", ""},
        LineCase{"[a;b]", IniLineKind::Unrecognised, "", ""},
        LineCase{"[k=v", IniLineKind::KeyValue, "[k", "v"},
        LineCase{"[k=v;remark]", IniLineKind::KeyValue, "[k", "v"},
        LineCase{"# note", IniLineKind::Unrecognised, "", ""},
        LineCase{"#x = 1", IniLineKind::KeyValue, "#x", "1"},
        LineCase{"just text", IniLineKind::Unrecognised, "", ""},
        LineCase{"key = value ; note", IniLineKind::KeyValue, "key", "value ; note"},
        LineCase{"a\\=b = c", IniLineKind::KeyValue, "a=b", "c"},
        LineCase{"k = a\\=b", IniLineKind::KeyValue, "k", "a\\=b"},
        LineCase{"only\\=escaped", IniLineKind::Unrecognised, "", ""},
        LineCase{"k = a = b", IniLineKind::KeyValue, "k", "a = b"},
        LineCase{"=v", IniLineKind::KeyValue, "", "v"},
        LineCase{"k =", IniLineKind::KeyValue, "k", ""},
        LineCase{" \tMixed Key \t=\t Value  ", IniLineKind::KeyValue, "Mixed Key", "Value"}));

// Only space, tab, newline, carriage return, form feed and vertical tab are trimmed, and only from
// the ends; any other byte, such as 0xA0, is kept.
TEST(IniTextTest, TrimRemovesTheSixBlanksFromBothEndsOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {" \t\n\r\f\vx y\v\f\r\n\t ", "x y"}, {" \t \r\n", ""}, {"", ""}, {"a", "a"},
        {"\xA0x\xA0", "\xA0x\xA0"}};
    for (const auto& [input, expected] : cases) {
        std::string text = input;
        trimInPlace(text);
        EXPECT_EQ(text, expected);
    }
}

TEST(IniTextTest, LowerChangesOnlyAsciiCapitals) {
    // Only A to Z change; the two-byte letter and the symbols stay as they are.
    std::string text = "MAP_BOX Token \xC3\x89@[Z]";
    toLowerInPlace(text);
    EXPECT_EQ(text, "map_box token \xC3\x89@[z]");
}

TEST(IniTextTest, ReplaceAllResumesBehindTheReplacement) {
    struct Case {
        std::string text, search, replacement, expected;
    };
    // After each replacement the search resumes behind it, so "aaa" with a replaced by aa gives
    // six a's instead of looping; an empty search changes nothing.
    const Case cases[] = {{"a=b=c", "=", "\\=", "a\\=b\\=c"},
                          {"aaa", "a", "aa", "aaaaaa"},
                          {"x\\=y\\=", "\\=", "  ", "x  y  "},
                          {"abc", "", "x", "abc"},
                          {"abc", "d", "x", "abc"}};
    for (const Case& c : cases) {
        std::string text = c.text;
        replaceAll(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(IniDocumentTest, NamesAreNormalisedAndKeepTheirFirstPlace) {
    IniDocument document;
    // Names are trimmed and lowercased, so " GENERAL " and "General" are one section. The later
    // "STARTING_TAB " replaces the value of "Starting_Tab" in its first place.
    document[" GENERAL "]["Starting_Tab"] = "1";
    document["nav"]["x"] = "2";
    document["General"]["STARTING_TAB "] = "3";
    document["general"]["MAP_BOX TOKEN"] = "t";

    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document.begin()->first, "general");
    const IniSection& general = document.begin()->second;
    ASSERT_EQ(general.size(), 2u);
    EXPECT_EQ(general.begin()->first, "starting_tab");
    EXPECT_EQ(general.begin()->second, "3");
    EXPECT_EQ((general.begin() + 1)->first, "map_box token");
    EXPECT_TRUE(document.has("  NAV"));
}

TEST(IniDocumentTest, LookupsAddNothing) {
    IniDocument document;
    document["a"]["k"] = "v";
    EXPECT_EQ(document.get("A").get("K"), "v");
    EXPECT_EQ(document.get("missing").size(), 0u);
    EXPECT_EQ(document.get("a").get("missing"), "");
    EXPECT_FALSE(document.has("missing"));
    // find gives nullptr for a missing name instead of adding one.
    EXPECT_EQ(document.find("missing"), nullptr);
    EXPECT_EQ(document.size(), 1u);
    EXPECT_EQ(document.begin()->second.size(), 1u);
}

TEST(IniDocumentTest, NonAsciiBytesMakeDifferentNames) {
    IniSection section;
    section["\xC3\x89t\xC3\xA9"] = "upper";  // "Été"
    section["\xC3\xA9t\xC3\xA9"] = "lower";  // "été"
    section["caf\xE9"] = "latin-1";
    EXPECT_EQ(section.size(), 3u);
    // Only ASCII letters are folded, so the T matches t while the differing two-byte letters stay
    // apart.
    EXPECT_EQ(section.get("\xC3\x89T\xC3\xA9"), "upper");
}

TEST(IniDocumentTest, ClearEmptiesEntriesAndIndex) {
    IniDocument document;
    document["a"]["k"] = "v";
    // Indexing alone adds the empty section b.
    document["b"];
    document.clear();
    EXPECT_EQ(document.size(), 0u);
    EXPECT_FALSE(document.has("a"));
    // After clear, b is added anew and comes first, showing that both the order and the index were
    // reset.
    document["b"];
    EXPECT_EQ(document.begin()->first, "b");
}

TEST(IniDocumentTest, CopiedSectionKeepsOrderAndLookups) {
    IniSection original;
    original["z"] = "1";
    original["a"] = "2";
    // The copy has its own entries: adding m to it leaves the original at two, and the copy still
    // finds names without regard to case.
    IniSection copy = original;
    copy["m"] = "3";
    EXPECT_EQ(copy.get("Z"), "1");
    EXPECT_EQ((copy.begin() + 1)->first, "a");
    EXPECT_EQ((copy.begin() + 2)->first, "m");
    EXPECT_EQ(original.size(), 2u);
}

}  // namespace
