#include "TileService.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "ofHttp.h"
#include "ofLog.h"

namespace {

namespace fs = std::filesystem;

const std::string kSecureScheme = "https://";
const std::string kServicePath = "/v4/mapbox.satellite/";
const std::string kNotDownloaded = "; map tiles are not downloaded";

bool beginsWithSecureScheme(const std::string& address) {
    if (address.size() < kSecureScheme.size()) return false;
    for (size_t i = 0; i < kSecureScheme.size(); ++i) {
        const char c = address[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kSecureScheme[i]) return false;
    }
    return true;
}

// Why the address cannot be used, naming the setting; empty when it can, and `base` is then the
// address tidied.
std::string addressProblem(const std::string& setting, std::string& base) {
    if (!beginsWithSecureScheme(setting)) return "TILE_SERVICE_URL must begin with https://";
    // "https://host/" + "/v4/…" would ask for "//v4/…", which a service need not know.
    const size_t end = setting.find_last_not_of('/') + 1;
    if (end <= kSecureScheme.size()) return "TILE_SERVICE_URL names no host after https://";
    // The parser takes both, but behind "?" the tile's path would be sent as query, and behind
    // "#" it would not be sent at all, nor the token: every tile would be the same answer.
    if (setting.find_first_of("?#") != std::string::npos)
        return "TILE_SERVICE_URL must hold neither \"?\" nor \"#\" (the tile's path follows it)";
    const std::string tidied = setting.substr(0, end);
    const std::string refusal = ofHttpAddressProblem(tidied);
    if (!refusal.empty()) return "TILE_SERVICE_URL is not a valid address (" + refusal + ")";
    base = tidied;
    return "";
}

// The token goes into the query unchanged, where curl refuses these bytes.
bool holdsSpaceOrControl(const std::string& token) {
    for (const char c : token) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return true;
    }
    return false;
}

// Why the CA file cannot be read; empty when it can. Only a regular file is opened: a FIFO
// would hold set-up until something wrote to it.
std::string caFileProblem(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return path + " does not exist";
    if (ec) return path + " cannot be looked at (" + ec.message() + ")";
    if (fs::is_directory(status)) return path + " is a folder";
    if (!fs::is_regular_file(status)) return path + " is not a regular file";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return path + " cannot be opened (" + std::strerror(errno) + ")";
    const bool empty = std::fgetc(file) == EOF;
    std::fclose(file);
    return empty ? path + " is empty" : "";
}

std::set<std::string>& reported() {
    static std::set<std::string> texts;
    return texts;
}

// The first time in the process for this text.
bool firstTime(const std::string& text) { return reported().insert(text).second; }

}  // namespace

TileServiceSetup tileServiceSetup(const std::string& address, const std::string& token, const std::string& caFile) {
    TileServiceSetup setup;
    if (address.empty()) return setup;
    std::string base;
    const std::string addressTrouble = addressProblem(address, base);
    if (!addressTrouble.empty()) setup.problems.push_back(addressTrouble + kNotDownloaded);
    if (holdsSpaceOrControl(token))
        setup.problems.push_back("MAP_BOX TOKEN must hold no space or control character" + kNotDownloaded);
    const std::string caTrouble = caFile.empty() ? "" : caFileProblem(caFile);
    if (!caTrouble.empty())
        setup.problems.push_back("TILE_SERVICE_CA_FILE cannot be read: " + caTrouble + kNotDownloaded);
    if (setup.problems.empty()) setup.base = base;
    return setup;
}

std::string tileRequest(const std::string& base, int tileX, int tileY, int zoom, const std::string& token) {
    return base + kServicePath + std::to_string(zoom) + "/" + std::to_string(tileX) + "/" + std::to_string(tileY) +
           "@2x.jpg90?access_token=" + token;
}

void reportTileService(const TileServiceSetup& setup) {
    for (const std::string& problem : setup.problems)
        if (firstTime(problem)) ofLogError() << problem;
    const std::string none =
        "No tile service is configured (TILE_SERVICE_URL); map tiles come only from the cache folder mapTiles/";
    if (setup.base.empty() && setup.problems.empty() && firstTime(none)) ofLogNotice() << none;
}

void forgetTileServiceReports() { reported().clear(); }
