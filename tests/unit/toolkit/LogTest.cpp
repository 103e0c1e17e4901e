// The console logger's line format and streams: operators and scripts read these lines.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "LogCapture.h"
#include "ofLog.h"

namespace {

struct LogCase {
    const char* name;
    std::function<void()> emit;
    const char* line;  // the whole printed text, line end included
    bool toError;      // standard error, or else standard output
};
// Google Test calls a PrintTo overload to show a parameter, so a failing row is reported by its
// name rather than as the raw bytes of a struct that holds a std::function.
void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

class LogLineTest : public ::testing::TestWithParam<LogCase> {};

// The captured stream must hold exactly the expected text and the other stream nothing at all, so
// a line written to both streams, or to the wrong one, fails.
TEST_P(LogLineTest, FormatAndStream) {
    LogCapture capture;
    GetParam().emit();
    const std::string& printed = GetParam().toError ? capture.standardError() : capture.standardOutput();
    const std::string& other = GetParam().toError ? capture.standardOutput() : capture.standardError();
    EXPECT_EQ(printed, GetParam().line);
    EXPECT_EQ(other, "");
}

// The level tags share one width, as "[notice ]", "[warning]", "[ error ]" and "[ fatal ]" are
// each nine characters. Notices and warnings go to standard output, while errors and fatal errors
// go to standard error. A statement with no text still prints its tag and a line end.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogLineTest,
    ::testing::Values(
        LogCase{"NoticeNoModule", [] { ofLogNotice() << "OFFLINE MAP LOADING COMPLETE"; },
                "[notice ] OFFLINE MAP LOADING COMPLETE\n", false},
        LogCase{"NoticeStreamed", [] { ofLogNotice() << 12 << " and " << 0.5f; }, "[notice ] 12 and 0.5\n", false},
        LogCase{"NoticeWithModule", [] { ofLogNotice("MapDisplay") << "loaded"; }, "[notice ] MapDisplay: loaded\n",
                false},
        LogCase{"Warning", [] { ofLogWarning("ofImage") << "odd size"; }, "[warning] ofImage: odd size\n", false},
        LogCase{"Error", [] { ofLogError("ofTrueTypeFont") << "drawString(): font not allocated"; },
                "[ error ] ofTrueTypeFont: drawString(): font not allocated\n", true},
        LogCase{"ErrorNoModule", [] { ofLogError() << "Directory does not exist: mapTiles/3/"; },
                "[ error ] Directory does not exist: mapTiles/3/\n", true},
        LogCase{"Fatal", [] { ofLogFatalError("core") << "stop"; }, "[ fatal ] core: stop\n", true},
        LogCase{"LevelAndMessage", [] { ofLog(OF_LOG_NOTICE, "7"); }, "[notice ] 7\n", false},
        LogCase{"LevelAndMessageError", [] { ofLog(OF_LOG_ERROR, "bad"); }, "[ error ] bad\n", true},
        LogCase{"EmptyMessage", [] { ofLogNotice(); }, "[notice ] \n", false}));

// Messages carry outside bytes (a file name may hold any byte but "/" and NUL): none may write a
// line of its own or steer the terminal, while printable text, UTF-8 included, stays as it is.
TEST(LogTest, ControlCharactersAreWrittenEscaped) {
    const struct {
        const char* name;
        std::string text, written;
    } cases[] = {
        {"a forged line", "7\n[notice ] Loaded Image offline, key: 14_1_1\n.jpg",
         "7\\n[notice ] Loaded Image offline, key: 14_1_1\\n.jpg"},
        {"a terminal's escape sequence", "a\x1b[2Jb", "a\\x1b[2Jb"},
        {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"DEL and NUL", std::string("a\x7f\0b", 4), "a\\x7f\\x00b"},
        {"UTF-8", "Torino \xe2\x80\x93 Caselle \xe2\x9c\x88 \xf0\x9d\x84\x9e \xc3\xa9", ""},
        {"a C1 control as UTF-8", "a\xc2\x9b" "2Jb\xc2\x85", "a\\u009b2Jb\\u0085"},
        {"bytes of no UTF-8 character", "a\x9b\xff\xc3", "a\\x9b\\xff\\xc3"},
        {"an overlong form and a surrogate", "\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80", "\\xc0\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},
        {"a backslash as it is", "a\\nb", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty expected string means the text must come out unchanged. For example, the two
        // characters backslash and n in "a\\nb" are printed as they are, because only real control
        // bytes and byte sequences that are not UTF-8 are escaped.
        const std::string written = c.written.empty() ? c.text : c.written;
        LogCapture capture;
        ofLogError("ofImage") << c.text;
        // The same text is also given as a module name, so escaping is checked in the module part
        // of a line as well as in its message.
        ofLogNotice(c.text) << "module";
        EXPECT_EQ(capture.standardError(), "[ error ] ofImage: " + written + "\n");
        EXPECT_EQ(capture.standardOutput(), "[notice ] " + written + ": module\n");
    }
}

// Verbose messages are dropped in both forms, the streamed one and the ofLog call with a level,
// and leave both streams empty.
TEST(LogTest, VerboseIsNotPrinted) {
    LogCapture capture;
    ofLogVerbose("module") << "detail";
    ofLog(OF_LOG_VERBOSE, "detail");
    EXPECT_EQ(capture.standardOutput(), "");
    EXPECT_EQ(capture.standardError(), "");
}

TEST(LogTest, EachStatementIsOneLineInOrder) {
    LogCapture capture;
    // Each streamed statement prints one line when it ends. So zooms 3, 4 and 5 give three lines,
    // in the order the statements ran.
    for (int zoom = 3; zoom <= 5; ++zoom) ofLogNotice() << zoom;
    EXPECT_EQ(capture.standardOutput(), "[notice ] 3\n[notice ] 4\n[notice ] 5\n");
}

}  // namespace
