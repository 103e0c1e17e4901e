// The settings file the program writes on its first start, byte for byte: 8 sections and 31
// keys, lower-case names, " = " separators, CR LF between lines, an empty line between
// sections, no line end after the last line.
#pragma once

#include <string>
#include <vector>

inline std::string defaultSettingsText() {
    const std::vector<std::string> lines = {
        "[general]", "starting_tab = 1", "frame_rate = 60", "circle_res = 100", "",
        "[attitude indicator]", "center_x = 0.5", "center_y = 0.333", "roll_indicator_radius = 0.25", "",
        "[nav]", "center_x = 0.5", "center_y = 0.8", "compass_radius = 0.19", "",
        "[airspeed indicator]", "measurement_system = 1", "center_x = 0.25", "center_y = 0.333", "width = 0.085",
        "height = 0.5", "",
        "[altitude indicator]", "measurement_system = 1", "center_x = 0.75", "center_y = 0.333", "width = 0.08",
        "height = 0.5", "",
        "[map]", "map_box token = ", "min_zoom = 11", "max_zoom = 19", "min_lat = 45.0184", "max_lat = 45.1217",
        "min_lon = 7.57704", "max_lon = 7.79399", "center_x = 0.25", "center_y = 0.8", "",
        "[other_readings]", "measurement_system = 1", "",
        "[data]", "measurement_system = 1", "output_frequency = 10",
    };
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}
