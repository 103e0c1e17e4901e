// Leveled logging. A message is printed, from notice up, as one line:
//   "[" + level name padded to 7 characters + "] " + module + ": " (only with a module) + message
// e.g. "[notice ] OFFLINE MAP LOADING COMPLETE", "[ error ] ofTrueTypeFont: drawString(): ...".
// Error and fatal go to standard error, the other levels to standard output (std::cout and
// std::cerr, so a test can capture them by swapping their buffers).
//
// Messages carry outside bytes: file names (which may hold any byte but "/" and NUL), a
// service's words. So control characters are written escaped (ofLogEscaped), and no message can
// write a line of its own into the log an operator reads after a flight, nor steer a terminal.
//
//   ofLogNotice() << "text " << 12;     ofLogError("module") << "text";
//   ofLog(OF_LOG_NOTICE, "text");
#pragma once

#include <sstream>
#include <string>

enum ofLogLevel { OF_LOG_VERBOSE, OF_LOG_NOTICE, OF_LOG_WARNING, OF_LOG_ERROR, OF_LOG_FATAL_ERROR };

// The printed line for a message, without the line end; module and message escaped.
std::string ofLogFormatLine(ofLogLevel level, const std::string& module, const std::string& message);

// The text with its control characters escaped: line feed, carriage return and tab as "\n",
// "\r" and "\t", the other C0 controls and DEL as "\x1b" and the like, the C1 controls
// (U+0080 to U+009F) as "\u009b" and the like, and a byte that is no part of a UTF-8 character
// as "\xff" and the like. Printable text, UTF-8 included, stays as it is.
std::string ofLogEscaped(const std::string& text);

// Writes the message when the stream object is destroyed, at the end of the statement.
class ofLog {
public:
    explicit ofLog(ofLogLevel level = OF_LOG_NOTICE);
    ofLog(ofLogLevel level, const std::string& message);
    ofLog(const ofLog&) = delete;
    ofLog& operator=(const ofLog&) = delete;
    ~ofLog();

    template <class T>
    ofLog& operator<<(const T& value) {
        stream << value;
        return *this;
    }

protected:
    ofLog(ofLogLevel level, const std::string& module, bool);

private:
    ofLogLevel level;
    std::string module;
    std::ostringstream stream;
};

class ofLogVerbose : public ofLog {
public:
    explicit ofLogVerbose(const std::string& module = "") : ofLog(OF_LOG_VERBOSE, module, true) {}
};
class ofLogNotice : public ofLog {
public:
    explicit ofLogNotice(const std::string& module = "") : ofLog(OF_LOG_NOTICE, module, true) {}
};
class ofLogWarning : public ofLog {
public:
    explicit ofLogWarning(const std::string& module = "") : ofLog(OF_LOG_WARNING, module, true) {}
};
class ofLogError : public ofLog {
public:
    explicit ofLogError(const std::string& module = "") : ofLog(OF_LOG_ERROR, module, true) {}
};
class ofLogFatalError : public ofLog {
public:
    explicit ofLogFatalError(const std::string& module = "") : ofLog(OF_LOG_FATAL_ERROR, module, true) {}
};
