// Sixteen tile downloads, one after another as the map view makes them, from the HTTPS test
// server on 127.0.0.1 (a throwaway certificate authority, tiles under the service's own paths).
// "first_of_a_run" starts every pass as a program does at its first tile: no connection kept
// (setting the CA file again lets a kept connection go); "later" is every pass after that. The
// counter "connections" is the number of connections the server accepted per pass of 16.
//
// The tiles are textured 512 × 512 JPEGs, so that each answer is of the size a satellite tile has.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HttpsTestServer.h"
#include "TileImages.h"
#include "ofMain.h"

namespace {

namespace fs = std::filesystem;

constexpr int kZoom = 14, kFirstX = 8536, kFirstY = 5892, kSide = 4;  // the 4 × 4 tiles of a view

// The authority, the tile files and the server, made once for the run and removed at exit.
struct TileService {
    TileService() {
        root = (fs::temp_directory_path() / ("kavel-download-bench-" + std::to_string(getpid()))).string();
        ofPixels pixels(512, 512, 3);
        for (int x = 0; x < kSide; ++x) {
            const std::string folder =
                "/v4/mapbox.satellite/" + std::to_string(kZoom) + "/" + std::to_string(kFirstX + x);
            fs::create_directories(root + folder);
            for (int y = 0; y < kSide; ++y) {
                paintTexturedTile(pixels, x * kSide + y);
                const std::string path = folder + "/" + std::to_string(kFirstY + y) + "@2x.jpg90";
                ofSaveImage(pixels, root + path + ".jpg");  // the file type goes by the name
                fs::rename(root + path + ".jpg", root + path);
                tileBytes += fs::file_size(root + path);
                paths.push_back("/files" + path + "?access_token=bench-token");
            }
        }
        if (authority.ready()) {
            server = std::make_unique<HttpsTestServer>(authority.file("loopback.pem"), authority.file("loopback.key"),
                                                       root);
        }
    }
    ~TileService() {
        server.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
        ofSetHttpCaFile("");
    }
    bool ready() const { return server != nullptr && server->getPort() > 0; }

    TestAuthority authority;
    std::unique_ptr<HttpsTestServer> server;
    std::string root;
    std::vector<std::string> paths;  // with their queries
    uintmax_t tileBytes = 0;
};

TileService& service() {
    static TileService made;
    return made;
}

// All 16 tiles; false when one did not come.
bool downloadAll(const TileService& tiles) {
    bool all = true;
    for (const std::string& path : tiles.paths) {
        const ofHttpResponse response = ofLoadURL(tiles.server->url(path));
        all = all && response.status == 200 && response.data.size() > 0;
    }
    return all;
}

void downloads(benchmark::State& state, bool firstOfARun) {
    TileService& tiles = service();
    if (!tiles.ready()) {
        state.SkipWithError("the test HTTPS server did not start");
        return;
    }
    const std::string caFile = tiles.authority.file("ca.pem");
    ofSetHttpCaFile(caFile);
    if (!downloadAll(tiles)) {
        state.SkipWithError("a tile download failed");
        return;
    }
    const int before = tiles.server->connections();
    for (auto _ : state) {
        if (firstOfARun) ofSetHttpCaFile(caFile);
        if (!downloadAll(tiles)) {
            state.SkipWithError("a tile download failed");
            return;
        }
    }
    const double passes = static_cast<double>(state.iterations());
    state.counters["connections"] = static_cast<double>(tiles.server->connections() - before) / passes;
    state.counters["tile_kB"] = static_cast<double>(tiles.tileBytes) / 1000.0 / static_cast<double>(tiles.paths.size());
}

void BM_SixteenTileDownloads_FirstOfARun(benchmark::State& state) { downloads(state, true); }
BENCHMARK(BM_SixteenTileDownloads_FirstOfARun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SixteenTileDownloads_Later(benchmark::State& state) { downloads(state, false); }
BENCHMARK(BM_SixteenTileDownloads_Later)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
