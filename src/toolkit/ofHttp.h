// Synchronous HTTP(S) GET through libcurl. Redirects are followed, to https addresses only;
// the server's certificate and host name are verified. A body larger than 16 MiB fails the
// transfer. A connection (the TLS handshake included) must be made within 5 s and the whole
// transfer must end within 15 s, so no request can hold the display for long. Each thread keeps
// its connections open for its next requests to the same server, but only for 3 s after their
// last use: a NAT or firewall that forgot an idle connection drops its packets unanswered. A
// request that fails on a kept connection before any byte of the answer comes is sent once
// more on a new connection, and gets that attempt's response: such a call can last twice the
// whole-transfer timeout. The User-Agent names the program and its version.
#pragma once

#include <string>

#include "ofFileUtils.h"

struct ofHttpResponse {
    int status = -1;    // the HTTP status code, or -1 when the transfer failed
    ofBuffer data;      // the body
    std::string error;  // why the transfer failed; empty otherwise
};

ofHttpResponse ofLoadURL(const std::string& url);

// A CA bundle file to verify servers against (libcurl ignores SSL_CERT_FILE and
// CURL_CA_BUNDLE); empty: the system's bundle. The file is read again for the next request of
// every thread: connections kept from before are closed.
void ofSetHttpCaFile(const std::string& path);

// Why libcurl's URL parser refuses the address, in its words ("Bad hostname", "Bad path", …);
// empty when it takes it. ofLoadURL refuses such an address too, at every request. The words
// never quote the address.
std::string ofHttpAddressProblem(const std::string& url);
