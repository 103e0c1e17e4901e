/*
 * Builds and prints log lines. Each ofLog object collects its text in a string stream, and its
 * destructor writes the whole line at the end of the statement. ofLogFormatLine joins the
 * bracketed level name, the optional module and the message, and passes both texts through
 * ofLogEscaped. ofLogEscaped walks the bytes and keeps printable ASCII and well-formed UTF-8. It
 * uses utf8Length to tell a whole multi-byte character from a stray byte, which it escapes one
 * byte at a time.
 */
#include "ofLog.h"

#include <iostream>

namespace {
// Every name is seven characters, so the bracketed level lines up from line to line. A value
// outside the five levels prints as "notice ".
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
// Writes the lowest `digits` hex digits, most significant first. For example, 0x1b with 2 digits
// gives "1" and then "b", and 0x9b with 4 digits gives "009b".
void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    static const char kDigits[] = "0123456789abcdef";
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// The length of the UTF-8 character that starts at `at` (2 to 4 bytes, no overlong form, no
// surrogate, at most U+10FFFF); 0 when the bytes there are none.
size_t utf8Length(const std::string& text, size_t at) {
    // A position past the end reads as 0, which is never a continuation byte. So a sequence cut
    // short yields 0 rather than reading past the string.
    const auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    const auto continuation = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
    const unsigned lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned second = byte(1);
        // After E0 the second byte must be at least A0, which rules out overlong forms. After ED
        // it must stay below A0, which rules out the surrogates U+D800 to U+DFFF.
        const bool allowed = (lead != 0xE0 || second >= 0xA0) && (lead != 0xED || second < 0xA0);
        return allowed && continuation(1) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned second = byte(1);
        // After F0 the second byte must be at least 90, which rules out overlong forms. After F4
        // it must stay below 90, which keeps the character at or below U+10FFFF.
        const bool allowed = (lead != 0xF0 || second >= 0x90) && (lead != 0xF4 || second < 0x90);
        return allowed && continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

}  // namespace

std::string ofLogEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++at;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            ++at;
        } else if (c < 0x80) {
            appendHex(out, "\\x", c, 2);
            ++at;
        } else if (const size_t length = utf8Length(text, at); length == 0) {
            appendHex(out, "\\x", c, 2);
            ++at;
        } else if (c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
            appendHex(out, "\\u", static_cast<unsigned char>(text[at + 1]), 4);  // U+0080 to U+009F
            at += 2;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

std::string ofLogFormatLine(ofLogLevel level, const std::string& module, const std::string& message) {
    std::string line = "[";
    line += paddedName(level);
    line += "] ";
    if (!module.empty()) {
        line += ofLogEscaped(module);
        line += ": ";
    }
    line += ofLogEscaped(message);
    return line;
}

ofLog::ofLog(ofLogLevel level_) : level(level_) {}

ofLog::ofLog(ofLogLevel level_, const std::string& message) : level(level_) { stream << message; }

// The unused bool only tells this constructor apart from the one that takes a message string.
ofLog::ofLog(ofLogLevel level_, const std::string& module_, bool) : level(level_), module(module_) {}

ofLog::~ofLog() {
    // Verbose is the only level below notice, so verbose messages are built but never printed.
    if (level < OF_LOG_NOTICE) return;
    std::ostream& out = level >= OF_LOG_ERROR ? std::cerr : std::cout;
    out << ofLogFormatLine(level, module, stream.str()) << '\n';
    // Flushing after each line puts it out at once, even when the output is buffered.
    out.flush();
}
