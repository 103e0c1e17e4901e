/*
 * Tests the settings object. It loads a file into a document whose section and key names match
 * without case or surrounding blanks. Its typed getters fall back to defaults without creating
 * entries, and its typed setters write fixed text forms. Its save either merges into the old file
 * or rewrites it. Files are written in a scratch folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "IniConfig.h"
#include "ScratchData.h"

namespace {

class IniConfigTest : public ::testing::Test {
protected:
    // Writes the bytes as settings.ini, loads them, and fails the test if loading fails; the
    // config is returned by value.
    IniConfig loaded(const std::string& bytes) {
        scratch.write("settings.ini", bytes);
        IniConfig config;
        EXPECT_TRUE(config.load(scratch.path("settings.ini")));
        return config;
    }

    ScratchData scratch;
};

TEST_F(IniConfigTest, LookupsIgnoreCaseAndSurroundingBlanks) {
    // The second file has no final newline and has blanks around the names.
    for (const std::string file : {"[general]\nstarting_tab = 1\n", "[ General ]\n  Starting_Tab = 1"}) {
        const IniConfig config = loaded(file);
        EXPECT_EQ(config.get("GENERAL", "STARTING_TAB"), "1") << file;
        EXPECT_EQ(config.get(" general\t", "starting_tab "), "1") << file;
        EXPECT_TRUE(config.has("General", "Starting_Tab")) << file;
    }
}

TEST_F(IniConfigTest, ReadingNeverCreatesAnything) {
    IniConfig config;
    config.set("a", "k", "v");
    EXPECT_EQ(config.get("missing", "k"), "");
    EXPECT_EQ(config.get("a", "missing"), "");
    EXPECT_FALSE(config.getBool("missing", "k"));
    EXPECT_EQ(config.getInt("missing", "k"), 0);
    EXPECT_EQ(config.getFloat("missing", "k"), 0.0f);
    EXPECT_EQ(config.getVec4("missing", "k"), glm::vec4(0));
    // A missing colour is opaque white, unlike the zeros the other getters return.
    EXPECT_EQ(config.getColor("missing", "k"), ofColor(255, 255, 255, 255));
    EXPECT_FALSE(config.has("missing", "k"));
    EXPECT_FALSE(config.containsSection("missing"));
    // The single section still holds only the key a/k set above; none of the lookups added an
    // entry.
    ASSERT_EQ(config.getDocument().size(), 1u);
    EXPECT_EQ(config.getDocument().begin()->second.size(), 1u);
}

TEST_F(IniConfigTest, SetReplacesInPlaceAndAppendsNewNamesInOrder) {
    IniConfig config;
    config.set("GENERAL", "STARTING_TAB", "1");
    config.set("GENERAL", "FRAME_RATE", "60");
    config.set("MAP", "MAP_BOX TOKEN", "  spaced  ");
    // Replaces the value of starting_tab where it stands instead of adding a key, while circle_res
    // joins the end.
    config.set("general", "starting_tab", "2");
    config.set("general", "circle_res", "100");

    const IniDocument& document = config.getDocument();
    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document.begin()->first, "general");
    std::string keys;
    for (const auto& [key, value] : document.begin()->second) keys += key + "=" + value + ";";
    EXPECT_EQ(keys, "starting_tab=2;frame_rate=60;circle_res=100;");
    // The second section's key keeps its inner blank and is lowercased; its value keeps its outer
    // blanks.
    EXPECT_EQ((document.begin() + 1)->second.begin()->first, "map_box token");
    EXPECT_EQ(config.get("map", "map_box token"), "  spaced  ");
}

TEST_F(IniConfigTest, SettersWriteTheseTexts) {
    IniConfig config;
    config.setFloat("s", "f1", 0.333f);
    config.setFloat("s", "f2", 45.121662f);
    config.setFloat("s", "f3", 7.577037f);
    config.setFloat("s", "f4", 0.00001f);
    config.setFloat("s", "f5", 60.0f);
    config.setFloat("s", "f6", 1234567.0f);
    config.setInt("s", "i1", 60);
    config.setInt("s", "i2", -3);
    config.setBool("s", "b1", false);
    config.setBool("s", "b2", true);
    config.setVec2("s", "v2", {0.25f, 0.8f});
    config.setVec3("s", "v3", {1.0f, -2.5f, 0.0f});
    config.setVec4("s", "v4", {1.0f, 2.0f, 3.0f, 0.5f});
    config.setColor("s", "c", ofColor(255, 128, 0, 255));
    // Floats use six significant digits, so 45.121662 becomes 45.1217 and 1234567 becomes
    // 1.23457e+06. Vector components and colour channels are joined by ", ".
    const std::pair<const char*, const char*> expected[] = {
        {"f1", "0.333"}, {"f2", "45.1217"}, {"f3", "7.57704"}, {"f4", "1e-05"},
        {"f5", "60"}, {"f6", "1.23457e+06"}, {"i1", "60"}, {"i2", "-3"},
        {"b1", "false"}, {"b2", "true"}, {"v2", "0.25, 0.8"}, {"v3", "1, -2.5, 0"},
        {"v4", "1, 2, 3, 0.5"}, {"c", "255, 128, 0, 255"}};
    for (const auto& [key, text] : expected) EXPECT_EQ(config.get("s", key), text) << key;
}

TEST_F(IniConfigTest, ScalarGettersReadTheseTexts) {
    struct Case {
        std::string text;
        bool asBool;
        int asInt;
        float asFloat;
    };
    // Integers other than 0 and 1 read as true, as the stream reads them.
    const Case cases[] = {
        {"TRUE", true, 0, 0.0f},   {"1", true, 1, 1.0f},     {"0", false, 0, 0.0f},
        {"yes", false, 0, 0.0f},   {"False", false, 0, 0.0f}, {"12.7", true, 12, 12.7f},
        {" 0.5 ", false, 0, 0.5f}, {"0.5abc", false, 0, 0.5f}, {"-3", true, -3, -3.0f},
        {"abc", false, 0, 0.0f},   {"", false, 0, 0.0f},     {"1e-05", true, 1, 1e-5f}};
    IniConfig config;
    // "TRUE" and "False" read without regard to case, while "yes" is false. " 0.5 " reads as int 0
    // and bool false because the reading stops at the '.', while the float reads 0.5.
    for (const Case& c : cases) {
        config.set("s", "k", c.text);
        EXPECT_EQ(config.getBool("s", "k"), c.asBool) << '"' << c.text << '"';
        EXPECT_EQ(config.getInt("s", "k"), c.asInt) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(config.getFloat("s", "k"), c.asFloat) << '"' << c.text << '"';
    }
}

TEST_F(IniConfigTest, VectorsSkipExactlyTwoCharactersBetweenComponents) {
    struct Case {
        std::string text;
        glm::vec4 expected;
    };
    const Case cases[] = {{"1, 2, 3, 4", {1, 2, 3, 4}},
                          {"0.25, 0.8", {0.25f, 0.8f, 0, 0}},
                          {"1,2", {1, 0, 0, 0}},
                          {"1,22,3", {1, 2, 0, 0}},
                          {"1, x, 3, 4", {1, 0, 0, 0}},
                          {"", {0, 0, 0, 0}}};
    // After each number exactly two characters are skipped. "1,22,3" reads 1, skips ",2", reads 2,
    // then skips ",3" and finds the end, giving 1, 2, 0, 0. A component that fails to read ends
    // the vector, and the rest stay 0.
    IniConfig config;
    for (const Case& c : cases) {
        config.set("s", "k", c.text);
        EXPECT_EQ(config.getVec4("s", "k"), c.expected) << c.text;
        // The shorter getters return the leading components of the same reading.
        EXPECT_EQ(config.getVec3("s", "k"), glm::vec3(c.expected)) << c.text;
        EXPECT_EQ(config.getVec2("s", "k"), glm::vec2(c.expected)) << c.text;
    }
    EXPECT_EQ(config.getVec2("s", "missing"), glm::vec2(0, 0));
}

TEST_F(IniConfigTest, VectorsAndColoursReadBackWhatTheSettersWrote) {
    IniConfig config;
    config.setVec3("s", "v", {0.333f, 45.1217f, -7.5f});
    // 45.1217 is written with six significant digits, so it reads back as the same float.
    EXPECT_EQ(config.getVec3("s", "v"), glm::vec3(0.333f, 45.1217f, -7.5f));
    config.setColor("s", "c", ofColor(1, 2, 3, 4));
    EXPECT_EQ(config.getColor("s", "c"), ofColor(1, 2, 3, 4));
}

TEST_F(IniConfigTest, ColoursReadWithOrWithoutBlanksAndWrapModulo256) {
    struct Case {
        std::string text;
        ofColor expected;
    };
    const Case cases[] = {{"255, 128, 0, 255", {255, 128, 0, 255}},
                          {"255,128,0,255", {255, 128, 0, 255}},
                          {"256, 257, -1, 300", {0, 1, 255, 44}},
                          {"10, 20, 30", {10, 20, 30, 255}},
                          {"10, red", {10, 255, 255, 255}},
                          {"", {255, 255, 255, 255}}};
    // Unlike vectors, commas work with or without blanks. Each channel wraps modulo 256: 257
    // becomes 1, -1 becomes 255 and 300 becomes 44. Channels that are missing or fail to read are
    // 255.
    IniConfig config;
    for (const Case& c : cases) {
        config.set("s", "k", c.text);
        EXPECT_EQ(config.getColor("s", "k"), c.expected) << c.text;
    }
}

TEST_F(IniConfigTest, LoadOfAMissingFileEmptiesTheDocument) {
    IniConfig config = loaded("[a]\nk=v");
    // A failed load also empties what an earlier load put in.
    EXPECT_FALSE(config.load(scratch.path("missing.ini")));
    EXPECT_FALSE(config.containsSection("a"));
    // An empty path fails as well and leaves no sections.
    EXPECT_FALSE(config.load(""));
    EXPECT_EQ(config.getDocument().size(), 0u);
}

TEST_F(IniConfigTest, SaveMergesOrRegenerates) {
    IniConfig config = loaded("; keep me\n[a]\nk = 1\n");
    config.set("a", "k", "2");
    // With true, false the old file is merged: its comment and spacing stay, only the value
    // changes, and lines end in CRLF.
    ASSERT_TRUE(config.save(scratch.path("settings.ini"), true, false));
    EXPECT_EQ(scratch.read("settings.ini"), "; keep me\r\n[a]\r\nk = 2\r\n");
    // With false, true the file is regenerated from the document, with no comment, no blanks
    // around '=' and no final line break.
    ASSERT_TRUE(config.save(scratch.path("settings.ini"), false, true));
    EXPECT_EQ(scratch.read("settings.ini"), "[a]\r\nk=2");
    // Saving leaves the values in memory as they were.
    EXPECT_EQ(config.get("a", "k"), "2");
}

}  // namespace
