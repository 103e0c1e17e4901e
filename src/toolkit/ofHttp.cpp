// The HTTP client: one libcurl easy handle per thread, kept from one request to the next so
// that requests to the same server reuse its open connection and TLS session: from a web
// server, 16 map tiles took 0.28 s over a new TLS connection each and 0.061 s over one. The
// handle goes back to curl's defaults after every transfer, so a request sees none of the
// options of the one before it; body and error text are each call's own. curl checks a kept
// connection before it reuses it, and sends a request again on a fresh connection when the
// server had closed the kept one.
//
// A NAT or firewall on the way may forget an idle connection and drop its packets without a
// reset; curl cannot see that, and a request sent on it would wait until the stall limit (below)
// ends it while the display stands still. So connections are kept only for 3 s after their
// last use (by our own clock: curl's maximum age counts whole seconds), which still covers the
// tiles of one frame and of one new row, where reuse pays. A request that still fails on a
// reused connection before any byte of the answer came is sent once more on a new connection;
// a failure on a new connection is the answer.
//
// A server may also accept the request and then send nothing, or a byte now and then: without a
// floor on the speed such a transfer would hold the display for the whole-transfer timeout. One
// whose speed stays below 1 KiB a second for 3 s ends as timed out: a tile of 50 KB at that
// speed would need 50 s, far beyond the 15 s a transfer may take anyway. The floor is the call's
// own (StallWatch), from its first request sent on, over everything it receives, every hop of
// its redirects together: curl's own starts again at each redirect, and a server that
// redirected to itself after 2.9 s would hold the call for all ten hops. The connection's own
// time before the first request is the connect timeout's.
//
// Every failure ends up in the response's status (-1) and error text; nothing is logged here,
// because the caller knows what the request was for. The URL's query carries an access
// token, so it is kept out of the error text the caller will print.
#include "ofHttp.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

#include "ofHttpInternal.h"

namespace {

constexpr long kDefaultConnectMillis = 5000;
constexpr long kDefaultTotalMillis = 15000;
constexpr long kDefaultStallBytesPerSecond = 1024;
constexpr long kDefaultStallSeconds = 3;
constexpr long kMaxRedirects = 10;
// How long a connection is kept after its last use: the requests of one frame come well within
// it, and a flow this fresh is not forgotten by the NATs and firewalls between us and a server.
constexpr std::chrono::milliseconds kKeepIdle{3000};
// Tile services ask their clients to name themselves and their version.
constexpr const char* kUserAgent = "KAVEL/" KAVEL_VERSION;

std::atomic<long> connectMillis{kDefaultConnectMillis};
std::atomic<long> totalMillis{kDefaultTotalMillis};
std::atomic<long> stallBytesPerSecond{kDefaultStallBytesPerSecond};
std::atomic<long> stallSeconds{kDefaultStallSeconds};

// The CA file, and how many times it was set: a connection verified against an earlier file
// must not carry a later request.
struct CaSetting {
    std::string file;  // empty: the system's bundle
    unsigned generation = 0;
};

std::mutex caMutex;
CaSetting caSetting;

CaSetting currentCa() {
    std::lock_guard<std::mutex> lock(caMutex);
    return caSetting;
}

// curl_global_init is not thread-safe itself; a function-local static runs it exactly once.
bool curlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// This thread's transfer handle with the connections it keeps; given back when the thread ends.
class KeptTransfer {
public:
    using Clock = std::chrono::steady_clock;

    KeptTransfer() = default;
    KeptTransfer(const KeptTransfer&) = delete;
    KeptTransfer& operator=(const KeptTransfer&) = delete;
    ~KeptTransfer() { drop(); }

    // The handle for a request under the CA file of `caGeneration`: the kept one, or a new one
    // (no connections) when there is none, the CA file was set since, or its connections have
    // been idle for kKeepIdle. Null when curl cannot make one.
    CURL* handleFor(unsigned caGeneration) {
        if (handle != nullptr && (caGeneration != madeForCa || Clock::now() - lastUsed >= kKeepIdle)) drop();
        if (handle == nullptr) {
            handle = curl_easy_init();
            madeForCa = caGeneration;
        }
        return handle;
    }

    // A new handle whatever the kept one holds, for a request that must not meet a kept
    // connection.
    CURL* freshHandleFor(unsigned caGeneration) {
        drop();
        return handleFor(caGeneration);
    }

    // After a transfer: curl's default options again, so that it holds no pointer into the
    // finished call's body or error text; connections, TLS sessions and resolved names stay,
    // last used now.
    void finished() {
        curl_easy_reset(handle);
        // With signals allowed (curl's default), closing the kept connections when the handle
        // goes would change the whole process's SIGPIPE handling for a moment.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        lastUsed = Clock::now();
    }

private:
    void drop() {
        if (handle != nullptr) curl_easy_cleanup(handle);
        handle = nullptr;
    }

    CURL* handle = nullptr;
    unsigned madeForCa = 0;
    Clock::time_point lastUsed;  // the end of the handle's last transfer
};

thread_local KeptTransfer keptTransfer;

// The bytes one call receives (headers and body of every hop) once it has sent its first
// request, and whether fewer than `bytesPerSecond` a second of them came over the last `seconds`.
class StallWatch {
public:
    using Clock = std::chrono::steady_clock;

    StallWatch(long bytesPerSecond, long seconds)
        : window(std::chrono::seconds(seconds)), leastBytes(static_cast<uint64_t>(bytesPerSecond) * seconds) {}

    // From the first request sent on; the connection before it is the connect timeout's.
    void start() {
        if (samples.empty()) samples.push_back({Clock::now(), total});
    }
    bool started() const { return !samples.empty(); }
    void received(size_t bytes) { total += bytes; }

    // Asked whenever curl lets us look (at least once a second while it waits).
    bool stalled() {
        if (samples.empty()) return false;
        const Clock::time_point now = Clock::now();
        if (now - samples.back().at >= kSampleEvery) samples.push_back({now, total});
        // Keep the newest sample of a whole window ago, and those after it.
        while (samples.size() >= 2 && samples[1].at <= now - window) samples.pop_front();
        const Sample& windowAgo = samples.front();
        return now - windowAgo.at >= window && total - windowAgo.total < leastBytes;
    }

    std::string why() const {
        return "the transfer stalled: less than " + std::to_string(leastBytes / window.count()) + " bytes a second came for " +
               std::to_string(window.count()) + " s";
    }

private:
    static constexpr std::chrono::milliseconds kSampleEvery{250};
    struct Sample {
        Clock::time_point at;
        uint64_t total;  // bytes received by then
    };

    std::chrono::seconds window;
    uint64_t leastBytes;
    uint64_t total = 0;
    std::deque<Sample> samples;  // one each kSampleEvery at most, over the last window and a little
};

// What one transfer gathers through curl's callbacks and error buffer.
struct Transfer {
    Transfer(CURL* handle, size_t most)
        : curl(handle), mostBodyBytes(most), watch(stallBytesPerSecond.load(), stallSeconds.load()) {}

    CURL* const curl;
    const size_t mostBodyBytes;  // the call's cap
    std::string bytes;           // the body, as curl hands it over: chunks already joined
    bool tooLarge = false;
    bool answered = false;  // a byte of the answer came: its status line at least
    StallWatch watch;
    bool stalled = false;  // the watch ended the transfer
    char errorText[CURL_ERROR_SIZE] = {};
};

// A body beyond the cap ends the transfer: an endless answer must not fill the memory, nor an
// answer its caller will refuse by its size cost the time of receiving it.
size_t appendBody(char* bytes, size_t size, size_t count, void* target) {
    Transfer& transfer = *static_cast<Transfer*>(target);
    const size_t length = size * count;
    if (length > transfer.mostBodyBytes - transfer.bytes.size()) {
        transfer.tooLarge = true;
        return 0;  // curl stops with a write error
    }
    transfer.bytes.append(bytes, length);
    transfer.watch.received(length);
    return length;
}

// Every answer begins with its status line, which curl hands over here before any body.
size_t noteHeader(char*, size_t size, size_t count, void* target) {
    Transfer& transfer = *static_cast<Transfer*>(target);
    transfer.answered = true;
    transfer.watch.received(size * count);
    return size * count;
}

// Called by curl at least once a second while the transfer runs; a non-zero answer ends it.
int watchProgress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    Transfer& transfer = *static_cast<Transfer*>(target);
    if (!transfer.watch.started()) {
        long sent = 0;
        curl_easy_getinfo(transfer.curl, CURLINFO_REQUEST_SIZE, &sent);
        if (sent > 0) transfer.watch.start();
    }
    transfer.stalled = transfer.watch.stalled();
    return transfer.stalled ? 1 : 0;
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

void configure(CURL* curl, const std::string& url, const std::string& ca, Transfer& transfer) {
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
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, noteHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watchProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.errorText);
}

ofHttpResponse failed(const std::string& why) {
    ofHttpResponse response;
    response.error = why;
    return response;
}

// A failed transfer that went out on a connection kept from before (it opened none, yet sent
// its request) and got no byte back: the connection may have gone silent under it.
bool lostOnKeptConnection(CURL* curl, const Transfer& transfer) {
    long opened = 0, sent = 0;
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &opened);
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &sent);
    return opened == 0 && sent > 0 && !transfer.answered;
}

// Failures by time or by the connection say that the server (or the way to it) is in trouble,
// and asking it again at once would most likely cost the same; the others are about this one
// answer, or about our own settings.
ofHttpOutcome outcomeOf(CURLcode result, const Transfer& transfer) {
    if (result == CURLE_OK) return ofHttpOutcome::Completed;
    if (transfer.tooLarge) return ofHttpOutcome::TooLarge;
    if (transfer.stalled) return ofHttpOutcome::TimedOut;
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT:  // the connect and whole-transfer timeouts
            return ofHttpOutcome::TimedOut;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:  // the handshake failed; a refused certificate is CURLE_PEER_FAILED_VERIFICATION
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:  // closed before the body's end
            return ofHttpOutcome::ConnectionFailed;
        default: return ofHttpOutcome::OtherFailure;
    }
}

ofHttpResponse responseOf(CURLcode result, CURL* curl, Transfer& transfer, const std::string& url) {
    ofHttpResponse response;
    response.outcome = outcomeOf(result, transfer);
    if (result == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        response.status = static_cast<int>(code);
        response.data = ofBuffer(std::move(transfer.bytes));
    } else if (transfer.tooLarge) {
        response.error = "the answer is more than " + std::to_string(transfer.mostBodyBytes) +
                         " bytes (of body, after transfer decoding)";
    } else if (transfer.stalled) {
        response.error = transfer.watch.why();
    } else {
        // A transfer cut off half-way leaves no partial body behind to be mistaken for data.
        std::string why = transfer.errorText[0] != '\0' ? transfer.errorText : curl_easy_strerror(result);
        response.error = withoutQuery(why, url);
    }
    return response;
}

struct Attempt {
    ofHttpResponse response;
    bool lostOnKeptConnection = false;  // a new connection may well answer
};

// One transfer on this thread's handle `curl`, which is left ready for the next.
Attempt attempt(CURL* curl, const std::string& url, const std::string& caFile, size_t mostBodyBytes) {
    Transfer transfer(curl, mostBodyBytes);
    configure(curl, url, caFile, transfer);
    const CURLcode result = curl_easy_perform(curl);
    Attempt done;
    done.response = responseOf(result, curl, transfer, url);
    done.lostOnKeptConnection = result != CURLE_OK && lostOnKeptConnection(curl, transfer);
    keptTransfer.finished();
    return done;
}

}  // namespace

ofHttpResponse ofLoadURL(const std::string& url, size_t mostBodyBytes) {
    if (!curlReady()) return failed("the HTTP library could not be initialised");
    const CaSetting ca = currentCa();
    CURL* curl = keptTransfer.handleFor(ca.generation);
    if (curl == nullptr) return failed("the HTTP library could not start a transfer");
    Attempt first = attempt(curl, url, ca.file, mostBodyBytes);
    if (!first.lostOnKeptConnection) return first.response;

    // The lost connection goes with the old handle.
    curl = keptTransfer.freshHandleFor(ca.generation);
    if (curl == nullptr) return first.response;
    return attempt(curl, url, ca.file, mostBodyBytes).response;
}

void ofSetHttpCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(caMutex);
    caSetting.file = path;
    ++caSetting.generation;
}

namespace ofHttpInternal {

void setTimeouts(long connect, long total) {
    if (connect > 0) connectMillis = connect;
    if (total > 0) totalMillis = total;
}

void setStallLimit(long bytesPerSecond, long seconds) {
    if (bytesPerSecond > 0) stallBytesPerSecond = bytesPerSecond;
    if (seconds > 0) stallSeconds = seconds;
}

void restoreDefaultTimeouts() {
    connectMillis = kDefaultConnectMillis;
    totalMillis = kDefaultTotalMillis;
    stallBytesPerSecond = kDefaultStallBytesPerSecond;
    stallSeconds = kDefaultStallSeconds;
}

}  // namespace ofHttpInternal

// ---- checking an address --------------------------------------------------------------------

std::string ofHttpAddressProblem(const std::string& url) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return "the URL parser could not start";
    const CURLUcode result = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
    curl_url_cleanup(parsed);
    return result == CURLUE_OK ? "" : curl_url_strerror(result);
}
