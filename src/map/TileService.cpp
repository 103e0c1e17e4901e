#include "TileService.h"

#include <set>

#include "ofLog.h"

namespace {

const std::string kSecureScheme = "https://";
const std::string kServicePath = "/v4/mapbox.satellite/";

bool beginsWithSecureScheme(const std::string& address) {
    if (address.size() < kSecureScheme.size()) return false;
    for (size_t i = 0; i < kSecureScheme.size(); ++i) {
        const char c = address[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kSecureScheme[i]) return false;
    }
    return true;
}

std::set<std::string>& reported() {
    static std::set<std::string> texts;
    return texts;
}

// The first time in the process for this text.
bool firstTime(const std::string& text) { return reported().insert(text).second; }

}  // namespace

TileServiceAddress tileServiceAddress(const std::string& setting) {
    TileServiceAddress address;
    if (setting.empty()) return address;
    if (!beginsWithSecureScheme(setting)) {
        address.problem = "TILE_SERVICE_URL must begin with https://; map tiles are not downloaded";
        return address;
    }
    // "https://host/" + "/v4/…" would ask for "//v4/…", which a service need not know.
    const size_t end = setting.find_last_not_of('/') + 1;
    if (end <= kSecureScheme.size()) {
        address.problem = "TILE_SERVICE_URL names no host after https://; map tiles are not downloaded";
        return address;
    }
    address.base = setting.substr(0, end);
    return address;
}

std::string tileRequest(const std::string& base, int tileX, int tileY, int zoom, const std::string& token) {
    return base + kServicePath + std::to_string(zoom) + "/" + std::to_string(tileX) + "/" + std::to_string(tileY) +
           "@2x.jpg90?access_token=" + token;
}

void reportTileService(const TileServiceAddress& address) {
    if (!address.problem.empty()) {
        if (firstTime(address.problem)) ofLogError() << address.problem;
        return;
    }
    const std::string none =
        "No tile service is configured (TILE_SERVICE_URL); map tiles come only from the cache folder mapTiles/";
    if (address.base.empty() && firstTime(none)) ofLogNotice() << none;
}

void forgetTileServiceReports() { reported().clear(); }
