// The tile fetch against a real HTTPS tile service on 127.0.0.1, with a throwaway certificate
// authority, started by the test. The server records every request's path and query.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "HttpsTestServer.h"
#include "LogCapture.h"
#include "MapDisplay.h"
#include "MapTestSupport.h"
#include "TileImages.h"
#include "ofHttpInternal.h"

namespace {

namespace fs = std::filesystem;

const std::string kToken = "SECRET-TOKEN-42";
const std::string kTilePath = "/v4/mapbox.satellite/14/8536/5892@2x.jpg90?access_token=" + kToken;
const std::string kTileFile = "mapTiles/14/8536/5892.jpg";

// A plain-TCP listener on 127.0.0.1 that counts the connections made to it, accepting and at
// once closing each so that a client never waits on it.
class CountingListener {
public:
    CountingListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 64) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        fcntl(listener, F_SETFL, O_NONBLOCK);
        acceptor = std::thread([this] {
            while (!stopping) {
                pollfd ready{listener, POLLIN, 0};
                if (poll(&ready, 1, 20) > 0) acceptWaiting();
            }
        });
    }
    ~CountingListener() {
        stopping = true;
        if (acceptor.joinable()) acceptor.join();
        close(listener);
    }
    CountingListener(const CountingListener&) = delete;
    CountingListener& operator=(const CountingListener&) = delete;

    int getPort() const { return port; }
    int connections() {
        acceptWaiting();
        return accepted;
    }

private:
    void acceptWaiting() {
        for (int connection; (connection = accept(listener, nullptr, nullptr)) >= 0;) {
            ++accepted;
            close(connection);
        }
    }

    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    std::atomic<int> accepted{0};
    std::atomic<bool> stopping{false};
    std::thread acceptor;
};

class TileFetchTest : public MapViewTest {
protected:
    static void SetUpTestSuite() {
        authority = std::make_unique<TestAuthority>();
        if (!authority->ready()) return;
        files = (fs::temp_directory_path() / ("kavel-tile-service-" + std::to_string(getpid()))).string();
        served = tileJpegBytes(ofColor(10, 200, 30), 64);
        const std::string labelled = tileJpegBytes(ofColor(10, 200, 30), 256, "14/8536/5892");
        serve("good", served);
        serve("html", "<html>quota exceeded</html>");
        // Answered with status 200 and a Content-Length that matches: only the bytes show the cut.
        serve("cut", labelled.substr(0, labelled.size() * 6 / 10));
        serve("unended", labelled.substr(0, labelled.size() - 2));
        server = std::make_unique<HttpsTestServer>(authority->file("loopback.pem"), authority->file("loopback.key"),
                                                   files);
    }
    // The tile 14/8536/5892 of the service under /files/<folder>.
    static void serve(const std::string& folder, const std::string& bytes) {
        const std::string tileFolder = files + "/" + folder + "/v4/mapbox.satellite/14/8536";
        fs::create_directories(tileFolder);
        std::ofstream(tileFolder + "/5892@2x.jpg90", std::ios::binary) << bytes;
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
    void buildWithAddress(const std::string& address, const std::string& caFile = "ca.pem") {
        std::string text = "[MAP]\r\nMAP_BOX TOKEN=" + kToken + "\r\nTILE_SERVICE_CA_FILE=" + authority->file(caFile);
        if (!address.empty()) text += "\r\nTILE_SERVICE_URL=" + address;
        scratch.write("settings.ini", text);
        view = std::make_unique<MapDisplay>();
        view->setup();
    }
    // A start of the program anew: nothing in memory, nothing said yet.
    void restart(const std::string& base) {
        tileCache().clear();
        forgetTileServiceReports();
        build(base);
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
    void expectNoTokenIn(const LogCapture& log) const {
        EXPECT_EQ(log.standardOutput().find(kToken), std::string::npos) << log.standardOutput();
        EXPECT_EQ(log.standardError().find(kToken), std::string::npos) << log.standardError();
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
        view->fetchTile(8536, 5892, 14);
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
        view->fetchTile(8536, 5892, 14);
        umask(previousMask);
        struct stat status {};
        ASSERT_EQ(stat(scratch.path(kTileFile).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
}

TEST_F(TileFetchTest, NotFoundStoresNothing) {
    build("/files/none");
    LogCapture log;
    view->fetchTile(8536, 5892, 14);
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
    const std::string claimsTooMuch = "[ error ] ofImage: load(): \"PATH\" claims more than 67108864 pixels\n";
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
        std::string err;  // "PATH" standing for the file's absolute path
    } cases[] = {
        {"a tile", jpeg, true, ""},
        {"a JPEG cut short", jpeg.substr(0, jpeg.size() * 6 / 10), true,
         "[ error ] ofImage: load(): \"PATH\" may be damaged: FreeImage (JPEG): Premature end of JPEG file\n"},
        {"an error page", "<html>quota exceeded</html>", false,
         "[ error ] ofImage: load(): could not decode \"PATH\": FreeImage (JPEG): Not a JPEG file: starts with "
         "0x3c 0x68\n"},
        // A few hundred bytes each, whose frame header claims more than 150 M pixels.
        {"oom1.jpg", claim("oom1.jpg"), false, claimsTooMuch},
        {"slow1.jpg", claim("slow1.jpg"), false, claimsTooMuch},
        {"slow2.jpg", claim("slow2.jpg"), false, claimsTooMuch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tileCache().clear();
        build("/files/good");
        scratch.write(kTileFile, c.bytes);
        std::string err = c.err;
        if (!err.empty()) err.replace(err.find("PATH"), 4, scratch.path(kTileFile));
        LogCapture log;
        view->fetchTile(8536, 5892, 14);
        EXPECT_TRUE(newRequests().empty());
        EXPECT_EQ(view->getLastUrl(), server->url("/files/good") + kTilePath);
        EXPECT_EQ(log.standardOutput(), c.loads ? "[notice ] Loaded existing file: " + kTileFile + "\n" : "");
        EXPECT_EQ(log.standardError(), err);
        EXPECT_EQ(MapDisplay::hasTile(8536, 5892, 14), c.loads);
        EXPECT_EQ(scratch.read(kTileFile), c.bytes);
    }
}

// An error page with status 200, an endless body, or a JPEG cut short with a Content-Length to
// match must not take the tile's place: it would spoil the tile in every later run. No file is
// left, not even a temporary one, and the next start asks again.
TEST_F(TileFetchTest, AnswerThatIsNoWholeTileLeavesNoFile) {
    const std::string cutShort = "FreeImage (JPEG): Premature end of JPEG file; "
                                 "the JPEG data does not end with its end-of-image marker";
    const struct {
        const char* base;
        std::string line;
    } cases[] = {
        {"/files/html", "[ error ] Failed to fetch map tile: the answer for mapTiles/14/8536/5892.jpg is not an image "
                        "(no image format recognised in its first bytes)\n"},
        {"/endless", "[ error ] Failed to fetch map tile: the answer is larger than 16 MiB (tile 14/8536/5892)\n"},
        {"/files/cut", "[ error ] Failed to fetch map tile: the answer for mapTiles/14/8536/5892.jpg is incomplete or "
                       "damaged (" + cutShort + ")\n"},
        {"/files/unended", "[ error ] Failed to fetch map tile: the answer for mapTiles/14/8536/5892.jpg is "
                           "incomplete or damaged (" + cutShort + ")\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        requestsBefore = server->requests().size();
        for (int start = 0; start < 2; ++start) {
            restart(c.base);
            LogCapture log;
            view->fetchTile(8536, 5892, 14);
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
    view->fetchTile(8536, 5892, 14);
    EXPECT_EQ(log.standardError().rfind("[ error ] Failed to fetch map tile: SSL certificate problem", 0), 0u)
        << log.standardError();
    EXPECT_NE(log.standardError().find(" (tile 14/8536/5892)\n"), std::string::npos) << log.standardError();
    EXPECT_TRUE(tileFolderHoldsOnly({}));
    expectNoTokenIn(log);
}

// Drawn frames ask for each of the 16 tiles once; the one the service has shows, the others
// stay blank without a second request.
TEST_F(TileFetchTest, FramesRequestEachTileOnce) {
    build("/files/good");
    FlightData data;
    data.latitude.value = data.latitude.min = data.latitude.max = 45.0184f;
    data.longitude.value = data.longitude.min = data.longitude.max = 7.577037f;
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        view->update(data);
        rec->clear();
        view->draw();
    }
    EXPECT_EQ(newRequests().size(), 16u);
    EXPECT_EQ(cachedKeys().size(), 16u);
    EXPECT_EQ(rec->ofKind(ofPrimitiveKind::Image).size(), 1u);
    expectNoTokenIn(log);
}

// The token travels only over TLS: any address but an https one counts as no service, is said
// once at set-up for both views (MAP page and PFD minimap) without the token, and no connection
// is ever opened with it. Without an address tiles come from the cache folder alone.
TEST_F(TileFetchTest, OnlyAnHttpsAddressIsUsed) {
    CountingListener listener;
    ASSERT_GT(listener.getPort(), 0);
    const std::string plain = "127.0.0.1:" + std::to_string(listener.getPort());
    const std::string refused = "[ error ] TILE_SERVICE_URL must begin with https://; map tiles are not downloaded\n";
    const struct {
        std::string address, out, err;
    } cases[] = {
        {"http://" + plain, "", refused},
        {"HTTP://" + plain + "/", "", refused},
        {"ftp://" + plain, "", refused},
        {plain, "", refused},
        {"https://", "", "[ error ] TILE_SERVICE_URL names no host after https://; map tiles are not downloaded\n"},
        {"", "[notice ] No tile service is configured (TILE_SERVICE_URL); map tiles come only from the cache folder "
             "mapTiles/\n", ""},
    };
    FlightData data;
    data.longitude.value = data.longitude.min = data.longitude.max = 7.6f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        tileCache().clear();
        forgetTileServiceReports();
        LogCapture log;
        buildWithAddress(c.address);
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
        EXPECT_EQ(listener.connections(), 0);
        EXPECT_EQ(log.standardOutput(), c.out);
        EXPECT_EQ(log.standardError(), c.err);
        expectNoTokenIn(log);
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
        for (int frame = 0; frame < 3; ++frame) {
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
// listening socket that never speaks, so each missing tile waits for the whole-transfer
// timeout (15 s). Run by hand:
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
    EXPECT_EQ(cachedKeys().size(), 16u);
}

}  // namespace
