// The tile service as the settings name it: its base address, checked and tidied, with the
// access token and CA file it is used with, and the request for one tile; functions that the
// map view and its tests share. Also the one record, for the whole process, of what set-up has
// said about the service.
#pragma once

#include <string>
#include <vector>

struct TileServiceSetup {
    std::string base;                   // "https://…" without trailing slashes; empty: no tile is downloaded
    std::vector<std::string> problems;  // why the configured service is not used, one line per setting at fault;
                                        // empty when none is configured or it is used
};

// From the settings "TILE_SERVICE_URL" (empty: none configured), "MAP_BOX TOKEN" and
// "TILE_SERVICE_CA_FILE" (as a path to open; empty: the system's bundle). Every request
// carries the token, so only an address that begins with "https://", the scheme in any case,
// is used. A setting that could never work stops every download, and is said once here rather
// than at every tile: an address that libcurl's parser refuses, or that holds "?" or "#" (the
// tile's path would become part of its query or fragment); a token with a space or a control
// character (curl refuses the request); a CA file that cannot be read. The problems name the
// setting, never the address or the token, which may hold secrets. Without an address the
// token and CA file are not looked at.
TileServiceSetup tileServiceSetup(const std::string& address, const std::string& token, const std::string& caFile);

// The request for one tile: base + "/v4/mapbox.satellite/<zoom>/<x>/<y>@2x.jpg90?access_token="
// + token. "@2x" asks for the double-resolution tile of 512 pixels. It holds the token, so it is
// never logged.
std::string tileRequest(const std::string& base, int tileX, int tileY, int zoom, const std::string& token);

// Logs what set-up has to say about the service: an error for each problem, a notice when none
// is configured (tiles then come only from the cache folder), nothing for one in use. Every map
// view reads the same settings file, so each text is logged once per process.
void reportTileService(const TileServiceSetup& setup);
// Forgets what was logged, as a new process would; for tests that set views up from several
// settings files in one process.
void forgetTileServiceReports();
