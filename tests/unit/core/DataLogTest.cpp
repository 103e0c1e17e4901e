/*
 * Tests the data log from both ends. The first tests cover pure helpers: they format the header,
 * each line and the file name, turn a frequency into a millisecond interval, decide when a line is
 * due and choose a file name that does not overwrite an earlier log. The fixture tests drive the
 * application itself with a clock the test sets. Each of these writes a settings file, calls
 * setup, steps frames with frameAt and reads the log back from the output folder. Failed opens and
 * writes are checked through captured standard output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "DataLog.h"
#include "EventFlag.h"
#include "LogCapture.h"
#include "ScratchData.h"
#include "ofApp.h"
#include "ofMain.h"

namespace {

namespace fs = std::filesystem;

// Splits on '\n' only, so a '\r' stays at the end of its line, and a final newline adds no empty
// line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Counts matches that do not overlap, resuming past each one; part must not be empty, since find
// of an empty string at the same place never advances.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST(DataLogFormatTest, HeaderBytes) {
    EXPECT_EQ(formatLogHeader(),
              "TIME\tAoA_OMRE  \tAoA_VANE  \tDELTA AoA \tAoS_OMRE  \tAoS_VANE  \tDELTA AoS \tFLAG      \n");
}

// Each field is padded with spaces to 10 characters. A delta is the difference of the pair as an
// unsigned percentage of the vane value: 9 and 8 give 1 / 8 * 100 = 12.5, and -123.45678 against 1
// gives 12445.67773.
TEST(DataLogFormatTest, LineFieldsPaddingAndPercent) {
    struct Case {
        uint64_t time;
        float aoaOmre, aoaVane, aosOmre, aosVane;
        bool flag;
        const char* line;
    };
    const Case cases[] = {
        // Delta 12.5 from both pairs; the spaces come before the "%".
        {1234, 9, 8, -9, -8, false,
         "1234\t9.00000   \t8.00000   \t12.50000  %\t-9.00000  \t-8.00000  \t12.50000  %\t0         \n"},
        // A negative value of exactly 10 characters, and a delta of 10 characters, stay whole.
        {0, -123.45678f, 1, 27, 2, true,
         "0\t-123.45678\t1.00000   \t12445.67773%\t27.00000  \t2.00000   \t1250.00000%\t1         \n"},
        // Rounded to 5 decimals; the raw value is written, whatever a display would clamp it to.
        {18446744073709551615u, -3.25f, 100, 0.123456f, 1, false,
         "18446744073709551615\t-3.25000  \t100.00000 \t103.25000 %\t0.12346   \t1.00000   \t87.65440  %\t0         \n"},
    };
    // The time column is never padded; the third case's time is the largest 64-bit value, written
    // in full.
    for (const Case& c : cases)
        EXPECT_EQ(formatLogLine(c.time, c.aoaOmre, c.aoaVane, c.aosOmre, c.aosVane, c.flag), c.line);
}

// A vane value of 0 makes the quotient infinite, or NaN when both are 0; the line stays whole.
TEST(DataLogFormatTest, DeltaOfAZeroVaneValue) {
    EXPECT_EQ(formatLogLine(5, 3, 0, 0, 0, false),
              "5\t3.00000   \t0.00000   \tinf       %\t0.00000   \t0.00000   \tnan       %\t0         \n");
}

// tm_mon counts from 0 and the name uses month + 1 with no zero padding, so tm_mon 2 gives "3" and
// 9:05:07 gives "9_5_7".
TEST(DataLogFormatTest, FileNameFromLocalTime) {
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 3;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    EXPECT_EQ(formatLogFileName(t), "OMRE_vs_VANE_2025_3_3_9_5_7.txt");
    t.tm_mon = 11, t.tm_mday = 31, t.tm_hour = 23, t.tm_min = 59, t.tm_sec = 59;
    EXPECT_EQ(formatLogFileName(t), "OMRE_vs_VANE_2025_12_31_23_59_59.txt");

    // The application reads the real local time, so only the shape of its name is checked.
    ofApp app;
    EXPECT_TRUE(std::regex_match(app.makeLogFileName(),
                                 std::regex(R"(OMRE_vs_VANE_20\d\d_[1-9]\d?_[1-9]\d?_\d{1,2}_\d{1,2}_\d{1,2}\.txt)")));
}

// The interval is 1000 / frequency truncated toward zero: 3 gives 333.3, kept as 333, and 1001
// gives 0.999, kept as 0, a line every frame. Zero, NaN, quotients of -1 or below and quotients
// too large for 64 bits give kLogNever.
TEST(DataLogTimingTest, IntervalFromTheFrequency) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float frequency;
        uint64_t interval;
    };
    const Case cases[] = {
        {10, 100}, {3, 333}, {0.5f, 2000}, {1000, 1}, {1001, 0}, {1e9f, 0}, {inf, 0},
        {-1001, 0}, {-inf, 0},  // quotients strictly between -1 and 1: every frame
        {0, kLogNever}, {-0.0f, kLogNever}, {-1000, kLogNever}, {-1, kLogNever}, {-1e-3f, kLogNever},
        {std::nanf(""), kLogNever},
        {1e-30f, kLogNever},                                   // a quotient beyond 64 bits
        {std::numeric_limits<float>::denorm_min(), kLogNever},  // an infinite quotient
    };
    for (const Case& c : cases) EXPECT_EQ(logIntervalMs(c.frequency), c.interval) << "frequency " << c.frequency;
}

// A line is due once now - last, in unsigned arithmetic, reaches the interval: 1099 - 1000 = 99
// falls short of 100, while 1100 - 1000 reaches it. kLogNever is never due, even with the largest
// gap.
TEST(DataLogTimingTest, LineIsDueOnceTheIntervalHasPassed) {
    struct Case {
        uint64_t now, last, interval;
        bool due;
    };
    const Case cases[] = {
        {1099, 1000, 100, false}, {1100, 1000, 100, true}, {5000, 1000, 100, true},
        {1000, 1000, 0, true},    {0, 0, kLogNever, false}, {UINT64_MAX, 0, kLogNever, false},
        {5, 10, 100, true},  // a clock that went back wraps in unsigned arithmetic
    };
    for (const Case& c : cases) EXPECT_EQ(isLogLineDue(c.now, c.last, c.interval), c.due) << c.now << " " << c.last;
}

// Number 1 keeps the name as is; from 2 on, the number goes after an underscore before the
// extension, or at the end when there is none.
TEST(DataLogFileTest, NumberedNames) {
    EXPECT_EQ(numberedLogFileName("OMRE_vs_VANE_2025_3_3_9_5_7.txt", 1), "OMRE_vs_VANE_2025_3_3_9_5_7.txt");
    EXPECT_EQ(numberedLogFileName("OMRE_vs_VANE_2025_3_3_9_5_7.txt", 2), "OMRE_vs_VANE_2025_3_3_9_5_7_2.txt");
    EXPECT_EQ(numberedLogFileName("log", 3), "log_3");
}

// The existing log.txt pushes the next opens to _2 and then _3, and keeps its own bytes. A folder
// that does not exist gives an empty path and a closed stream.
TEST(DataLogFileTest, AnEarlierLogIsNeverOverwritten) {
    ScratchData scratch;
    const std::string folder = scratch.path("output/");
    scratch.write("output/log.txt", "first run\n");
    std::ofstream second, third;
    EXPECT_EQ(openNewLogFile(second, folder, "log.txt"), folder + "log_2.txt");
    EXPECT_EQ(openNewLogFile(third, folder, "log.txt"), folder + "log_3.txt");
    EXPECT_TRUE(second.is_open() && third.is_open());
    EXPECT_EQ(scratch.read("output/log.txt"), "first run\n");

    std::ofstream none;
    EXPECT_EQ(openNewLogFile(none, scratch.path("missing/"), "log.txt"), "");
    EXPECT_FALSE(none.is_open());
}

// The application with a clock the test moves.
class DataLogTest : public ::testing::Test {
protected:
    // The elapsed-time source reads now, so every frame sees exactly the time the test set;
    // eventFlag starts cleared.
    void SetUp() override {
        recorder = ofSetupHeadless(1920, 1080);
        ofSetElapsedTimeMillisSource([this] { return now; });
        eventFlag = false;
    }
    // Restores the default clock source, so no later code reads the now of a destroyed fixture.
    void TearDown() override {
        ofSetElapsedTimeMillisSource({});
        eventFlag = false;
    }

    // The default asks for 10 lines a second, a 100 ms interval. The settings must be written
    // before setup reads them.
    void start(const std::string& settings = "[data]\r\noutput_frequency = 10") {
        scratch->write("settings.ini", settings);
        app.setup();
    }
    // Sets the clock before update, so the frame sees the new time.
    void frameAt(uint64_t ms) {
        now = ms;
        app.update();
    }
    // Returns the first .txt in the output folder, or an empty path when there is none.
    std::string logPath() const {
        for (const auto& entry : fs::directory_iterator(scratch->path("output/")))
            if (entry.path().extension() == ".txt") return entry.path().string();
        return {};
    }
    // Reads in binary, so the bytes are compared exactly as written.
    std::vector<std::string> logLines() const {
        std::ifstream in(logPath(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return splitLines(bytes.str());
    }
    // Skips the header at index 0 and keeps each line's text before its first tab, which is the
    // time column.
    std::vector<std::string> loggedTimes() const {
        std::vector<std::string> times;
        auto lines = logLines();
        for (size_t i = 1; i < lines.size(); ++i) times.push_back(lines[i].substr(0, lines[i].find('\t')));
        return times;
    }

    // Held by pointer so a test can replace it before start. It is declared before app, so the app
    // is destroyed first.
    std::unique_ptr<ScratchData> scratch = std::make_unique<ScratchData>();
    std::shared_ptr<ofRecordingRenderer> recorder;
    // Starts at 1000, so setup happens at 1000 ms and the first 100 ms interval ends at 1100.
    uint64_t now = 1000;
    ofApp app;
};

TEST_F(DataLogTest, HeaderThenOneFlushedLinePerDueFrame) {
    start();
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0] + "\n", formatLogHeader());

    // 100 ms interval counted from the frame of the last line, never more than one per frame.
    for (uint64_t t : {1050, 1100, 1100, 1150, 1230, 1300, 1329, 1330, 1900}) frameAt(t);
    // 1100 is due, 100 after setup. The repeated 1100 and 1150 are not. 1230 is due, 1300 and 1329
    // are only 70 and 99 past it, 1330 is due, and so is 1900.
    EXPECT_EQ(loggedTimes(), (std::vector<std::string>{"1100", "1230", "1330", "1900"}));

    // The line holds this frame's raw values, read while the file is still open.
    frameAt(2000);
    // The expected line is rebuilt from the record the app holds after that frame, with flag false
    // since eventFlag is clear.
    const FlightData& d = app.flightData;
    EXPECT_EQ(logLines().back() + "\n",
              formatLogLine(2000, d.aoaOmre.value, d.aoaVane.value, d.aosOmre.value, d.aosVane.value, false));
    // exit is expected to close the log file.
    app.exit();
    EXPECT_FALSE(app.logFile.is_open());
}

TEST_F(DataLogTest, EachLineCarriesTheFlagOfItsFrame) {
    start();
    // The flag is sampled at the frame that writes the line: 1100 with it clear, 1200 with it set,
    // 1250 not due, and 1300 with it clear again.
    frameAt(1100);
    eventFlag = true;
    frameAt(1200);
    eventFlag = false;  // set and cleared again between two lines: no trace
    frameAt(1250);
    eventFlag = true;
    eventFlag = false;
    frameAt(1300);
    std::vector<char> flags;
    auto lines = logLines();
    // A line's flag is the first character after its last tab.
    for (size_t i = 1; i < lines.size(); ++i) flags.push_back(lines[i][lines[i].rfind('\t') + 1]);
    EXPECT_EQ(flags, (std::vector<char>{'0', '1', '0'}));
}

TEST_F(DataLogTest, NoLineAtAllForAnIntervalNeverReached) {
    start("[data]\r\noutput_frequency = 0");
    // Frames come every 997 ms up to almost 100 s; frequency 0 gives kLogNever, so none of them is
    // due.
    for (uint64_t t = 1000; t < 100000; t += 997) frameAt(t);
    EXPECT_EQ(logLines().size(), 1u);  // the header only
}

TEST_F(DataLogTest, MissingOutputFolderIsReportedOnceThenAtEveryInterval) {
    // The old scratch data is reset before the new one is made. The one built with false leaves no
    // output folder, as the last check expects.
    scratch.reset();
    scratch = std::make_unique<ScratchData>(false);
    LogCapture log;
    start();
    for (uint64_t t = 1000; t <= 1500; t += 50) frameAt(t);
    EXPECT_EQ(countOf(log.standardOutput(), "[notice ] Unable to open file for writing\n"), 1u);
    // The failed open is reported once, at setup. After that, each due line at 1100, 1200, 1300,
    // 1400 and 1500 reports a failed write.
    EXPECT_EQ(countOf(log.standardOutput(), "[notice ] Unable to write to file\n"), 5u);  // 1100 ... 1500
    EXPECT_FALSE(fs::exists(scratch->path("output")));
}

// A line that cannot be written is reported and the program goes on; it tries again next time.
TEST_F(DataLogTest, AFailedWriteIsReportedAtEveryDueLine) {
    // /dev/full accepts an open but fails every write, so the stream stays open while each due
    // line fails.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
    start();
    app.logFile.close();
    app.logFile.open("/dev/full");
    ASSERT_TRUE(app.logFile.is_open());
    LogCapture log;
    for (uint64_t t : {1100, 1150, 1200, 1300}) frameAt(t);
    // 1100, 1200 and 1300 are due and 1150 is not. A failed line therefore still restarts the
    // interval; otherwise 1150 would be due too.
    EXPECT_EQ(countOf(log.standardOutput(), "[notice ] Unable to write to file\n"), 3u);
    EXPECT_TRUE(app.logFile.is_open());
}

}  // namespace
