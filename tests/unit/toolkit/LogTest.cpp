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
void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

class LogLineTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogLineTest, FormatAndStream) {
    LogCapture capture;
    GetParam().emit();
    const std::string& printed = GetParam().toError ? capture.standardError() : capture.standardOutput();
    const std::string& other = GetParam().toError ? capture.standardOutput() : capture.standardError();
    EXPECT_EQ(printed, GetParam().line);
    EXPECT_EQ(other, "");
}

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

TEST(LogTest, VerboseIsNotPrinted) {
    LogCapture capture;
    ofLogVerbose("module") << "detail";
    ofLog(OF_LOG_VERBOSE, "detail");
    EXPECT_EQ(capture.standardOutput(), "");
    EXPECT_EQ(capture.standardError(), "");
}

TEST(LogTest, EachStatementIsOneLineInOrder) {
    LogCapture capture;
    for (int zoom = 3; zoom <= 5; ++zoom) ofLogNotice() << zoom;
    EXPECT_EQ(capture.standardOutput(), "[notice ] 3\n[notice ] 4\n[notice ] 5\n");
}

}  // namespace
