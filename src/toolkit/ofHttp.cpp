// The HTTP client: one libcurl easy handle per request, so calls share no transfer state.
// Every failure ends up in the response's status (-1) and error text; nothing is logged here,
// because the caller knows what the request was for. The URL's query carries an access
// token, so it is kept out of the error text the caller will print.
#include "ofHttp.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

#include "ofHttpInternal.h"

namespace {

constexpr long kDefaultConnectMillis = 5000;
constexpr long kDefaultTotalMillis = 15000;
constexpr long kMaxRedirects = 10;
constexpr size_t kMaxBodyBytes = size_t{16} << 20;

std::atomic<long> connectMillis{kDefaultConnectMillis};
std::atomic<long> totalMillis{kDefaultTotalMillis};

std::mutex caFileMutex;
std::string caFile;  // empty: the system's bundle

std::string currentCaFile() {
    std::lock_guard<std::mutex> lock(caFileMutex);
    return caFile;
}

// curl_global_init is not thread-safe itself; a function-local static runs it exactly once.
bool curlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

struct Body {
    std::string bytes;
    bool tooLarge = false;
};

// A body beyond the cap ends the transfer: an endless answer must not fill the memory.
size_t appendBody(char* bytes, size_t size, size_t count, void* target) {
    Body& body = *static_cast<Body*>(target);
    const size_t length = size * count;
    if (length > kMaxBodyBytes - body.bytes.size()) {
        body.tooLarge = true;
        return 0;  // curl stops with a write error
    }
    body.bytes.append(bytes, length);
    return length;
}

// The error text with the URL's query (and anything after it) cut out wherever it appears.
std::string withoutQuery(std::string text, const std::string& url) {
    size_t mark = url.find('?');
    if (mark == std::string::npos) return text;
    const std::string query = url.substr(mark);
    for (size_t at = text.find(query); at != std::string::npos; at = text.find(query, at))
        text.replace(at, query.size(), "?...");
    return text;
}

void configure(CURL* curl, const std::string& url, const std::string& ca, Body& body, char* errorText) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // The query may carry an access token: a redirect must never take it off TLS.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMillis.load());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMillis.load());
    // Timeouts by signal would disturb the rest of the program and are unsafe in threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
}

ofHttpResponse failed(const std::string& why) {
    ofHttpResponse response;
    response.error = why;
    return response;
}

}  // namespace

ofHttpResponse ofLoadURL(const std::string& url) {
    if (!curlReady()) return failed("the HTTP library could not be initialised");
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return failed("the HTTP library could not start a transfer");

    Body body;
    char errorText[CURL_ERROR_SIZE] = {};
    configure(curl, url, currentCaFile(), body, errorText);
    CURLcode result = curl_easy_perform(curl);

    ofHttpResponse response;
    if (result == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        response.status = static_cast<int>(code);
        response.data = ofBuffer(std::move(body.bytes));
    } else if (body.tooLarge) {
        response.error = "the answer is larger than 16 MiB";
    } else {
        // A transfer cut off half-way leaves no partial body behind to be mistaken for data.
        std::string why = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        response.error = withoutQuery(why, url);
    }
    curl_easy_cleanup(curl);
    return response;
}

void ofSetHttpCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(caFileMutex);
    caFile = path;
}

namespace ofHttpInternal {

void setTimeouts(long connect, long total) {
    if (connect > 0) connectMillis = connect;
    if (total > 0) totalMillis = total;
}

void restoreDefaultTimeouts() {
    connectMillis = kDefaultConnectMillis;
    totalMillis = kDefaultTotalMillis;
}

}  // namespace ofHttpInternal
