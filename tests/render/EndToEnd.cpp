// The real program of this build, copied beside a scratch data folder, under a private Xvfb with no
// settings file: it must create the default settings, write its data log, and end cleanly on
// Escape. Skips, saying why, when there is no X server, no xdotool, no built program, or the
// window backend cannot open a window here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DataLog.h"
#include "DefaultSettingsText.h"
#include "ScratchData.h"
#include "XvfbServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* kTitle = "KAVEL AVIONIC DISPLAY";

bool onPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Standard output of a shell command (run with the test's DISPLAY).
std::string capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// A child process that dies with the test; stdout and stderr go to the given files.
pid_t spawn(const std::vector<std::string>& argv, const std::string& outFile, const std::string& errFile) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, STDOUT_FILENO);
    if (err >= 0) dup2(err, STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// The exit status once the process has ended within the time, or nothing.
std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

TEST(EndToEnd, FirstStartWritesTheSettingsAndTheLogAndEndsOnEscape) {
    const std::string program = KAVEL_PROGRAM;  // this build's: the sanitizer build's is its own
    if (!fs::exists(program)) GTEST_SKIP() << "the program is not built: " << program;
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";

    ScratchData scratch;  // data/ with fonts, mask_shaders, mapTiles/ and output/, no settings.ini
    const std::string copy = scratch.root() + "/kavel";
    fs::copy_file(program, copy);
    ASSERT_FALSE(fs::exists(scratch.path("settings.ini")));

    XvfbServer server;
    const std::string display = server.start();
    ASSERT_FALSE(display.empty()) << server.problem();
    setenv("DISPLAY", display.c_str(), 1);

    const std::string outFile = scratch.root() + "/stdout.txt", errFile = scratch.root() + "/stderr.txt";
    pid_t pid = spawn({copy}, outFile, errFile);
    ASSERT_GT(pid, 0);

    // Wait for the window; a program that ends first could not open one.
    std::string window;
    for (auto deadline = std::chrono::steady_clock::now() + 60s; window.empty();) {
        if (auto status = waitForExit(pid, 200ms)) {
            std::string errors = readFile(errFile);
            if (errors.find("no window") != std::string::npos || errors.find("window backend") != std::string::npos)
                GTEST_SKIP() << "the window backend cannot open a window here:\n" << errors;
            FAIL() << "the program ended with status " << *status << " before its window appeared:\n" << errors;
        }
        auto found = split(capture(std::string("xdotool search --name '") + kTitle + "'"), '\n');
        if (!found.empty()) window = found.front();
        if (std::chrono::steady_clock::now() > deadline) {
            stop(pid);
            FAIL() << "no window titled " << kTitle << " within 60 s";
        }
    }
    EXPECT_EQ(capture("xdotool getwindowname " + window), std::string(kTitle) + "\n");
    EXPECT_NE(capture("xdotool getwindowgeometry " + window).find("1920x1080"), std::string::npos);

    // At least 3 s, and until the log holds two data lines: a loaded machine draws slowly.
    auto logLines = [&] {
        size_t count = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(scratch.path("output"), ec)) {
            const std::string text = readFile(entry.path().string());
            count += static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        }
        return count;
    };
    std::this_thread::sleep_for(3s);
    for (auto deadline = std::chrono::steady_clock::now() + 60s;
         logLines() < 3 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(200ms);
    capture("xdotool mousemove --window " + window + " 960 540 key Escape");
    std::optional<int> status = waitForExit(pid, 60s);  // frames are slow on a loaded machine
    if (!status) {
        stop(pid);
        FAIL() << "the program did not end on Escape";
    }
    EXPECT_EQ(*status, 0);

    // The settings file: the defaults, byte for byte, readable by its owner only.
    EXPECT_EQ(readFile(scratch.path("settings.ini")), defaultSettingsText());
    EXPECT_EQ(fs::status(scratch.path("settings.ini")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The data log: one new file, its header, whole lines at least 100 ms apart.
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(scratch.path("output")))
        if (std::regex_match(entry.path().filename().string(),
                             std::regex(R"(OMRE_vs_VANE_\d{4}(_\d{1,2}){5}\.txt)")))
            logs.push_back(entry.path());
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = readFile(logs[0].string());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n');
    auto lines = split(log, '\n');
    ASSERT_GE(lines.size(), 3u) << log;
    EXPECT_EQ(lines[0] + "\n", formatLogHeader());
    const std::regex number(R"(-?\d+\.\d{5} *)"), delta(R"(-?\d+\.\d{5} *%)");
    std::vector<long long> gaps;
    long long previous = -1;
    for (size_t i = 1; i < lines.size(); ++i) {
        auto fields = split(lines[i], '\t');
        ASSERT_EQ(fields.size(), 8u) << lines[i];
        long long time = std::stoll(fields[0]);
        for (int f : {1, 2, 4, 5}) EXPECT_TRUE(std::regex_match(fields[f], number)) << lines[i];
        for (int f : {3, 6}) EXPECT_TRUE(std::regex_match(fields[f], delta)) << lines[i];
        EXPECT_EQ(fields[7], "0         ");
        if (previous >= 0) {
            EXPECT_GE(time - previous, 100) << "lines " << i - 1 << " and " << i;
            gaps.push_back(time - previous);
        }
        previous = time;
    }
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.empty())
        std::cout << "data log: " << lines.size() - 1 << " lines, median spacing " << gaps[gaps.size() / 2] << " ms\n";

    // Start-up went without a failure notice.
    const std::string output = readFile(outFile) + readFile(errFile);
    EXPECT_EQ(output.find("Unable to"), std::string::npos) << output;
    EXPECT_EQ(output.find("[ error ] ofAppRunner"), std::string::npos) << output;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
