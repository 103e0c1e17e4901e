// The real program of this build, copied beside a scratch data folder, under a private Xvfb: with
// no settings file it must create the default settings, write its data log, and end cleanly on
// Escape; with a tile service that drips its answers it must still end within seconds of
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
#include "HttpsTestServer.h"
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

// The program of this build, copied beside a scratch data folder (fonts, mask_shaders, mapTiles/
// and output/) and run under a private X server once the test has made what it needs.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(program)) GTEST_SKIP() << "the program is not built: " << program;
        if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        fs::copy_file(program, copy);
        const std::string display = server.start();
        ASSERT_FALSE(display.empty()) << server.problem();
        setenv("DISPLAY", display.c_str(), 1);
    }
    void TearDown() override { stop(pid); }

    // Starts the program and waits for its window: its id, or empty with `skip` or a failure
    // saying why there is none (a program that ends first could not open one).
    std::string startAndFindWindow(std::string& skip) {
        pid = spawn({copy}, outFile, errFile);
        EXPECT_GT(pid, 0);
        for (auto deadline = std::chrono::steady_clock::now() + 60s;;) {
            if (auto status = waitForExit(pid, 200ms)) {
                pid = -1;
                std::string errors = readFile(errFile);
                if (errors.find("no window") != std::string::npos || errors.find("window backend") != std::string::npos)
                    skip = "the window backend cannot open a window here:\n" + errors;
                else
                    ADD_FAILURE() << "the program ended with status " << *status << " before its window appeared:\n"
                                  << errors;
                return "";
            }
            auto found = split(capture(std::string("xdotool search --name '") + kTitle + "'"), '\n');
            if (!found.empty()) return found.front();
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "no window titled " << kTitle << " within 60 s";
                return "";
            }
        }
    }

    // Escape into the window; the program's exit status once it has ended within `limit`, and
    // the time it took after the key.
    std::optional<int> escape(const std::string& window, std::chrono::milliseconds limit, double& seconds) {
        const auto sent = std::chrono::steady_clock::now();
        capture("xdotool mousemove --window " + window + " 960 540 key Escape");
        std::optional<int> status = waitForExit(pid, limit);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        if (status) pid = -1;
        return status;
    }

    const std::string program = KAVEL_PROGRAM;  // this build's: the sanitizer build's is its own
    ScratchData scratch;
    const std::string copy = scratch.root() + "/kavel";
    const std::string outFile = scratch.root() + "/stdout.txt", errFile = scratch.root() + "/stderr.txt";
    XvfbServer server;
    pid_t pid = -1;
};

TEST_F(EndToEnd, FirstStartWritesTheSettingsAndTheLogAndEndsOnEscape) {
    ASSERT_FALSE(fs::exists(scratch.path("settings.ini")));
    std::string skip;
    const std::string window = startAndFindWindow(skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_FALSE(window.empty());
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
    double seconds = 0;
    std::optional<int> status = escape(window, 60s, seconds);  // frames are slow on a loaded machine
    ASSERT_TRUE(status) << "the program did not end on Escape";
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

// A tile service that takes each request and then sends a byte a second: the first frame (the
// PFD page, whose minimap shows the tiles too) waits for the stall limit (3 s) on its first
// tile, then the service rests and the frames go on. Escape, pressed while that frame waits,
// ends the program within seconds, not after the 16 tiles' whole-transfer limits (16 × 15 s).
TEST_F(EndToEnd, EscapeEndsTheProgramWithinSecondsWhileTheTileServiceDrips) {
    TestAuthority authority;
    ASSERT_TRUE(authority.ready()) << authority.problem();
    HttpsTestServer service(authority.file("loopback.pem"), authority.file("loopback.key"));
    ASSERT_GT(service.getPort(), 0) << "the tile service did not start";
    std::string settings = defaultSettingsText();
    const std::string map = "[map]\r\n";
    settings.replace(settings.find(map), map.size(),
                     map + "tile_service_url = " + service.url("/drip") +
                         "\r\ntile_service_ca_file = " + authority.file("ca.pem") + "\r\n");
    scratch.write("settings.ini", settings);

    std::string skip;
    const std::string window = startAndFindWindow(skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_FALSE(window.empty());
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         service.requests().empty() && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(50ms);
    ASSERT_FALSE(service.requests().empty()) << "no tile was asked for";  // the first frame waits on it

    double seconds = 0;
    std::optional<int> status = escape(window, 60s, seconds);
    ASSERT_TRUE(status) << "the program did not end on Escape";
    std::cout << "Escape during a dripping download ended the program after " << seconds << " s\n";
    EXPECT_EQ(*status, 0);
    EXPECT_LT(seconds, 15);  // the stall limit is 3 s
    EXPECT_EQ(service.requests().size(), 1u);  // the others wait for the end of the rest
    EXPECT_NE(readFile(errFile).find("Failed to fetch map tile: the transfer stalled: less than 1024 bytes a second came for 3 s"), std::string::npos)
        << readFile(errFile);
    EXPECT_NE(readFile(outFile).find("Tile downloads rest for 10 s"), std::string::npos) << readFile(outFile);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
