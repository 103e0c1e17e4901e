// HTTPS on 127.0.0.1 for tests: a throwaway certificate authority made by openssl in a
// temporary folder, and runs of tests/support/https_server.py with certificates it signed.
// Nothing here ever listens on or reaches another address.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The authority "ca.pem" and, signed by it, a certificate for 127.0.0.1 ("loopback") and one
// for another host ("elsewhere"); beside them "stranger.pem", an authority that signed nothing.
class TestAuthority {
public:
    TestAuthority();
    ~TestAuthority();
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    bool ready() const { return made; }
    const std::string& problem() const { return whyNot; }
    // A file of the folder, e.g. file("ca.pem"), file("loopback.key").
    std::string file(const std::string& name) const { return folder + "/" + name; }

private:
    std::string folder, whyNot;
    bool made = false;
};

// One run of the server, stopped when the object goes. It records the path and query of every
// request it reads and counts the connections it accepts; it keeps each connection open for
// further requests (HTTP/1.1). With a files folder it answers "/files/<rest>" with the file
// <rest> there. With silentAfterSeconds > 0 a connection idle that long reads its next request
// and never answers, as one that a NAT on the way forgot. The routes are listed in
// https_server.py.
class HttpsTestServer {
public:
    HttpsTestServer(const std::string& certFile, const std::string& keyFile, const std::string& filesFolder = "",
                    int silentAfterSeconds = 0);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    // 0 when the server did not come up.
    int getPort() const { return port; }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }
    // Paths with their queries, in the order the server read them.
    std::vector<std::string> requests() const;
    // The connections accepted since the server started (each counted before it is served).
    int connections() const;

private:
    pid_t pid = -1;
    int port = 0;
    std::string recordFile;
};
