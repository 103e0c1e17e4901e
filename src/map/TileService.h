// The tile service as the settings name it: its base address, checked and tidied, and the
// request for one tile; pure functions that the map view and its tests share. Also the one
// record, for the whole process, of what set-up has said about the service.
#pragma once

#include <string>

struct TileServiceAddress {
    std::string base;     // "https://…" without trailing slashes; empty: no tile is downloaded
    std::string problem;  // why a configured address is not used; empty when none is configured or it is used
};

// From the setting "TILE_SERVICE_URL" (empty: none configured). Every request carries the
// access token, so only an address that begins with "https://", the scheme in any case, is
// used; any other counts as none, and no connection is ever opened with it.
TileServiceAddress tileServiceAddress(const std::string& setting);

// The request for one tile: base + "/v4/mapbox.satellite/<zoom>/<x>/<y>@2x.jpg90?access_token="
// + token. "@2x" asks for the double-resolution tile of 512 pixels. It holds the token, so it is
// never logged.
std::string tileRequest(const std::string& base, int tileX, int tileY, int zoom, const std::string& token);

// Logs what set-up has to say about the service: an error for a refused address, a notice when
// none is configured (tiles then come only from the cache folder), nothing for one in use. Every
// map view reads the same settings file, so each text is logged once per process.
void reportTileService(const TileServiceAddress& address);
// Forgets what was logged, as a new process would; for tests that set views up from several
// settings files in one process.
void forgetTileServiceReports();
