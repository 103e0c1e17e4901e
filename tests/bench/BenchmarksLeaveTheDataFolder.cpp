// The benchmarks work in scratch copies of the data folder: a run of frame_bench (every case,
// a few frames, under this test's own Xvfb) and of cpu_bench (the benchmarks that set up the
// application or write a settings file, briefly) leave bin/data/ as they found it, every
// entry's kind, bytes, mode and modification time, and remove their scratch folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchData.h"
#include "XvfbServer.h"

namespace {

namespace fs = std::filesystem;

// FNV-1a over the file's bytes: a tile cache can be large, so its files are not held whole.
uint64_t digestOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    uint64_t hash = 1469598103934665603ull;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// Every entry under the folder (links not followed), by path relative to it.
std::map<std::string, std::string> listing(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::file_status status = entry.symlink_status();
        std::ostringstream text;
        text << "mode " << std::oct << static_cast<unsigned>(status.permissions()) << std::dec;
        if (fs::is_symlink(status)) {
            text << ", link to " << fs::read_symlink(entry.path()).string();
        } else {
            text << ", modified " << entry.last_write_time().time_since_epoch().count();
            if (fs::is_regular_file(status))
                text << ", " << entry.file_size() << " bytes, digest " << std::hex << digestOf(entry.path());
            else
                text << (fs::is_directory(status) ? ", folder" : ", other");
        }
        entries[fs::relative(entry.path(), folder).string()] = text.str();
    }
    return entries;
}

// What changed between two listings, one line per entry, the first 20 of them.
std::string changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    std::vector<std::string> lines;
    for (const auto& [path, was] : before) {
        auto now = after.find(path);
        if (now == after.end()) lines.push_back("removed " + path);
        else if (now->second != was) lines.push_back("changed " + path + ": " + was + " -> " + now->second);
    }
    for (const auto& [path, is] : after)
        if (!before.count(path)) lines.push_back("added " + path + " (" + is + ")");
    std::string report;
    for (size_t i = 0; i < lines.size() && i < 20; ++i) report.append(lines[i]).append("\n");
    if (lines.size() > 20) report.append("and ").append(std::to_string(lines.size() - 20)).append(" more\n");
    return report;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

struct BenchRun {
    std::string name;
    std::vector<std::string> command;
    std::string printed;  // a text its output holds when its cases ran
};

TEST(Benchmarks, LeaveBinDataAsTheyFoundItAndRemoveTheirScratchFolders) {
    XvfbServer server;
    const std::string display = server.start();
    ASSERT_FALSE(display.empty()) << server.problem();

    ScratchData scratch;  // this test's own files: the benchmarks' output and temporary folder
    const std::string temporary = scratch.root() + "/tmp";
    fs::create_directories(temporary);

    const std::vector<BenchRun> runs = {
        {"frame_bench", {FRAME_BENCH, "--frames", "2", "--rounds", "1"}, "application on the PFD page"},
        {"cpu_bench",
         {CPU_BENCH, "--benchmark_filter=ApplicationFrame|LoadDefaultSettings", "--benchmark_min_time=0.01"},
         "BM_LoadDefaultSettings"},
    };
    for (const BenchRun& run : runs) {
        SCOPED_TRACE(run.name);
        const auto before = listing(KAVEL_DATA_DIR);
        const std::string output = scratch.root() + "/" + run.name + ".txt";
        std::string command = "DISPLAY=" + display + " TMPDIR=" + quoted(temporary);
        for (const std::string& argument : run.command) command.append(" ").append(quoted(argument));
        command.append(" >").append(quoted(output)).append(" 2>&1");
        const int status = std::system(command.c_str());
        const std::string printed = readFile(output);

        EXPECT_EQ(status, 0) << printed;
        EXPECT_NE(printed.find(run.printed), std::string::npos) << printed;
        const std::string changed = changes(before, listing(KAVEL_DATA_DIR));
        EXPECT_TRUE(changed.empty()) << "bin/data/ changed:\n" << changed;
        EXPECT_TRUE(fs::is_empty(temporary)) << "a scratch folder was left behind";
    }
}

}  // namespace
