#include "MapDisplay.h"

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <string_view>
#include <system_error>
#include <vector>

#include "AircraftSymbol.h"
#include "AtomicFileWriter.h"
#include "MapSettings.h"
#include "TileCache.h"
#include "TileCoordinates.h"
#include "TileDecoder.h"
#include "TileService.h"
#include "TileServicePacing.h"
#include "Truncate.h"
#include "ofJpegFrame.h"

namespace {

const std::string kTileFolder = "mapTiles/";

int zoomInUse() { return MapSettings::instance().getZoom(); }

// "zoom/x/y", the tile's name in failure lines (the request holds the token).
std::string tileName(int x, int y, int z) {
    return std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y);
}

void logFetchFailure(const std::string& why) { ofLogError() << "Failed to fetch map tile: " << why; }

// ---- start-up preload: listing ---------------------------------------------------------------

struct FolderEntry {
    std::string name;
    bool folder = false, regularFile = false;
};

// The entries in the order the file system lists them, and why the listing failed or stopped.
std::vector<FolderEntry> listFolder(const std::string& path, std::string& error) {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        FolderEntry entry;
        entry.name = it->path().filename().string();
        entry.folder = it->is_directory(typeError);
        entry.regularFile = it->is_regular_file(typeError);
        entries.push_back(std::move(entry));
    }
    if (ec) error = "Unable to list " + path + ": " + ec.message();
    return entries;
}

// What the preload logs and loads, in listing order. Decoding runs in parallel between the
// listing and the replay, so the log and the cache come out as from one pass in that order.
struct PreloadStep {
    enum Kind { Notice, Error, Decode } kind;
    std::string text;   // Notice and Error: the message; Decode: the key
    size_t file = 0;    // Decode: index into the files to decode
};

struct PreloadPlan {
    std::vector<PreloadStep> steps;
    std::vector<std::string> files;  // absolute paths
};

void planXFolder(PreloadPlan& plan, int zoom, const std::string& zoomFolder, const std::string& xName) {
    const std::string xFolder = zoomFolder + xName;
    plan.steps.push_back({PreloadStep::Notice, "Entering directory: " + xFolder});
    std::string error;
    const std::vector<FolderEntry> entries = listFolder(ofToDataPath(xFolder), error);
    for (const FolderEntry& entry : entries) {
        plan.steps.push_back({PreloadStep::Notice, "Found file or directory: " + entry.name});
        if (!entry.regularFile) continue;
        const size_t dot = entry.name.rfind('.');
        const std::string stem = dot == std::string::npos ? entry.name : entry.name.substr(0, dot);
        plan.steps.push_back({PreloadStep::Decode, std::to_string(zoom) + "_" + xName + "_" + stem, plan.files.size()});
        plan.files.push_back(ofToDataPath(xFolder + "/" + entry.name));
    }
    if (!error.empty()) plan.steps.push_back({PreloadStep::Error, error});
}

void replay(const PreloadPlan& plan, std::vector<DecodedTile>& decoded) {
    TileMap* cache = nullptr;  // made at the first tile stored
    for (const PreloadStep& step : plan.steps) {
        if (step.kind == PreloadStep::Notice) ofLogNotice() << step.text;
        if (step.kind == PreloadStep::Error) ofLogError() << step.text;
        if (step.kind != PreloadStep::Decode) continue;
        DecodedTile& tile = decoded[step.file];
        for (const std::string& message : tile.errors) ofLogError("ofImage") << message;
        if (!tile.loaded) continue;
        if (cache == nullptr) cache = &tileCache();
        (*cache)[step.text] = std::move(tile.image);
        ofLogNotice() << "Loaded Image offline, key: " << step.text;
    }
}

}  // namespace

// ---- construction and set-up ---------------------------------------------------------------

MapDisplay::MapDisplay() : windowWidth(static_cast<float>(ofGetWidth())) {}

void MapDisplay::setup() {
    settings.load(ofToDataPath("settings.ini"));
    accessToken = settings.get("MAP", "MAP_BOX TOKEN");
    const std::string caSetting = settings.get("MAP", "TILE_SERVICE_CA_FILE");
    const std::string caFile = caSetting.empty() ? "" : ofToDataPath(caSetting);  // empty: the system's bundle
    const TileServiceSetup service = tileServiceSetup(settings.get("MAP", "TILE_SERVICE_URL"), accessToken, caFile);
    serviceUrl = service.base;
    reportTileService(service);
    ofSetHttpCaFile(caFile);

    buildAircraftSymbol(aircraftPath, 0.05f * static_cast<float>(ofGetHeight()), ofColor(255, 255, 255));
    const int side = truncateToInt(3 * windowWidth);
    mapMask.setup(side, side);
    mapMask.newLayer();
    tileWidth = tileHeight = circleRadius = 0.25f * windowWidth;
}

// ---- position ------------------------------------------------------------------------------

void MapDisplay::update(FlightData data) {
    heading = data.magneticHeading.clamped();
    latitude = data.latitude.clamped();
    longitude = data.longitude.clamped();
    const auto [x, y] = latLonToTile(latitude, longitude, zoomInUse());
    tilePosition = {x, y};
}

std::pair<float, float> MapDisplay::latLonToTile(float latitudeDegrees, float longitudeDegrees, int zoom) {
    const TileCoordinates tile = webMercatorTile(latitudeDegrees, longitudeDegrees, zoom);
    fractionX = tile.fractionX;
    fractionY = tile.fractionY;
    positionValid = tile.valid;
    return {tile.tileX, tile.tileY};
}

bool MapDisplay::tilesDrawable() {
    const int zoom = zoomInUse();
    if (!zoomInRange(zoom)) {
        if (!zoomComplaintLogged)
            ofLogError() << "Map zoom " << zoom << " is out of range " << kMinTileZoom << " to " << kMaxTileZoom
                         << "; no map tiles are drawn";
        zoomComplaintLogged = true;
        return false;
    }
    const std::string problem = positionProblem(latitude, longitude);
    if (!problem.empty()) {
        if (!positionComplaintLogged)
            ofLogError() << "Map position cannot be placed: " << problem << "; no map tiles are drawn";
        positionComplaintLogged = true;
        return false;
    }
    // Far beyond ±180° the tile numbers would not fit an int.
    if (!positionValid) {
        if (!positionComplaintLogged)
            ofLogError() << std::setprecision(9) << "Map position cannot be placed: latitude " << latitude
                         << ", longitude " << longitude << " give no tile numbers at zoom " << zoom
                         << "; no map tiles are drawn";
        positionComplaintLogged = true;
    }
    return positionValid;
}

// ---- drawing -------------------------------------------------------------------------------

void MapDisplay::draw() {
    drawLayer();
    drawMask();
    const int corner = truncateToInt(-1.5f * windowWidth);
    mapMask.draw(corner, corner);
    drawOutline();
    drawSymbol();
}

void MapDisplay::drawLayer() {
    mapMask.beginLayer();
    ofClear(0, 0, 0, 0);
    ofPushMatrix();
    ofTranslate(1.5f * windowWidth, 1.5f * windowWidth);
    ofTranslate(-0.5f * windowWidth, -0.5f * windowWidth);
    drawTiles();
    ofPopMatrix();
    mapMask.endLayer();
}

// Filled in the current colour, which both callers leave white.
void MapDisplay::drawMask() {
    mapMask.beginMask();
    ofClear(0, 0, 0, 0);
    ofPushMatrix();
    ofTranslate(1.5f * windowWidth, 1.5f * windowWidth);
    ofDrawCircle(0, 0, circleRadius);
    ofPopMatrix();
    mapMask.endMask();
}

void MapDisplay::drawTiles() {
    if (!tilesDrawable()) return;
    const int zoom = zoomInUse();
    const int baseX = static_cast<int>(std::floor(tilePosition.x));
    const int baseY = static_cast<int>(std::floor(tilePosition.y));
    ofPushMatrix();
    ofTranslate(-fractionX * tileWidth, -fractionY * tileHeight);
    for (int i = -2; i <= 1; ++i) {
        for (int j = -2; j <= 1; ++j) {
            const int x = baseX + i, y = baseY + j;
            // A tile beyond the map's edge is marked tried and never drawn, whatever the cache holds.
            if (!tileExists(x, y, zoom)) {
                tileCache().try_emplace(tileKey(x, y, zoom));
                continue;
            }
            // A tile held back is asked for again on a later frame, so it is not marked tried.
            if (!hasTile(x, y, zoom) && fetchTile(x, y, zoom) == Fetch::Deferred) continue;
            const ofImage& image = tileCache()[tileKey(x, y, zoom)];
            if (image.isAllocated())
                image.draw(static_cast<float>(i + 2) * tileWidth, static_cast<float>(j + 2) * tileHeight, tileWidth,
                           tileHeight);
        }
    }
    ofPopMatrix();
}

void MapDisplay::drawOutline() {
    ofPushMatrix();
    ofNoFill();
    ofSetColor(255, 255, 255);
    ofSetLineWidth(3);
    ofDrawCircle(0, 0, circleRadius);
    ofFill();
    ofPopMatrix();
}

// Turned by +heading under the callers' −heading, so it stands upright on the screen.
void MapDisplay::drawSymbol() {
    ofPushMatrix();
    ofRotateDeg(heading);
    ofScale(1.8f, 2.1f, 1);
    aircraftPath.draw();
    ofPopMatrix();
}

// ---- tile cache and tile sources -----------------------------------------------------------

std::string MapDisplay::tileKey(int tileX, int tileY, int zoom) { return tileKeyText(tileX, tileY, zoom); }

bool MapDisplay::hasTile(int tileX, int tileY, int zoom) {
    return tileCache().count(tileKey(tileX, tileY, zoom)) > 0;
}

void MapDisplay::loadOfflineTiles(int zoom) {
    const std::string zoomFolder = kTileFolder + std::to_string(zoom) + "/";
    if (!ofDirectory::doesDirectoryExist(zoomFolder)) {
        ofLogError() << "Directory does not exist: " << zoomFolder;
        return;
    }
    PreloadPlan plan;
    plan.steps.push_back({PreloadStep::Notice, "Loading existing tiles from directory: " + zoomFolder});
    std::string error;
    for (const FolderEntry& entry : listFolder(ofToDataPath(zoomFolder), error)) {
        plan.steps.push_back({PreloadStep::Notice, "Found directory: " + entry.name});
        if (entry.folder) planXFolder(plan, zoom, zoomFolder, entry.name);
    }
    if (!error.empty()) plan.steps.push_back({PreloadStep::Error, error});
    std::vector<DecodedTile> decoded = decodeTileFiles(plan.files);
    replay(plan, decoded);
}

MapDisplay::Fetch MapDisplay::fetchTile(int tileX, int tileY, int zoom) {
    if (!tileExists(tileX, tileY, zoom)) return Fetch::Settled;  // no file and no request for a tile that cannot exist
    lastUrl = tileRequest(serviceUrl, tileX, tileY, zoom, accessToken);
    const std::string tileFolder = kTileFolder + std::to_string(zoom) + "/" + std::to_string(tileX) + "/";
    const std::string tileFile = tileFolder + std::to_string(tileY) + ".jpg";
    const std::string key = tileKey(tileX, tileY, zoom);
    // A failure is logged by the toolkit; the tile can then be neither read nor stored.
    if (!ofDirectory::createDirectory(tileFolder, true)) return Fetch::Settled;

    if (ofFile::doesFileExist(tileFile)) {
        ofImage image;
        if (!image.load(tileFile)) return Fetch::Settled;
        tileCache()[key] = std::move(image);
        ofLogNotice() << "Loaded existing file: " << tileFile;
        return Fetch::Settled;
    }
    // Without a service set-up said once that tiles come only from the cache folder.
    if (serviceUrl.empty()) return Fetch::Settled;
    return download(key, tileFile, tileName(tileX, tileY, zoom));
}

MapDisplay::Fetch MapDisplay::download(const std::string& key, const std::string& tileFile, const std::string& name) {
    TileServicePacing& pacing = tileServicePacing();
    if (!pacing.mayStart(ofGetFrameNum())) return Fetch::Deferred;
    pacing.ended(receive(key, tileFile, name));
    return Fetch::Settled;
}

// Only a tile's bytes are received: more could never be a tile, and would only cost the frame
// the time of receiving them.
ofHttpOutcome MapDisplay::receive(const std::string& key, const std::string& tileFile, const std::string& name) {
    const ofHttpResponse response = ofLoadURL(lastUrl, kMostTileBytes);
    if (response.outcome == ofHttpOutcome::TooLarge) {
        logFetchFailure("the answer for " + tileFile + " is more than " + std::to_string(kMostTileBytes) +
                        " bytes (of body, after transfer decoding), more than a tile may be");
    } else if (response.status != 200) {
        // A completed transfer with another status has no error text of its own.
        const std::string why =
            response.error.empty() ? "HTTP status " + std::to_string(response.status) : response.error;
        logFetchFailure(why + " (tile " + name + ")");
    } else {
        storeDownload(key, tileFile, response.data);
    }
    return response.outcome;
}

// A stored file is never downloaded again, so only a body that decodes whole takes the tile's
// name: an error page, or a JPEG cut short (which decodes, its missing part grey), in its place
// would spoil the tile in every later run, and a hostile one would cost its time at every start.
// The body must be a JPEG within a tile's bytes, size, scans and marker segments before any
// decoder sees it, and then libjpeg alone decodes it, without a word: no other decoder meets what
// the network sends.
void MapDisplay::storeDownload(const std::string& key, const std::string& tileFile, const ofBuffer& body) {
    const std::string_view bytes(body.getData(), body.size());
    ofImage image;
    std::string notATile;
    if (!image.loadFromMemory(bytes, notATile)) {
        logFetchFailure("the answer for " + tileFile + " " + notATile);
        return;
    }
    AtomicFileWriter writer(ofToDataPath(tileFile), AtomicFileWriter::NewFile::Ordinary);
    writer.write(bytes);
    if (!writer.commit()) {  // the writer logged why
        logFetchFailure("the tile could not be written to " + tileFile);
        return;
    }
    tileCache()[key] = std::move(image);
    ofLogNotice() << "Loaded existing file: " << tileFile;
}
