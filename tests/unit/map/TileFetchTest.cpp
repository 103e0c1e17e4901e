// The tile fetch against a real HTTPS tile service on 127.0.0.1, with a throwaway certificate
// authority, started by the test. The server records every request's path and query.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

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

class TileFetchTest : public MapViewTest {
protected:
    static void SetUpTestSuite() {
        authority = std::make_unique<TestAuthority>();
        if (!authority->ready()) return;
        files = (fs::temp_directory_path() / ("kavel-tile-service-" + std::to_string(getpid()))).string();
        fs::create_directories(files + "/good/v4/mapbox.satellite/14/8536");
        fs::create_directories(files + "/html/v4/mapbox.satellite/14/8536");
        served = tileJpegBytes(ofColor(10, 200, 30), 64);
        std::ofstream(files + "/good/v4/mapbox.satellite/14/8536/5892@2x.jpg90", std::ios::binary) << served;
        std::ofstream(files + "/html/v4/mapbox.satellite/14/8536/5892@2x.jpg90") << "<html>quota exceeded</html>";
        server = std::make_unique<HttpsTestServer>(authority->file("loopback.pem"), authority->file("loopback.key"),
                                                   files);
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
        std::string text = "[MAP]\r\nMAP_BOX TOKEN=" + kToken + "\r\nTILE_SERVICE_CA_FILE=" + authority->file(caFile);
        if (!base.empty()) text += "\r\nTILE_SERVICE_URL=" + server->url(base);
        scratch.write("settings.ini", text);
        view = std::make_unique<MapDisplay>();
        view->setup();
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

TEST_F(TileFetchTest, DownloadedTileIsStoredByteForByteAndLoaded) {
    build("/files/good");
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

TEST_F(TileFetchTest, NotFoundStoresNothing) {
    build("/files/none");
    LogCapture log;
    view->fetchTile(8536, 5892, 14);
    EXPECT_EQ(newRequests().size(), 1u);
    EXPECT_EQ(log.standardError(), "[ error ] Failed to fetch map tile: HTTP status 404\n");
    EXPECT_TRUE(tileFolderHoldsOnly({}));  // the folder is made all the same
    EXPECT_FALSE(MapDisplay::hasTile(8536, 5892, 14));
}

TEST_F(TileFetchTest, StoredFileIsReadWithoutARequest) {
    build("/files/good");
    fs::create_directories(scratch.path("mapTiles/14/8536"));
    ASSERT_TRUE(writeTileImage(scratch.path(kTileFile), ofColor(0, 0, 255), 16));
    LogCapture log;
    view->fetchTile(8536, 5892, 14);
    EXPECT_TRUE(newRequests().empty());
    EXPECT_EQ(view->getLastUrl(), server->url("/files/good") + kTilePath);
    EXPECT_EQ(log.standardOutput(), "[notice ] Loaded existing file: " + kTileFile + "\n");
    EXPECT_TRUE(tileCache()["14_8536_5892"].isAllocated());
}

// An error page with status 200, or an endless body, must not take the tile's place: it would
// blank the tile in every later run.
TEST_F(TileFetchTest, AnswerThatIsNoTileLeavesNoFile) {
    const struct {
        const char* base;
        const char* why;
    } cases[] = {{"/files/html", "Failed to fetch map tile: the answer for mapTiles/14/8536/5892.jpg is not an image"},
                 {"/endless", "Failed to fetch map tile: the answer is larger than 16 MiB"}};
    for (const auto& c : cases) {
        build(c.base);
        LogCapture log;
        view->fetchTile(8536, 5892, 14);
        EXPECT_NE(log.standardError().find(c.why), std::string::npos) << log.standardError();
        EXPECT_TRUE(tileFolderHoldsOnly({})) << c.base;
        EXPECT_FALSE(MapDisplay::hasTile(8536, 5892, 14));
        expectNoTokenIn(log);
    }
}

TEST_F(TileFetchTest, WithoutAServiceNothingIsSent) {
    build("");
    LogCapture log;
    view->fetchTile(8536, 5892, 14);
    EXPECT_TRUE(newRequests().empty());
    EXPECT_EQ(log.standardError(), "[ error ] Failed to fetch map tile: no tile service configured\n");
}

TEST_F(TileFetchTest, UntrustedCertificateIsRefused) {
    build("/files/good", "stranger.pem");
    LogCapture log;
    view->fetchTile(8536, 5892, 14);
    EXPECT_EQ(log.standardError().rfind("[ error ] Failed to fetch map tile: SSL certificate problem", 0), 0u)
        << log.standardError();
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
