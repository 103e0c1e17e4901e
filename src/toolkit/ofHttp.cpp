// Placeholder until the libcurl client lands.
#include "ofHttp.h"

ofHttpResponse ofLoadURL(const std::string&) {
    ofHttpResponse r;
    r.error = "not available";
    return r;
}
void ofSetHttpCaFile(const std::string&) {}
