/*
 * Checks two number-to-text helpers. setIntegerText replaces a string with a value cut toward
 * zero, clamping values it cannot hold. appendGeneralText adds a float, in general notation, after
 * whatever the string already holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "TapeNumbers.h"

namespace {

TEST(TapeNumbersTest, IntegerTextTruncatesTowardZero) {
    struct Case {
        double value;
        const char* text;
    };
    // NaN gives 0, and values past the 64-bit signed range clamp to its ends. So 1e30 gives the
    // largest value and minus infinity the smallest. -0.7 cuts to 0 with no sign.
    const Case cases[] = {{12.9, "12"},
                          {-0.7, "0"},
                          {-3280.84, "-3280"},
                          {45931.76, "45931"},
                          {std::nan(""), "0"},
                          {1e30, "9223372036854775807"},
                          {-std::numeric_limits<double>::infinity(), "-9223372036854775808"}};
    // Starting with a long text shows that each call replaces the whole string: "12" must keep
    // none of the old tail.
    std::string out = "previous text that is long";
    for (const Case& c : cases) {
        setIntegerText(out, c.value);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

TEST(TapeNumbersTest, GeneralTextHasSixSignificantDigitsWithoutTrailingZeros) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{100000 * 0.000295f, "29.5"},
                          {22600 * 0.000295f, "6.667"},
                          {108000 * 0.000295f, "31.86"},
                          {1234567.0f, "1.23457e+06"}};
    for (const Case& c : cases) {
        // The prefix must survive, so the call appends rather than overwrites.
        std::string out = "p=";
        appendGeneralText(out, c.value);
        EXPECT_EQ(out, std::string("p=") + c.text);
    }
}

}  // namespace
