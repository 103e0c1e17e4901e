// A private X server for tests: Xvfb of 1920 x 1080 at depth 24, no TCP, on a display number
// it picks itself, so that test executables can run side by side.
#pragma once

#include <sys/types.h>

#include <string>

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and waits up to 15 s until it accepts clients; returns its display
    // name (":N"), or empty, with problem() saying why, when it gave none. DISPLAY is the
    // caller's to set. The server also ends when the process that started it dies.
    std::string start();
    // Ends the server and waits for it; nothing when none runs.
    void stop();

    const std::string& problem() const { return whyNot; }

private:
    pid_t pid = -1;
    std::string whyNot;
};
