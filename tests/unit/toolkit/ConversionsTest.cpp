// Number and truth-value texts: what every read-out and the settings reader rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>

#include "ofUtils.h"

namespace {

// A text as a test name shows it: quoted, control characters as \xNN.
std::string quoted(const char* text) {
    // Printable ASCII (32 to 126) is copied as it is, and every other byte becomes \xNN in
    // upper-case hex. So "\t42\r\n" shows as '\x0942\x0D\x0A'.
    std::string out = "'";
    for (const char* c = text; *c != '\0'; ++c) {
        char hex[8];
        // The cast to unsigned char keeps bytes above 127 from being sign-extended into a wrong
        // hex value.
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(*c));
        out += (*c >= 32 && *c < 127) ? std::string(1, *c) : std::string(hex);
    }
    return out + "'";
}

// Pairs a float with the exact text ofToString must give for it.
struct FloatText {
    float value;
    const char* text;
};
// Lets gtest print the expected text, quoted, for a failing parameter instead of the raw struct
// bytes.
void PrintTo(const FloatText& c, std::ostream* out) { *out << quoted(c.text); }

class FloatToStringTest : public ::testing::TestWithParam<FloatText> {};

// General notation, six significant digits, no trailing zeros; exponent form below 0.0001
// and from a million up.
TEST_P(FloatToStringTest, GeneralNotationSixDigits) { EXPECT_EQ(ofToString(GetParam().value), GetParam().text); }

// The cases sit on each side of the notation switches. 0.0001 stays fixed while 1e-05 takes
// exponent form, and 999999 stays fixed while 1e6 becomes 1e+06. 60 shows that both the trailing
// zeros and the point drop.
INSTANTIATE_TEST_SUITE_P(Cases, FloatToStringTest,
                         ::testing::Values(FloatText{45.0184f, "45.0184"}, FloatText{60.0f, "60"},
                                           FloatText{1e-05f, "1e-05"}, FloatText{1234567.0f, "1.23457e+06"},
                                           FloatText{0.333f, "0.333"}, FloatText{7.57704f, "7.57704"},
                                           FloatText{-0.5f, "-0.5"}, FloatText{0.0001f, "0.0001"},
                                           FloatText{999999.0f, "999999"}, FloatText{1e6f, "1e+06"},
                                           FloatText{0.0f, "0"}, FloatText{101325.0f, "101325"}));

// Integers print in full with no grouping, up to the 32- and 64-bit unsigned maxima.
TEST(IntToStringTest, Decimal) {
    EXPECT_EQ(ofToString(0), "0");
    EXPECT_EQ(ofToString(-42), "-42");
    EXPECT_EQ(ofToString(std::numeric_limits<int>::max()), "2147483647");
    EXPECT_EQ(ofToString(uint32_t{4294967295u}), "4294967295");
    EXPECT_EQ(ofToString(uint64_t{18446744073709551615ull}), "18446744073709551615");
}

// One input text with both its readings, since ofToInt and ofToFloat stop at different characters.
struct NumberText {
    const char* text;
    int asInt;
    float asFloat;
};
void PrintTo(const NumberText& c, std::ostream* out) { *out << quoted(c.text); }

class TextToNumberTest : public ::testing::TestWithParam<NumberText> {};

// The leading number is taken and the rest ignored; no number at the start gives 0.
TEST_P(TextToNumberTest, LeadingNumberTaken) {
    EXPECT_EQ(ofToInt(GetParam().text), GetParam().asInt) << '"' << GetParam().text << '"';
    EXPECT_FLOAT_EQ(ofToFloat(GetParam().text), GetParam().asFloat) << '"' << GetParam().text << '"';
}

// The integer reading stops at the point and at the exponent, so "12.7" gives 12, "-7.9" gives -7
// and "1e3" gives 1, while the float reading gives 1000. Leading whitespace is skipped, but "- 3"
// is no number, so both readings give 0.
INSTANTIATE_TEST_SUITE_P(Cases, TextToNumberTest,
                         ::testing::Values(NumberText{"12.7", 12, 12.7f}, NumberText{" 0.5 ", 0, 0.5f},
                                           NumberText{"0.5abc", 0, 0.5f}, NumberText{"abc", 0, 0.0f},
                                           NumberText{"", 0, 0.0f}, NumberText{"-7.9", -7, -7.9f},
                                           NumberText{"\t42\r\n", 42, 42.0f}, NumberText{"1e3", 1, 1000.0f},
                                           NumberText{"+3", 3, 3.0f}, NumberText{"- 3", 0, 0.0f}));

// Out-of-range integers clamp to the int limits instead of wrapping round.
TEST(TextToNumberTest, OutOfRangeIntegerSaturates) {
    EXPECT_EQ(ofToInt("99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(ofToInt("-99999999999"), std::numeric_limits<int>::min());
}

struct BoolText {
    const char* text;
    bool value;
};
void PrintTo(const BoolText& c, std::ostream* out) { *out << quoted(c.text); }

class TextToBoolTest : public ::testing::TestWithParam<BoolText> {};

// "true"/"false" in any letter case, otherwise the text read as an integer.
TEST_P(TextToBoolTest, WordsOrInteger) {
    EXPECT_EQ(ofToBool(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// The words are matched against the whole text, so "yes" falls to the integer reading and gives 0.
// "0.9" reads as the integer 0 and so is false, while any non-zero integer, such as 2 or -1, is
// true.
INSTANTIATE_TEST_SUITE_P(Cases, TextToBoolTest,
                         ::testing::Values(BoolText{"TRUE", true}, BoolText{"true", true}, BoolText{"tRuE", true},
                                           BoolText{"1", true}, BoolText{"2", true}, BoolText{"-1", true},
                                           BoolText{"FALSE", false}, BoolText{"0", false}, BoolText{"yes", false},
                                           BoolText{"", false}, BoolText{"0.9", false}));

}  // namespace
