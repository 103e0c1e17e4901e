#include "ofLog.h"

#include <iostream>

namespace {
const char* paddedName(ofLogLevel level) {
    switch (level) {
        case OF_LOG_VERBOSE: return "verbose";
        case OF_LOG_NOTICE: return "notice ";
        case OF_LOG_WARNING: return "warning";
        case OF_LOG_ERROR: return " error ";
        case OF_LOG_FATAL_ERROR: return " fatal ";
    }
    return "notice ";
}
}  // namespace

std::string ofLogFormatLine(ofLogLevel level, const std::string& module, const std::string& message) {
    std::string line = "[";
    line += paddedName(level);
    line += "] ";
    if (!module.empty()) {
        line += module;
        line += ": ";
    }
    line += message;
    return line;
}

ofLog::ofLog(ofLogLevel level_) : level(level_) {}

ofLog::ofLog(ofLogLevel level_, const std::string& message) : level(level_) { stream << message; }

ofLog::ofLog(ofLogLevel level_, const std::string& module_, bool) : level(level_), module(module_) {}

ofLog::~ofLog() {
    if (level < OF_LOG_NOTICE) return;
    std::ostream& out = level >= OF_LOG_ERROR ? std::cerr : std::cout;
    out << ofLogFormatLine(level, module, stream.str()) << '\n';
    out.flush();
}
