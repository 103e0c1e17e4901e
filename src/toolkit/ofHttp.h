// Synchronous HTTP(S) GET through libcurl. Redirects are followed, to https addresses only;
// the server's certificate and host name are verified. A body larger than the call's cap (16 MiB
// unless the caller names one) stops the transfer as soon as it passes the cap. A connection (the
// TLS handshake included) must be made within 5 s; once the request has gone, a transfer that
// gets less than 1 KiB a second for 3 s (a stall, the hops of its redirects counted together)
// ends, and the whole transfer must end within 15 s, so no request can hold the display for
// long. Each thread keeps its connections open for its next requests to the same
// server, but only for 3 s after their last use: a NAT or firewall that forgot an idle connection
// drops its packets unanswered. A request that fails on a kept connection before any byte of the
// answer comes is sent once more on a new connection, and gets that attempt's response: such a
// call can last twice the whole-transfer timeout. The User-Agent names the program and its
// version.
#pragma once

#include <cstddef>
#include <string>

#include "ofFileUtils.h"

// How a transfer ended, for a caller that paces its requests to a server by how it fares.
enum class ofHttpOutcome {
    Completed,         // an answer came whole, whatever its status
    TimedOut,          // no connection within 5 s, a stall, or not done within 15 s
    ConnectionFailed,  // the name did not resolve, or the connection was refused, reset or closed, or the TLS
                       // handshake was cut off
    TooLarge,          // the body passed the call's cap and the transfer was stopped there
    OtherFailure,      // anything else: a certificate refused, a protocol or redirect refused, too many
                       // redirects, an answer that is no HTTP, the library could not start
};

struct ofHttpResponse {
    int status = -1;    // the HTTP status code, or -1 when the transfer failed
    ofBuffer data;      // the body
    std::string error;  // why the transfer failed; empty otherwise
    ofHttpOutcome outcome = ofHttpOutcome::OtherFailure;
};

// The cap of a call that names none, bytes.
constexpr size_t kHttpMostBodyBytes = size_t{16} << 20;

// mostBodyBytes: the most body a call takes, in bytes as the program receives them after any
// transfer decoding (chunks joined); the first byte beyond it stops the transfer (TooLarge).
ofHttpResponse ofLoadURL(const std::string& url, size_t mostBodyBytes = kHttpMostBodyBytes);

// A CA bundle file to verify servers against (libcurl ignores SSL_CERT_FILE and
// CURL_CA_BUNDLE); empty: the system's bundle. The file is read again for the next request of
// every thread: connections kept from before are closed.
void ofSetHttpCaFile(const std::string& path);

// Why libcurl's URL parser refuses the address, in its words ("Bad hostname", "Bad path", …);
// empty when it takes it. ofLoadURL refuses such an address too, at every request. The words
// never quote the address.
std::string ofHttpAddressProblem(const std::string& url);
