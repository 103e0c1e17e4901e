// The tile fetch against a real HTTPS tile service on 127.0.0.1, with a throwaway certificate
// authority, started by the test. The server records every request's path and query.
#include <FreeImage.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "HttpsTestServer.h"
#include "LogCapture.h"
#include "MapDisplay.h"
#include "MapTestSupport.h"
#include "ChildProcess.h"
#include "CountingListener.h"
#include "HostileJpegs.h"
#include "StoredFileCases.h"
#include "TileImages.h"
#include "TileServicePacing.h"
#include "ofHttpInternal.h"
#include "ofJpegFrame.h"

namespace {

namespace fs = std::filesystem;

const std::string kToken = "SECRET-TOKEN-42";
const std::string kTilePath = "/v4/mapbox.satellite/14/8536/5892@2x.jpg90?access_token=" + kToken;
const std::string kTileFile = "mapTiles/14/8536/5892.jpg";
// A position in the tile 14/8536/5892, whose view of 4 × 4 tiles spans x 8534 to 8537 and y 5890
// to 5893.
constexpr float kViewLatitude = 45.0184f, kViewLongitude = 7.577037f;

// The view's tiles, column by column from the west, as the view asks for them.
std::vector<std::pair<int, int>> viewTiles() {
    std::vector<std::pair<int, int>> tiles;
    for (int x = 8534; x <= 8537; ++x)
        for (int y = 5890; y <= 5893; ++y) tiles.emplace_back(x, y);
    return tiles;
}

std::string tileFileOf(int x, int y) { return "mapTiles/14/" + std::to_string(x) + "/" + std::to_string(y) + ".jpg"; }

// What the service under `base` reads for a tile.
std::string requestOf(const std::string& base, int x, int y) {
    return base + "/v4/mapbox.satellite/14/" + std::to_string(x) + "/" + std::to_string(y) +
           "@2x.jpg90?access_token=" + kToken;
}

std::string viewTileBytes(int x, int y) { return tileJpegBytes(tileColour(x, y), 64); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

enum class Fill { OneColour, Gradient };

// A size × size picture of 1 (grey) or 3 channels in FreeImage's format, saved with its flags.
// One colour keeps even the JPEG of an 8192-pixel picture near 1 MB.
std::string encodedImage(FREE_IMAGE_FORMAT format, int size, int channels, Fill fill, int flags = 0) {
    FreeImage_Initialise(FALSE);
    FIBITMAP* dib = FreeImage_Allocate(size, size, 8 * channels);
    if (dib == nullptr) return "";
    for (int y = 0; y < size; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, y);
        for (int i = 0; i < size * channels; ++i)
            row[i] = static_cast<BYTE>(fill == Fill::OneColour ? 90 + 40 * (i % channels)
                                                               : i / channels * 3 + y * 5 + i % channels * 60);
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    std::string bytes;
    BYTE* data = nullptr;
    DWORD length = 0;
    if (FreeImage_SaveToMemory(format, dib, memory, flags) && FreeImage_AcquireMemory(memory, &data, &length))
        bytes.assign(reinterpret_cast<const char*>(data), length);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return bytes;
}

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(KAVEL_SOURCE_DIR) + "/tests/fixtures/jpeg-claims/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The peak of this process's resident memory (VmHWM), in kB; -1 when it cannot be read.
long peakMemoryKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Lowers the peak to the memory resident now, so that the next peak is that of what follows.
bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return !clear.fail();
}

// Decoded, the hostile answers below raised the peak by 256 MiB (8192 × 8192) to 4.3 GiB
// (oom1.jpg); refused, by 30 MiB at most (the endless body, when it was cut at 16 MiB, as its
// buffer grew).
constexpr long kMostPeakGrowthKb = 128 << 10;

class TileFetchTest : public MapViewTest {
protected:
    static void SetUpTestSuite() {
        authority = std::make_unique<TestAuthority>();
        if (!authority->ready()) return;
        files = (fs::temp_directory_path() / ("kavel-tile-service-" + std::to_string(getpid()))).string();
        served = tileJpegBytes(ofColor(10, 200, 30), 64);
        const std::string labelled = tileJpegBytes(ofColor(10, 200, 30), 256, "14/8536/5892");
        serve("good", served);
        for (const auto& [x, y] : viewTiles()) serve("view", viewTileBytes(x, y), x, y);
        serve("html", "<html>quota exceeded</html>");
        // Answered with status 200 and a Content-Length that matches: only the bytes show the cut.
        serve("cut", labelled.substr(0, labelled.size() * 6 / 10));
        serve("unended", labelled.substr(0, labelled.size() - 2));
        // Answers that no decoder but libjpeg may see, nor libjpeg past the frame header.
        serve("jpeg8192", encodedImage(FIF_JPEG, 8192, 3, Fill::OneColour));
        serve("jpeg2048", encodedImage(FIF_JPEG, 2048, 3, Fill::OneColour));
        serve("png", encodedImage(FIF_PNG, 512, 3, Fill::Gradient));
        serve("ppm", encodedImage(FIF_PPM, 512, 3, Fill::Gradient));
        const std::string bmp = encodedImage(FIF_BMP, 512, 3, Fill::Gradient);
        serve("bmp", bmp);
        serve("bmp-cut", bmp.substr(0, bmp.size() * 6 / 10));
        for (const char* claim : {"oom1", "slow1", "slow2"}) serve(claim, fixture(std::string(claim) + ".jpg"));
        // Answers within a tile's size whose decoding would cost far more than a tile's: seconds
        // for repeated scans or thousands of marker segments, gigabytes of disk for padding.
        serve("repeated-100k", progressiveWithLastScanRepeated(100000));
        serve("repeated-1m", progressiveWithLastScanRepeated(1000000));
        serve("grey-tail", greyProgressiveWithTailRepeated(1));
        serve("comments", jpegWithEmptyComments(25000));
        serve("scans-25", progressiveWithScans(25));
        serve("padded", jpegPaddedTo(size_t{16} << 20));
        serve("padded-1m", jpegPaddedTo(size_t{1} << 20));
        serve("padded-2m", jpegPaddedTo(kMostTileBytes));
        serve("padded-2m-and-1", jpegPaddedTo(kMostTileBytes + 1));
        JpegRecipe arithmetic;
        arithmetic.arithmetic = true;
        serve("arithmetic", encodedJpeg(arithmetic));
        // CA settings that can never be read.
        fs::create_directories(authority->file("a-folder.pem"));
        std::ofstream(authority->file("empty.pem"));
        server = std::make_unique<HttpsTestServer>(authority->file("loopback.pem"), authority->file("loopback.key"),
                                                   files);
    }
    // The tile 14/x/y of the service under /files/<folder>.
    static void serve(const std::string& folder, const std::string& bytes, int x = 8536, int y = 5892) {
        const std::string tileFolder = files + "/" + folder + "/v4/mapbox.satellite/14/" + std::to_string(x);
        fs::create_directories(tileFolder);
        std::ofstream(tileFolder + "/" + std::to_string(y) + "@2x.jpg90", std::ios::binary) << bytes;
    }
    static void TearDownTestSuite() {
        server.reset();
        authority.reset();
        std::error_code ec;
        fs::remove_all(files, ec);
        ofSetHttpCaFile("");
    }

    void SetUp() override {
        MapViewTest::SetUp();
        ASSERT_TRUE(authority->ready()) << authority->problem();
        ASSERT_GT(server->getPort(), 0) << "the tile service did not start";
        requestsBefore = server->requests().size();
    }
    void TearDown() override {
        ofHttpInternal::restoreDefaultTimeouts();
        MapViewTest::TearDown();
    }

    // A view set up with the token and the service at `base` on the test server ("" for none).
    void build(const std::string& base, const std::string& caFile = "ca.pem") {
        buildWithAddress(base.empty() ? "" : server->url(base), caFile);
    }
    // The same with the setting's text as given.
    void buildWithAddress(const std::string& address, const std::string& caFile = "ca.pem",
                          const std::string& token = kToken) {
        std::string text = "[MAP]\r\nMAP_BOX TOKEN=" + token + "\r\nTILE_SERVICE_CA_FILE=" + authority->file(caFile);
        if (!address.empty()) text += "\r\nTILE_SERVICE_URL=" + address;
        scratch.write("settings.ini", text);
        view = std::make_unique<MapDisplay>();
        view->setup();
    }
    // A start of the program anew: nothing in memory, nothing said yet.
    void restart(const std::string& base) {
        tileCache().clear();
        forgetTileServiceReports();
        resetTileServicePacing();
        build(base);
    }
    // The fetch of a tile of the view in a frame of its own, as the first of that frame: what the
    // test's earlier fetches took counts against no budget of its.
    void fetchInAFrame(int x = 8536, int y = 5892) {
        ofBeginFrame();
        view->fetchTile(x, y, 14);
    }
    // One frame as the main loop makes it, the aircraft at the view's position: a new frame
    // number, the update, the drawing. Returns how long it took, in ms.
    double drawFrame() {
        FlightData data;
        data.latitude.value = data.latitude.min = data.latitude.max = kViewLatitude;
        data.longitude.value = data.longitude.min = data.longitude.max = kViewLongitude;
        const auto start = std::chrono::steady_clock::now();
        ofBeginFrame();
        view->update(data);
        view->draw();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // The view's tiles that are stored and drawable.
    int tilesStored() const {
        int stored = 0;
        for (const auto& [x, y] : viewTiles()) {
            const auto entry = tileCache().find(MapDisplay::tileKey(x, y, 14));
            stored += entry != tileCache().end() && entry->second.isAllocated() &&
                      scratch.read(tileFileOf(x, y)) == viewTileBytes(x, y);
        }
        return stored;
    }
    std::vector<std::string> newRequests() const {
        const std::vector<std::string> all = server->requests();
        return {all.begin() + static_cast<long>(requestsBefore), all.end()};
    }
    bool tileFolderHoldsOnly(const std::set<std::string>& names) const {
        std::set<std::string> found;
        for (const auto& e : fs::directory_iterator(scratch.path("mapTiles/14/8536"))) found.insert(e.path().filename());
        return found == names;
    }
    void expectNoTokenIn(const LogCapture& log, const std::string& token = kToken) const {
        EXPECT_EQ(log.standardOutput().find(token), std::string::npos) << log.standardOutput();
        EXPECT_EQ(log.standardError().find(token), std::string::npos) << log.standardError();
    }

    static std::unique_ptr<TestAuthority> authority;
    static std::unique_ptr<HttpsTestServer> server;
    static std::string files, served;
    std::unique_ptr<MapDisplay> view;
    size_t requestsBefore = 0;
};

std::unique_ptr<TestAuthority> TileFetchTest::authority;
std::unique_ptr<HttpsTestServer> TileFetchTest::server;
std::string TileFetchTest::files, TileFetchTest::served;

// Trailing slashes of the base address are dropped, so the path is exactly the one the service knows.
TEST_F(TileFetchTest, DownloadedTileIsStoredByteForByteAndLoaded) {
    for (const std::string base : {"/files/good", "/files/good/", "/files/good//"}) {
        SCOPED_TRACE(base);
        std::error_code ec;
        fs::remove_all(scratch.path("mapTiles/14"), ec);
        tileCache().clear();
        requestsBefore = server->requests().size();
        build(base);
        LogCapture log;
        fetchInAFrame();
        EXPECT_EQ(newRequests(), std::vector<std::string>{"/files/good" + kTilePath});
        EXPECT_EQ(view->getLastUrl(), server->url("/files/good") + kTilePath);
        EXPECT_EQ(scratch.read(kTileFile), served);
        EXPECT_TRUE(tileFolderHoldsOnly({"5892.jpg"}));
        EXPECT_TRUE(tileCache()["14_8536_5892"].isAllocated());
        EXPECT_EQ(log.standardOutput(), "[notice ] Loaded existing file: " + kTileFile + "\n");
        EXPECT_EQ(log.standardError(), "");
        expectNoTokenIn(log);
    }
}

// The JPEGs a tile service sends, at the size asked for and at half of it, are stored as they came.
TEST_F(TileFetchTest, DownloadedJpegOfEveryCommonKindIsStored) {
    const struct {
        const char* kind;
        int channels, flags;
        char frameMarker, components, firstSampling;  // of the frame header, to show the kind was made
    } kinds[] = {
        {"baseline", 3, JPEG_DEFAULT, '\xC0', 3, 0x22},
        {"progressive", 3, JPEG_PROGRESSIVE, '\xC2', 3, 0x22},
        {"grey", 1, JPEG_DEFAULT, '\xC0', 1, 0x11},
        {"4:4:4", 3, JPEG_SUBSAMPLING_444, '\xC0', 3, 0x11},
    };
    for (const auto& k : kinds) {
        for (const int size : {512, 256}) {
            SCOPED_TRACE(std::string(k.kind) + " " + std::to_string(size));
            const std::string bytes = encodedImage(FIF_JPEG, size, k.channels, Fill::Gradient, k.flags);
            const char side[] = {static_cast<char>(size >> 8), static_cast<char>(size & 0xFF)};
            const std::string frame = std::string("\xFF") + k.frameMarker +
                                      std::string{0, static_cast<char>(8 + 3 * k.components), 8} + side[0] + side[1] +
                                      side[0] + side[1] + k.components + '\x01' + k.firstSampling;
            ASSERT_NE(bytes.find(frame), std::string::npos) << "no " << k.kind << " frame header";
            serve("kinds", bytes);
            std::error_code ec;
            fs::remove_all(scratch.path("mapTiles/14"), ec);
            tileCache().clear();
            build("/files/kinds");
            LogCapture log;
            fetchInAFrame();
            EXPECT_EQ(scratch.read(kTileFile), bytes);
            EXPECT_EQ(tileCache()["14_8536_5892"].getWidth(), static_cast<float>(size));
            EXPECT_EQ(log.standardOutput(), "[notice ] Loaded existing file: " + kTileFile + "\n");
            EXPECT_EQ(log.standardError(), "");
        }
    }
}

// What else tile services and encoders send is stored as it came too: grey progressive, the
// largest real tile (a detailed 1024 × 1024 photo at quality 100, 4:4:4), a comment, Exif data
// (even of overlapping directories: no Exif reader ever runs), a progressive file of exactly
// the scans a tile may have.
TEST_F(TileFetchTest, DownloadedJpegOfEveryKindWithinATilesLimitsIsStored) {
    JpegRecipe comment, exif;
    comment.comment = "kavel";
    exif.exif = std::string("Exif\0\0II*\0\x08\0\0\0\0\0\0\0\0\0", 20);
    const struct {
        const char* kind;
        std::string bytes;
        int side;
    } kinds[] = {
        {"grey progressive", greyProgressiveWithTailRepeated(0), 512},
        {"4:4:4 at quality 100", baselineFine(1024), 1024},
        {"with a comment", encodedJpeg(comment), 1024},
        {"with Exif", encodedJpeg(exif), 1024},
        {"with Exif of 1,817 overlapping directories", jpegWithOverlappingExif(1817), 1024},
        {"progressive of 24 scans", progressiveWithScans(24), 1024},
        {"grey progressive of 24 scans", progressiveWithScans(24, true), 1024},
        {"every band bit by bit, 24 scans", finestProgression(24), 1024},
        {"dense luma bit by bit, 24 scans", densestProgression(24), 1024},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        serve("kinds", k.bytes);
        std::error_code ec;
        fs::remove_all(scratch.path("mapTiles/14"), ec);
        tileCache().clear();
        build("/files/kinds");
        LogCapture log;
        const auto began = std::chrono::steady_clock::now();
        fetchInAFrame();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
        fprintf(stderr, "%s (%zu bytes): fetched in %.1f ms\n", k.kind, k.bytes.size(), took.count());
        EXPECT_EQ(scratch.read(kTileFile), k.bytes);
        EXPECT_EQ(tileCache()["14_8536_5892"].getWidth(), static_cast<float>(k.side));
        EXPECT_EQ(log.standardOutput(), "[notice ] Loaded existing file: " + kTileFile + "\n");
        EXPECT_EQ(log.standardError(), "");
    }
}

// A tile cache filled on the ground may be copied for the aircraft's account: a downloaded tile
// is made as any new file is (0666 less the umask), not private as the settings file is.
TEST_F(TileFetchTest, DownloadedTileGetsTheModeOfAnyNewFile) {
    for (const auto& [mask, mode] : {std::pair{0022u, 0644u}, std::pair{0077u, 0600u}}) {
        SCOPED_TRACE(mask);
        std::error_code ec;
        fs::remove_all(scratch.path("mapTiles/14"), ec);
        tileCache().clear();
        build("/files/good");
        const mode_t previousMask = umask(mask);
        fetchInAFrame();
        umask(previousMask);
        struct stat status {};
        ASSERT_EQ(stat(scratch.path(kTileFile).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
}

TEST_F(TileFetchTest, NotFoundStoresNothing) {
    build("/files/none");
    LogCapture log;
    fetchInAFrame();
    EXPECT_EQ(newRequests().size(), 1u);
    EXPECT_EQ(log.standardError(), "[ error ] Failed to fetch map tile: HTTP status 404 (tile 14/8536/5892)\n");
    EXPECT_TRUE(tileFolderHoldsOnly({}));  // the folder is made all the same
    EXPECT_FALSE(MapDisplay::hasTile(8536, 5892, 14));
}

// A stored file is read as it is, never replaced by a download; its trouble, if any, is one
// line that names it.
TEST_F(TileFetchTest, StoredFileIsReadWithoutARequest) {
    const std::string jpeg = tileJpegBytes(ofColor(0, 0, 255), 256, "14/8536/5892");
    const auto claim = [](const std::string& name) {
        std::ifstream in(std::string(KAVEL_SOURCE_DIR) + "/tests/fixtures/jpeg-claims/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    const auto largerThanATile = [](const std::string& size) {
        return "[ error ] ofImage: load(): \"PATH\" is a JPEG of " + size +
               " pixels, larger than a tile may be (1024 on each side)\n";
    };
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
        std::string err;  // "PATH" standing for the file's absolute path
    } cases[] = {
        {"a tile", jpeg, true, ""},
        {"a JPEG cut short", jpeg.substr(0, jpeg.size() * 6 / 10), true,
         "[ error ] ofImage: load(): \"PATH\" may be damaged: Premature end of JPEG file\n"},
        {"an error page", "<html>quota exceeded</html>", false,
         "[ error ] ofImage: load(): \"PATH\" is not an image format that can be read (a tile is a JPEG, PNG or WebP "
         "file)\n"},
        // A few hundred bytes each, whose frame header claims more than 150 M pixels.
        {"oom1.jpg", claim("oom1.jpg"), false, largerThanATile("39216 x 58152")},
        {"slow1.jpg", claim("slow1.jpg"), false, largerThanATile("39216 x 4136")},
        {"slow2.jpg", claim("slow2.jpg"), false, largerThanATile("39216 x 10024")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tileCache().clear();
        build("/files/good");
        scratch.write(kTileFile, c.bytes);
        std::string err = c.err;
        if (!err.empty()) err.replace(err.find("PATH"), 4, scratch.path(kTileFile));
        LogCapture log;
        fetchInAFrame();
        EXPECT_TRUE(newRequests().empty());
        EXPECT_EQ(view->getLastUrl(), server->url("/files/good") + kTilePath);
        EXPECT_EQ(log.standardOutput(), c.loads ? "[notice ] Loaded existing file: " + kTileFile + "\n" : "");
        EXPECT_EQ(log.standardError(), err);
        EXPECT_EQ(MapDisplay::hasTile(8536, 5892, 14), c.loads);
        EXPECT_EQ(scratch.read(kTileFile), c.bytes);
    }
}

// A stored file that no tile is, read by a fetch, is one line that names it, within a tile's
// time and memory, and still no request is sent. Each fetch runs in a child process with a time
// limit: an XBM of 70 bytes once kept the loader busy for good.
TEST_F(TileFetchTest, StoredFileThatIsNoTileIsOneLineWithoutARequest) {
    for (const StoredFileCase& c : storedFileCases()) {
        SCOPED_TRACE(c.name);
        tileCache().clear();
        build("/files/good");
        scratch.write(kTileFile, c.bytes);
        const std::optional<std::string> report = inChildProcess(20, [&] {
            std::string text = loadReport([&] { view->fetchTile(8536, 5892, 14); });
            return text + (MapDisplay::hasTile(8536, 5892, 14) ? "stored" : "not stored");
        });
        ASSERT_TRUE(report.has_value()) << "the fetch did not end within 20 s";
        const std::string expected =
            (c.why.empty() ? "" : "[ error ] ofImage: load(): \"" + scratch.path(kTileFile) + "\" " + c.why + "\n") +
            (c.loads() ? "[notice ] Loaded existing file: " + kTileFile + "\n" : "");
        const size_t figures = report->rfind("--\n");
        EXPECT_EQ(report->substr(0, figures), expected + "--\n");
        double ms = 0, mb = 0;
        std::sscanf(report->c_str() + figures + 3, "%lf %lf", &ms, &mb);
        std::fprintf(stderr, "fetch of stored %s: %.2f ms, resident peak %+.1f MB\n", c.name.c_str(), ms, mb);
        EXPECT_LT(mb, 50);
        EXPECT_LT(ms, 1000);  // a guard against a decoder that runs on; the figures are measured above
        EXPECT_NE(report->find(c.loads() ? "\nstored" : "\nnot stored"), std::string::npos);
        EXPECT_TRUE(newRequests().empty());
    }
}

// An error page with status 200, an endless body, or a JPEG cut short with a Content-Length to
// match must not take the tile's place: it would spoil the tile in every later run. Nor may an
// image of another format, or a JPEG larger than a tile: stored, it would be decoded at every
// start, and a hostile one takes gigabytes. An answer of more bytes than a tile may have is
// received only that far. No file is left, not even a temporary one, the decoders take no memory
// for the pixels, the service is not made to rest (no notice), and the next start asks again.
TEST_F(TileFetchTest, AnswerThatIsNoWholeTileLeavesNoFile) {
    const std::string answer = "[ error ] Failed to fetch map tile: the answer for mapTiles/14/8536/5892.jpg ";
    const std::string notJpeg = answer + "is not a JPEG (it does not begin with a JPEG start-of-image marker)\n";
    const auto tooLarge = [&](const std::string& size) {
        return answer + "is a JPEG of " + size + " pixels, larger than a tile may be (1024 on each side)\n";
    };
    const std::string cutShort = "the JPEG data does not end with its end-of-image marker";
    const std::string pastTheCap =
        answer + "is more than 2097152 bytes (of body, after transfer decoding), more than a tile may be\n";
    const std::string sentAgain = "is a JPEG whose scans send a coefficient again, which no encoder does\n";
    // A flat tile's first end-of-image marker is its own (the padding holds the second).
    const auto paddedBeyondItsEnd = [&](size_t size) {
        const std::string padded = jpegPaddedTo(size);
        const size_t zeros = padded.size() - (padded.find("\xFF\xD9") + 2);
        return answer + "has " + std::to_string(zeros) + " bytes after its end-of-image marker\n";
    };
    const struct {
        const char* base;
        std::string line;
    } cases[] = {
        {"/files/html", notJpeg},
        {"/endless", pastTheCap},
        {"/large", pastTheCap},
        {"/files/cut", answer + "is incomplete or damaged (" + cutShort + ")\n"},
        {"/files/unended", answer + "is incomplete or damaged (" + cutShort + ")\n"},
        {"/files/png", notJpeg},
        {"/files/bmp", notJpeg},
        {"/files/ppm", notJpeg},
        {"/files/bmp-cut", notJpeg},
        {"/files/jpeg8192", tooLarge("8192 x 8192")},
        {"/files/jpeg2048", tooLarge("2048 x 2048")},
        {"/files/oom1", tooLarge("39216 x 58152")},
        {"/files/slow1", tooLarge("39216 x 4136")},
        {"/files/slow2", tooLarge("39216 x 10024")},
        {"/files/repeated-100k", answer + sentAgain},
        {"/files/repeated-1m", answer + sentAgain},
        {"/files/grey-tail", answer + sentAgain},
        {"/files/scans-25", answer + "is a JPEG of more scans than a tile may have (24)\n"},
        {"/files/comments", answer + "is a JPEG of more marker segments than a tile may have (256)\n"},
        {"/files/padded", pastTheCap},
        {"/files/padded-2m-and-1", pastTheCap},
        {"/files/padded-2m", paddedBeyondItsEnd(kMostTileBytes)},  // the whole answer comes
        {"/files/padded-1m", paddedBeyondItsEnd(size_t{1} << 20)},
        {"/files/arithmetic",
         answer + "is a JPEG of a coding that a tile does not have (arithmetic, lossless or hierarchical)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        std::error_code ec;
        fs::remove_all(scratch.path("mapTiles/14"), ec);  // each case from an empty cache
        requestsBefore = server->requests().size();
        for (int start = 0; start < 2; ++start) {
            restart(c.base);
            LogCapture log;
            ASSERT_TRUE(resetPeakMemory());
            const long before = peakMemoryKb();
            const auto began = std::chrono::steady_clock::now();
            fetchInAFrame();
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
            const long growth = peakMemoryKb() - before;
            fprintf(stderr, "%s, start %d: fetched in %.1f ms, peak memory +%ld kB\n", c.base, start + 1, took.count(),
                    growth);
            EXPECT_LT(growth, kMostPeakGrowthKb);
            EXPECT_LT(took.count(), 1000);  // a guard against a frame held by the decoder; measured above
            EXPECT_EQ(log.standardError(), c.line);
            EXPECT_EQ(log.standardOutput(), "");
            EXPECT_TRUE(tileFolderHoldsOnly({}));
            EXPECT_FALSE(MapDisplay::hasTile(8536, 5892, 14));
            expectNoTokenIn(log);
        }
        EXPECT_EQ(newRequests().size(), 2u) << "one request at each start";
    }
}

TEST_F(TileFetchTest, UntrustedCertificateIsRefused) {
    build("/files/good", "stranger.pem");
    LogCapture log;
    fetchInAFrame();
    EXPECT_EQ(log.standardError().rfind("[ error ] Failed to fetch map tile: SSL certificate problem", 0), 0u)
        << log.standardError();
    EXPECT_NE(log.standardError().find(" (tile 14/8536/5892)\n"), std::string::npos) << log.standardError();
    EXPECT_TRUE(tileFolderHoldsOnly({}));
    expectNoTokenIn(log);
}

// Drawn frames ask for each of the 16 tiles once; the one the service has shows, the others
// stay blank without a second request. (Each frame starts one download at least, so 16 frames
// ask for them all.)
TEST_F(TileFetchTest, FramesRequestEachTileOnce) {
    build("/files/good");
    LogCapture log;
    for (int frame = 0; frame < 18; ++frame) drawFrame();
    EXPECT_EQ(newRequests().size(), 16u);
    EXPECT_EQ(cachedKeys().size(), 16u);
    EXPECT_EQ(rec->ofKind(ofPrimitiveKind::Image).size(), 1u);
    expectNoTokenIn(log);
}

// The token travels only over TLS: any address but an https one counts as no service, is said
// once at set-up for both views (MAP page and PFD minimap) without the token, and no connection
// is ever opened with it. So are settings that could never work: an address that is no address
// or would swallow the tile's path, a token that cannot go into a query, a CA file that cannot
// be read; each is one line that names the setting, never the address or the token, and none
// is said again for each tile. Without an address tiles come from the cache folder alone.
TEST_F(TileFetchTest, OnlyAnHttpsAddressIsUsed) {
    CountingListener listener;
    ASSERT_GT(listener.getPort(), 0);
    const std::string port = std::to_string(listener.getPort());
    const std::string plain = "127.0.0.1:" + port, https = "https://" + plain;
    const std::string refused = "[ error ] TILE_SERVICE_URL must begin with https://; map tiles are not downloaded\n";
    const std::string swallowsPath =
        "[ error ] TILE_SERVICE_URL must hold neither \"?\" nor \"#\" (the tile's path follows it); map tiles are not "
        "downloaded\n";
    const auto invalid = [](const std::string& why) {
        return "[ error ] TILE_SERVICE_URL is not a valid address (" + why + "); map tiles are not downloaded\n";
    };
    const std::string badToken =
        "[ error ] MAP_BOX TOKEN must hold no space or control character; map tiles are not downloaded\n";
    const auto unreadable = [&](const std::string& name, const std::string& why) {
        return "[ error ] TILE_SERVICE_CA_FILE cannot be read: " + authority->file(name) + " " + why +
               "; map tiles are not downloaded\n";
    };
    const struct {
        std::string address, out, err;
        std::string token = kToken;
        std::string caFile = "ca.pem";  // in the authority's folder
    } cases[] = {
        {"http://" + plain, "", refused},
        {"HTTP://" + plain + "/", "", refused},
        {"ftp://" + plain, "", refused},
        {plain, "", refused},
        {"https://", "", "[ error ] TILE_SERVICE_URL names no host after https://; map tiles are not downloaded\n"},
        {"", "[notice ] No tile service is configured (TILE_SERVICE_URL); map tiles come only from the cache folder "
             "mapTiles/\n", ""},
        {https + "/files/good#top", "", swallowsPath},
        {https + "/files/good?x=1", "", swallowsPath},
        {https + "/files/a b", "", invalid("Bad path")},
        {https + "/files/a\tb", "", invalid("Bad path")},
        {https + "/files/a\001b", "", invalid("Bad path")},
        {"https://%00:" + port + "/files/good", "", invalid("Bad hostname")},
        {https, "", badToken, "SECRET TOKEN-42"},
        {https, "", badToken, "SECRET\tTOKEN-42"},
        {https, "", badToken, "SECRET\x01TOKEN-42"},
        {https, "", badToken, "SECRET\x7FTOKEN-42"},
        {https, "", unreadable("missing.pem", "does not exist"), kToken, "missing.pem"},
        {https, "", unreadable("a-folder.pem", "is a folder"), kToken, "a-folder.pem"},
        {https, "", unreadable("empty.pem", "is empty"), kToken, "empty.pem"},
        {https + "/files?x", "", swallowsPath + badToken, "SECRET TOKEN-42"},  // each setting its own line
    };
    FlightData data;
    data.longitude.value = data.longitude.min = data.longitude.max = 7.6f;
    for (const auto& c : cases) {
        SCOPED_TRACE("address " + c.address + ", token " + c.token + ", CA file " + c.caFile);
        tileCache().clear();
        forgetTileServiceReports();
        const int connectionsBefore = listener.connections();
        LogCapture log;
        buildWithAddress(c.address, c.caFile, c.token);
        MapDisplay minimap;
        minimap.setup();
        for (int frame = 0; frame < 30; ++frame) {
            data.latitude.value = data.latitude.min = data.latitude.max = 45.05f + 0.003f * static_cast<float>(frame);
            view->update(data);
            minimap.update(data);
            rec->clear();
            view->draw();
            minimap.draw();
            EXPECT_EQ(rec->ofKind(ofPrimitiveKind::Polygon).size(), 2u);  // the display runs
        }
        EXPECT_EQ(listener.connections(), connectionsBefore);
        EXPECT_EQ(log.standardOutput(), c.out);
        EXPECT_EQ(log.standardError(), c.err);
        expectNoTokenIn(log, c.token);
        EXPECT_GT(cachedKeys().size(), 16u);  // the tiles met were tried, each once
    }
}

// The window asks only for tiles that exist, 0 to 2^zoom − 1 on each axis, column by column from
// the west; the others are marked tried. Nothing wraps across the antimeridian.
TEST_F(TileFetchTest, WindowRequestsOnlyTilesThatExist) {
    const struct {
        const char* name;
        int zoom;
        float latitude, longitude;
        std::vector<std::pair<int, int>> tiles;  // (x, y) in the order asked for
    } cases[] = {
        {"zoom 0: the one tile", 0, 0, 0, {{0, 0}}},
        {"zoom 1: all four", 1, 0, 0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {"the north edge", 3, 85.05f, 0, {{2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {5, 1}}},
        {"the south edge", 3, -85.05f, 0,
         {{2, 5}, {2, 6}, {2, 7}, {3, 5}, {3, 6}, {3, 7}, {4, 5}, {4, 6}, {4, 7}, {5, 5}, {5, 6}, {5, 7}}},
        {"longitude 180", 3, 0, 180, {{6, 2}, {6, 3}, {6, 4}, {6, 5}, {7, 2}, {7, 3}, {7, 4}, {7, 5}}},
        {"longitude -180", 3, 0, -180, {{0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}},
    };
    FlightData data;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tileCache().clear();
        MapSettings::instance().setZoom(c.zoom);
        build("/files/none");
        requestsBefore = server->requests().size();
        data.latitude.min = data.latitude.max = data.latitude.value = c.latitude;
        data.longitude.min = data.longitude.max = data.longitude.value = c.longitude;
        LogCapture log;
        for (int frame = 0; frame < 17; ++frame) {  // one download a frame at least
            ofBeginFrame();
            view->update(data);
            view->draw();
        }
        std::vector<std::string> expected;
        for (const auto& [x, y] : c.tiles)
            expected.push_back("/files/none/v4/mapbox.satellite/" + std::to_string(c.zoom) + "/" + std::to_string(x) +
                               "/" + std::to_string(y) + "@2x.jpg90?access_token=" + kToken);
        EXPECT_EQ(newRequests(), expected);
        EXPECT_EQ(cachedKeys().size(), 16u);
    }
}

// How long a frame stands still when the service takes connections and never answers: a
// listening socket that never speaks, so the first missing tile waits for the connection
// timeout (5 s), and then the service rests and the frame goes on without the others. Run by
// hand:
//   unit_tests --gtest_also_run_disabled_tests --gtest_filter='*SilentService*'
TEST_F(TileFetchTest, DISABLED_SilentServiceStallsTheFrame) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 64), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    scratch.write("settings.ini", "[MAP]\r\nTILE_SERVICE_URL=https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    view = std::make_unique<MapDisplay>();
    view->setup();
    FlightData data;
    view->update(data);
    LogCapture log;
    const uint64_t start = ofGetElapsedTimeMillis();
    view->draw();
    const uint64_t stalled = ofGetElapsedTimeMillis() - start;
    close(listener);
    fprintf(stderr, "one frame with 16 missing tiles at a silent service: %llu ms\n",
            static_cast<unsigned long long>(stalled));
    EXPECT_EQ(cachedKeys().size(), 1u);
}


// Behind a NAT or firewall that forgets a connection left idle for 4 s, tiles asked for after
// the display has rested (a short pause, then a longer one) all arrive and are stored, each
// asked for once.
TEST_F(TileFetchTest, TilesAfterAPauseArriveFromAServiceThatForgetsIdleConnections) {
    HttpsTestServer forgetful(authority->file("loopback.pem"), authority->file("loopback.key"), files, 4);
    ASSERT_GT(forgetful.getPort(), 0) << "the forgetful tile service did not start";
    const struct {
        int pauseMillis;  // before the tile is fetched
        int x, y;
    } fetches[] = {{0, 8536, 5892}, {0, 8537, 5892}, {2000, 8536, 5893}, {4500, 8537, 5893}, {0, 8538, 5892}};
    std::vector<std::string> tiles;  // the bytes served, in the order of `fetches`
    for (const auto& f : fetches) {
        const std::string folder = files + "/forgetful/v4/mapbox.satellite/14/" + std::to_string(f.x);
        fs::create_directories(folder);
        tiles.push_back(tileJpegBytes(tileColour(f.x, f.y), 64));
        std::ofstream(folder + "/" + std::to_string(f.y) + "@2x.jpg90", std::ios::binary) << tiles.back();
    }
    buildWithAddress(forgetful.url("/files/forgetful"));
    LogCapture log;
    std::string loaded;
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(fetches); ++i) {
        const auto& f = fetches[i];
        const std::string name = "14/" + std::to_string(f.x) + "/" + std::to_string(f.y);
        SCOPED_TRACE(name);
        std::this_thread::sleep_for(std::chrono::milliseconds(f.pauseMillis));
        const uint64_t start = ofGetElapsedTimeMillis();
        fetchInAFrame(f.x, f.y);
        fprintf(stderr, "tile %s after %d ms idle: %llu ms\n", name.c_str(), f.pauseMillis,
                static_cast<unsigned long long>(ofGetElapsedTimeMillis() - start));
        EXPECT_TRUE(tileCache()[MapDisplay::tileKey(f.x, f.y, 14)].isAllocated());
        EXPECT_EQ(scratch.read("mapTiles/" + name + ".jpg"), tiles[i]);
        loaded += "[notice ] Loaded existing file: mapTiles/" + name + ".jpg\n";
        expected.push_back("/files/forgetful/v4/mapbox.satellite/" + name + "@2x.jpg90?access_token=" + kToken);
    }
    EXPECT_EQ(log.standardError(), "");
    EXPECT_EQ(log.standardOutput(), loaded);
    EXPECT_EQ(forgetful.requests(), expected);
}

// A service that stalls (a byte a second; the headers and then silence; not even the headers)
// holds one frame for the stall limit, well within the whole-transfer limit (15 s), and then
// rests: the frames go on, cheaply, and the tiles still missing are neither asked for nor marked
// tried.
TEST_F(TileFetchTest, StalledServiceHoldsOneFrameAndThenRests) {
    ofHttpInternal::setStallLimit(1024, 1);
    const std::string stalled = "[ error ] Failed to fetch map tile: the transfer stalled: less than 1024 bytes a "
                                "second came for 1 s (tile 14/8534/5890)\n";
    const std::string rests = "[notice ] Tile downloads rest for 3 s after a transfer that timed out or whose "
                              "connection failed; the tiles still missing are asked for after the rest\n";
    for (const std::string base : {"/drip", "/headers-only", "/hang"}) {
        SCOPED_TRACE(base);
        restart(base);
        resetTileServicePacing({3000, 120000, 100});
        requestsBefore = server->requests().size();
        LogCapture log;
        const double firstFrame = drawFrame();
        std::fprintf(stderr, "%s: the first frame took %.0f ms\n", base.c_str(), firstFrame);
        EXPECT_LT(firstFrame, 10000);
        EXPECT_EQ(newRequests(), std::vector<std::string>{requestOf(base, 8534, 5890)});
        EXPECT_EQ(log.standardError(), stalled);
        EXPECT_EQ(log.standardOutput(), rests);
        EXPECT_EQ(cachedKeys(), std::set<std::string>{"14_8534_5890"});

        // Well within the rest.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        int frames = 0;
        for (; std::chrono::steady_clock::now() < until; ++frames) {
            EXPECT_LT(drawFrame(), 1000);  // less than a stall
            EXPECT_EQ(rec->ofKind(ofPrimitiveKind::Polygon).size(), 1u);  // the aircraft symbol: the frame is drawn
        }
        std::fprintf(stderr, "%s: %d frames in the first second of the rest\n", base.c_str(), frames);
        EXPECT_GT(frames, 1);
        EXPECT_EQ(newRequests().size(), 1u);
        EXPECT_EQ(cachedKeys().size(), 1u);
        EXPECT_EQ(log.standardError(), stalled);
    }
}

// A service that drips its first answer and then answers well: after the rest, the tiles held
// back are asked for, each once, and stored; the dripped one stays blank for the run. (The rest
// may end half-way through a frame's tiles, so they come in no fixed order.)
TEST_F(TileFetchTest, TilesHeldBackByARestAreFetchedAfterIt) {
    ofHttpInternal::setStallLimit(1024, 1);
    HttpsTestServer flaky(authority->file("loopback.pem"), authority->file("loopback.key"), files);
    ASSERT_GT(flaky.getPort(), 0) << "the flaky tile service did not start";
    const std::string base = "/flaky/1/files/view";  // the first answer drips
    buildWithAddress(flaky.url(base));
    resetTileServicePacing({1000, 120000, 100});
    LogCapture log;
    drawFrame();
    EXPECT_EQ(flaky.requests().size(), 1u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (tilesStored() < 15 && std::chrono::steady_clock::now() < deadline) drawFrame();
    drawFrame();

    std::vector<std::string> asked, out;
    for (const auto& [x, y] : viewTiles()) {
        asked.push_back(requestOf(base, x, y));
        if (asked.size() > 1) out.push_back("[notice ] Loaded existing file: " + tileFileOf(x, y));
    }
    std::vector<std::string> requests = flaky.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front(), asked.front());
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, asked);  // sorted already
    EXPECT_EQ(tilesStored(), 15);
    EXPECT_TRUE(MapDisplay::hasTile(8534, 5890, 14));
    EXPECT_FALSE(tileCache()["14_8534_5890"].isAllocated());
    EXPECT_FALSE(fs::exists(scratch.path(tileFileOf(8534, 5890))));
    std::vector<std::string> lines = linesOf(log.standardOutput());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "[notice ] Tile downloads rest for 1 s after a transfer that timed out or whose "
                             "connection failed; the tiles still missing are asked for after the rest");
    lines.erase(lines.begin());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, out);
    EXPECT_EQ(rec->ofKind(ofPrimitiveKind::Image).size(), 15u);
}

// A service that answers every tile late, each past a frame's download time: one download a
// frame, the other tiles on the next frames, each asked once. Stored tiles, no download, are all
// read in the first frame all the same.
TEST_F(TileFetchTest, LateAnswersComeOneAFrame) {
    for (const auto& [x, y] : viewTiles())
        if (x != 8534) scratch.write(tileFileOf(x, y), viewTileBytes(x, y));  // all but the west column
    const std::string base = "/late/500/files/view";
    build(base);
    LogCapture log;
    for (int y = 5890; y <= 5893; ++y) {
        SCOPED_TRACE(y);
        requestsBefore = server->requests().size();
        drawFrame();
        EXPECT_EQ(newRequests(), std::vector<std::string>{requestOf(base, 8534, y)});
        EXPECT_EQ(tilesStored(), 12 + (y - 5889));
    }
    requestsBefore = server->requests().size();
    drawFrame();
    EXPECT_TRUE(newRequests().empty());
    EXPECT_EQ(log.standardError(), "");
    EXPECT_EQ(log.standardOutput().find("rest"), std::string::npos) << log.standardOutput();
}

// An ordinary service fills the view within a few frames, each tile asked for once.
TEST_F(TileFetchTest, OrdinaryServiceFillsTheViewWithinAFewFrames) {
    build("/files/view");
    LogCapture log;
    int frames = 0;
    while (tilesStored() < 16 && frames < 16) {  // each frame downloads one tile at least
        drawFrame();
        ++frames;
    }
    std::fprintf(stderr, "16 tiles stored in %d frames\n", frames);
    std::vector<std::string> asked;
    for (const auto& [x, y] : viewTiles()) asked.push_back(requestOf("/files/view", x, y));
    EXPECT_EQ(newRequests(), asked);
    EXPECT_EQ(tilesStored(), 16);
    EXPECT_EQ(log.standardError(), "");
}

}  // namespace
