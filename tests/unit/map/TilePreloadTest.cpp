// The start-up preload of one zoom level from the tile cache directory: the exact log lines,
// in listing order, and the keys it stores.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include "FixtureFiles.h"
#include "LogCapture.h"
#include "MapDisplay.h"
#include "MapTestSupport.h"
#include "ProcessMemory.h"
#include "TileImages.h"
#include "ChildProcess.h"
#include "StoredFileCases.h"

namespace {

namespace fs = std::filesystem;

std::string notice(const std::string& text) { return "[notice ] " + text + "\n"; }

struct PreloadCase {
    const char* name;
    std::function<void(const ScratchData&)> prepare;  // files under data/mapTiles/
    std::string expectedLog;                          // standard output
    std::set<std::string> expectedKeys;
    std::string expectedErrors;  // standard error, "DATA/" standing for the data folder
};
void PrintTo(const PreloadCase& c, std::ostream* out) { *out << c.name; }

void tile(const ScratchData& s, const std::string& relative, const ofColor& colour = ofColor(200, 0, 0)) {
    fs::create_directories(fs::path(s.path(relative)).parent_path());
    ASSERT_TRUE(writeTileImage(s.path(relative), colour, 16));
}

void stored(const ScratchData& s, const std::string& relative, const std::string& bytes) {
    fs::create_directories(fs::path(s.path(relative)).parent_path());
    s.write(relative, bytes);
}

// Stores the fixture file jpeg-claims/<name> as the tile 8536/5.
std::function<void(const ScratchData&)> storedClaim(const std::string& name) {
    return [name](const ScratchData& s) { stored(s, "mapTiles/14/8536/5.jpg", fixtureBytes("jpeg-claims/" + name)); };
}

std::string largerThanATile(const std::string& size) {
    return "[ error ] ofImage: load(): \"DATA/mapTiles/14/8536/5.jpg\" is a JPEG of " + size +
           " pixels, larger than a tile may be (1024 on each side)\n";
}

const std::string kLoading = notice("Loading existing tiles from directory: mapTiles/14/");

std::string oneFile(const std::string& xFolder, const std::string& file) {
    return kLoading + notice("Found directory: " + xFolder) + notice("Entering directory: mapTiles/14/" + xFolder) +
           notice("Found file or directory: " + file);
}

class TilePreloadTest : public MapViewTest, public ::testing::WithParamInterface<PreloadCase> {};

TEST_P(TilePreloadTest, LogsEveryEntryAndStoresTheTilesThatDecode) {
    const PreloadCase& c = GetParam();
    c.prepare(scratch);
    MapDisplay view;
    auto log = std::make_unique<LogCapture>();
    const PeakMemory peak;
    const auto start = std::chrono::steady_clock::now();
    view.loadOfflineTiles(14);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    const double peakGrowth = peak.growthMegabytes();
    EXPECT_EQ(log->standardOutput(), c.expectedLog);
    EXPECT_EQ(cachedKeys(), c.expectedKeys);
    std::string expectedErrors = c.expectedErrors;
    for (size_t at = expectedErrors.find("DATA/"); at != std::string::npos;
         at = expectedErrors.find("DATA/", at + scratch.data().size()))
        expectedErrors.replace(at, 5, scratch.data());
    EXPECT_EQ(log->standardError(), expectedErrors);
    log.reset();
    // The files here are small: a file that claims a huge image must not take its memory.
    EXPECT_LT(peakGrowth, 100);
    std::fprintf(stderr, "preload of \"%s\": %.2f ms, resident peak %+.1f MB\n", c.name, took.count(), peakGrowth);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TilePreloadTest,
    ::testing::Values(
        PreloadCase{"empty zoom folder", [](const ScratchData& s) { fs::create_directories(s.path("mapTiles/14")); },
                    kLoading, {}, ""},
        PreloadCase{"x folder with a leading zero", [](const ScratchData& s) { tile(s, "mapTiles/14/0123/7.jpg"); },
                    oneFile("0123", "7.jpg") + notice("Loaded Image offline, key: 14_0123_7"), {"14_0123_7"}, ""},
        PreloadCase{"a PNG is loaded like a JPEG", [](const ScratchData& s) { tile(s, "mapTiles/14/8536/5.png"); },
                    oneFile("8536", "5.png") + notice("Loaded Image offline, key: 14_8536_5"), {"14_8536_5"}, ""},
        PreloadCase{"a backup keeps its inner extension",
                    [](const ScratchData& s) {
                        tile(s, "mapTiles/14/8536/5.jpg");
                        fs::rename(s.path("mapTiles/14/8536/5.jpg"), s.path("mapTiles/14/8536/5.jpg.bak"));
                    },
                    oneFile("8536", "5.jpg.bak") + notice("Loaded Image offline, key: 14_8536_5.jpg"), {"14_8536_5.jpg"}, ""},
        PreloadCase{"a name without a dot is its own stem",
                    [](const ScratchData& s) {
                        tile(s, "mapTiles/14/-1/5.jpg");
                        fs::rename(s.path("mapTiles/14/-1/5.jpg"), s.path("mapTiles/14/-1/5"));
                    },
                    oneFile("-1", "5") + notice("Loaded Image offline, key: 14_-1_5"), {"14_-1_5"}, ""},
        // A name may hold any byte but "/" and NUL: every line that names it stays one line.
        PreloadCase{"names holding a newline or an escape are written escaped",
                    [](const ScratchData& s) {
                        tile(s, "mapTiles/14/85\x1b[2J/7\n[notice ] Loaded Image offline, key: 14_1_1\n.jpg");
                    },
                    kLoading + notice("Found directory: 85\\x1b[2J") +
                        notice("Entering directory: mapTiles/14/85\\x1b[2J") +
                        notice("Found file or directory: 7\\n[notice ] Loaded Image offline, key: 14_1_1\\n.jpg") +
                        notice("Loaded Image offline, key: 14_85\\x1b[2J_7\\n[notice ] Loaded Image offline, key: "
                               "14_1_1\\n"),
                    {"14_85\x1b[2J_7\n[notice ] Loaded Image offline, key: 14_1_1\n"}, ""},
        PreloadCase{"a damaged file's line names it escaped",
                    [](const ScratchData& s) {
                        const std::string jpeg = tileJpegBytes(ofColor(200, 0, 0), 256, "14/8536/5");
                        stored(s, "mapTiles/14/8536/5\r\x07.jpg", jpeg.substr(0, jpeg.size() / 2));
                    },
                    oneFile("8536", "5\\r\\x07.jpg") + notice("Loaded Image offline, key: 14_8536_5\\r\\x07"),
                    {"14_8536_5\r\x07"},
                    "[ error ] ofImage: load(): \"DATA/mapTiles/14/8536/5\\r\\x07.jpg\" may be damaged: "
                    "Premature end of JPEG file\n"},
        PreloadCase{"a file directly in the zoom folder",
                    [](const ScratchData& s) {
                        fs::create_directories(s.path("mapTiles/14"));
                        s.write("mapTiles/14/readme.txt", "notes");
                    },
                    kLoading + notice("Found directory: readme.txt"), {}, ""},
        PreloadCase{"a folder inside an x folder is not entered",
                    [](const ScratchData& s) { tile(s, "mapTiles/14/8536/inner/5.jpg"); },
                    oneFile("8536", "inner"), {}, ""},
        PreloadCase{"a file that does not decode",
                    [](const ScratchData& s) {
                        fs::create_directories(s.path("mapTiles/14/8536"));
                        s.write("mapTiles/14/8536/9.jpg", "<html>not a tile</html>");
                    },
                    oneFile("8536", "9.jpg"),
                    {},
                    "[ error ] ofImage: load(): \"DATA/mapTiles/14/8536/9.jpg\" is not an image format that can be "
                    "read (a tile is a JPEG, PNG or WebP file)\n"},
        PreloadCase{"a JPEG cut short is loaded, its trouble said once",
                    [](const ScratchData& s) {
                        const std::string jpeg = tileJpegBytes(ofColor(200, 0, 0), 256, "14/8536/5");
                        s.write("mapTiles/14/8536/5.jpg", jpeg.substr(0, jpeg.size() * 6 / 10));
                    },
                    oneFile("8536", "5.jpg") + notice("Loaded Image offline, key: 14_8536_5"),
                    {"14_8536_5"},
                    "[ error ] ofImage: load(): \"DATA/mapTiles/14/8536/5.jpg\" may be damaged: "
                    "Premature end of JPEG file\n"},
        PreloadCase{"a JPEG damaged in its middle is loaded, its trouble said once",
                    [](const ScratchData& s) {
                        std::string jpeg = tileJpegBytes(ofColor(200, 0, 0), 256, "14/8536/5");
                        jpeg.insert((jpeg.find("\xFF\xDA") + jpeg.size()) / 2, "\xFF\xD5");  // a stray restart marker
                        s.write("mapTiles/14/8536/5.jpg", jpeg);
                    },
                    oneFile("8536", "5.jpg") + notice("Loaded Image offline, key: 14_8536_5"),
                    {"14_8536_5"},
                    "[ error ] ofImage: load(): \"DATA/mapTiles/14/8536/5.jpg\" may be damaged: "
                    "Corrupt JPEG data: premature end of data segment\n"},
        // A few hundred bytes each, whose frame header (past stray bytes) claims more than 150 M
        // pixels: decoded, they took 0.8–4.4 GB and 5–17 s.
        PreloadCase{"oom1.jpg, claiming 39216 × 58152", storedClaim("oom1.jpg"), oneFile("8536", "5.jpg"), {},
                    largerThanATile("39216 x 58152")},
        PreloadCase{"slow1.jpg, claiming 39216 × 4136", storedClaim("slow1.jpg"), oneFile("8536", "5.jpg"), {},
                    largerThanATile("39216 x 4136")},
        PreloadCase{"slow2.jpg, claiming 39216 × 10024", storedClaim("slow2.jpg"), oneFile("8536", "5.jpg"), {},
                    largerThanATile("39216 x 10024")},
        // A file larger than a tile can be is refused by its size, unread.
        PreloadCase{"a file of more bytes than a tile",
                    [](const ScratchData& s) {
                        storedClaim("oom1.jpg")(s);
                        fs::resize_file(s.path("mapTiles/14/8536/5.jpg"), (std::uintmax_t{2} << 20) + 1);
                    },
                    oneFile("8536", "5.jpg"), {},
                    "[ error ] ofImage: load(): \"DATA/mapTiles/14/8536/5.jpg\" is 2097153 bytes, more than a tile "
                    "may be (2097152)\n"},
        PreloadCase{"a JPEG without a frame header",
                    [](const ScratchData& s) { stored(s, "mapTiles/14/8536/5.jpg", "\xFF\xD8\xFF\xDA"); },
                    oneFile("8536", "5.jpg"), {},
                    "[ error ] ofImage: load(): \"DATA/mapTiles/14/8536/5.jpg\" is not a JPEG "
                    "(the JPEG data has a scan before its frame header)\n"}));

// A tile cut short holds no more memory than a whole one: 200 textured tiles cut at 99 % held
// 401 MiB, twice as much as whole ones (201 MiB), when a second decoder took a second share of
// the pool block for each.
TEST_F(MapViewTest, TilesCutShortHoldNoMoreMemoryThanWholeOnes) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer keeps freed memory resident in its quarantine";
    ofPixels pixels(512, 512, 3);
    for (int i = 0; i < 200; ++i) {
        paintTexturedTile(pixels, i);
        const std::string name = std::to_string(8000 + i / 25) + "/" + std::to_string(5000 + i % 25) + ".jpg";
        fs::create_directories(fs::path(scratch.path("mapTiles/15/" + name)).parent_path());
        ASSERT_TRUE(ofSaveImage(pixels, "mapTiles/15/" + name));
        const std::string whole = scratch.read("mapTiles/15/" + name);
        stored(scratch, "mapTiles/16/" + name, whole.substr(0, whole.size() * 99 / 100));
    }
    MapDisplay view;
    // Cut tiles first: memory the heap keeps from their pass can only make the whole ones' look less.
    double grown[2] = {0, 0};
    for (const int zoom : {16, 15}) {
        LogCapture quiet;
        const long before = processStatusKilobytes("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        view.loadOfflineTiles(zoom);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        grown[zoom - 15] = static_cast<double>(processStatusKilobytes("VmRSS") - before) / 1024.0;
        EXPECT_EQ(cachedKeys().size(), 200u);
        EXPECT_EQ(quiet.standardError().empty(), zoom == 15);
        std::fprintf(stderr, "200 tiles %s: resident %+.0f MiB, %.0f ms\n", zoom == 16 ? "cut at 99 %" : "whole",
                     grown[zoom - 15], took.count());
        tileCache().clear();
    }
    EXPECT_LT(grown[1], grown[0] * 1.1) << "cut tiles against whole ones, MiB";
}

TEST_F(MapViewTest, MissingZoomFolderIsAnError) {
    MapDisplay view;
    LogCapture log;
    view.loadOfflineTiles(14);
    EXPECT_EQ(log.standardOutput(), "");
    EXPECT_EQ(log.standardError(), "[ error ] Directory does not exist: mapTiles/14/\n");
    EXPECT_TRUE(cachedKeys().empty());
}

// When 5.jpg and 5.png both decode, the one listed later holds the key.
TEST_F(MapViewTest, LaterListedFileReplacesTheEarlierOne) {
    tile(scratch, "mapTiles/14/8/5.jpg", ofColor(255, 0, 0));
    tile(scratch, "mapTiles/14/8/5.png", ofColor(0, 0, 255));
    std::string last;
    for (const auto& entry : fs::directory_iterator(scratch.path("mapTiles/14/8"))) last = entry.path().filename();
    MapDisplay view;
    LogCapture log;
    view.loadOfflineTiles(14);
    ASSERT_EQ(cachedKeys(), std::set<std::string>{"14_8_5"});
    ofImage expected;
    ASSERT_TRUE(expected.load(scratch.path("mapTiles/14/8/" + last)));
    rec->clear();
    tileCache()["14_8_5"].draw(0, 0, 1, 1);
    expected.draw(0, 0, 1, 1);
    const auto images = rec->ofKind(ofPrimitiveKind::Image);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->image->rgba, images[1]->image->rgba);
}

// Decoding runs in parallel, yet the log and the cache are those of one pass in listing order,
// the image loader's errors included, and each tile holds the pixels a load of its own gives.
TEST_F(MapViewTest, ParallelDecodeKeepsTheListingOrder) {
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 12; ++y) {
            const std::string name = "mapTiles/14/" + std::to_string(x) + "/" + std::to_string(y) + ".jpg";
            if (y % 5 == 3) {
                fs::create_directories(fs::path(scratch.path(name)).parent_path());
                scratch.write(name, "broken " + name);
            } else {
                tile(scratch, name, tileColour(x, y));
            }
        }
    }
    std::string expectedOut = kLoading, expectedErr;
    std::set<std::string> expectedKeys;
    for (const auto& xEntry : fs::directory_iterator(scratch.path("mapTiles/14"))) {
        const std::string x = xEntry.path().filename();
        expectedOut += notice("Found directory: " + x) + notice("Entering directory: mapTiles/14/" + x);
        for (const auto& file : fs::directory_iterator(xEntry.path())) {
            const std::string name = file.path().filename();
            const std::string stem = name.substr(0, name.rfind('.'));
            expectedOut += notice("Found file or directory: " + name);
            if (std::stoi(stem) % 5 == 3) {
                // What a one-by-one load logs for it.
                LogCapture single;
                ofImage().load(file.path().string());
                expectedErr += single.standardError();
                continue;
            }
            expectedOut += notice("Loaded Image offline, key: 14_" + x + "_" + stem);
            expectedKeys.insert("14_" + x + "_" + stem);
        }
    }
    MapDisplay view;
    LogCapture log;
    view.loadOfflineTiles(14);
    EXPECT_EQ(log.standardOutput(), expectedOut);
    EXPECT_EQ(log.standardError(), expectedErr);
    EXPECT_EQ(cachedKeys(), expectedKeys);
    for (const auto& [key, image] : tileCache()) {
        SCOPED_TRACE(key);
        const std::string x = key.substr(3, key.rfind('_') - 3), y = key.substr(key.rfind('_') + 1);
        ofImage single;
        ASSERT_TRUE(single.load("mapTiles/14/" + x + "/" + y + ".jpg"));
        rec->clear();
        image.draw(0, 0, 1, 1);
        single.draw(0, 0, 1, 1);
        const auto images = rec->ofKind(ofPrimitiveKind::Image);
        ASSERT_EQ(images.size(), 2u);
        EXPECT_TRUE(images[0]->image->rgba == images[1]->image->rgba);
    }
}

}  // namespace

namespace {

// A file in the tile folder is decoded only when its own bytes show a tile: anything else is one
// line that names it, before any decoder sees it, within a tile's time and memory. Each preload
// runs in a child process with a time limit: an XBM of 70 bytes once kept the start busy for good.
// No library writes to standard error beside the logger.
TEST_F(MapViewTest, StoredFileThatIsNoTileIsOneLineWithinATilesCost) {
    for (const StoredFileCase& c : storedFileCases()) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(scratch.path("mapTiles/14"), ec);
        tileCache().clear();
        const std::string relative = "mapTiles/14/8536/" + c.fileName;
        stored(scratch, relative, c.bytes);
        const std::string stem = c.fileName.substr(0, c.fileName.rfind('.'));
        const std::optional<std::string> report = inChildProcess(20, [&] {
            MapDisplay view;
            std::string text = loadReport([&] { view.loadOfflineTiles(14); });
            return text + (cachedKeys().count("14_8536_" + stem) ? "stored" : "not stored");
        });
        ASSERT_TRUE(report.has_value()) << "the preload did not end within 20 s";
        // Standard error first, then standard output, then what reached the process's own
        // standard error outside the logger: nothing.
        const std::string line =
            c.why.empty() ? "" : "[ error ] ofImage: load(): \"" + scratch.path(relative) + "\" " + c.why + "\n";
        const std::string expected = line + oneFile("8536", c.fileName) +
                                     (c.loads() ? notice("Loaded Image offline, key: 14_8536_" + stem) : "");
        const size_t figures = report->rfind("--\n");
        EXPECT_EQ(report->substr(0, figures), expected + "--\n");
        double ms = 0, mb = 0;
        std::sscanf(report->c_str() + figures + 3, "%lf %lf", &ms, &mb);
        std::fprintf(stderr, "preload of %s (%zu bytes): %.2f ms, resident peak %+.1f MB\n", c.name.c_str(),
                     c.bytes.size(), ms, mb);
        EXPECT_LT(mb, 50);
        EXPECT_LT(ms, 1000);  // a guard against a decoder that runs on; the figures are measured above
        EXPECT_NE(report->find(c.loads() ? "\nstored" : "\nnot stored"), std::string::npos);
    }
}

}  // namespace
