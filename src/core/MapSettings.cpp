#include "MapSettings.h"

MapSettings& MapSettings::instance() {
    // A function-local static: its first-use construction is safe against concurrent calls.
    static MapSettings settings;
    return settings;
}
