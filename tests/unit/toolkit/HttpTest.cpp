// The HTTP client against real HTTPS servers that this test starts on 127.0.0.1, with a
// throwaway certificate authority made by openssl in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "CountingListener.h"
#include "HttpsTestServer.h"
#include "ofHttp.h"
#include "ofHttpInternal.h"

namespace {

namespace fs = std::filesystem;

const char* const kOkBody = "KAVEL test body\n";  // what the server's /ok route answers

class HttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        authority = std::make_unique<TestAuthority>();
        if (!authority->ready()) return;
        trusted = std::make_unique<HttpsTestServer>(authority->file("loopback.pem"), authority->file("loopback.key"));
        misnamed = std::make_unique<HttpsTestServer>(authority->file("elsewhere.pem"), authority->file("elsewhere.key"));
    }
    static void TearDownTestSuite() {
        trusted.reset();
        misnamed.reset();
        authority.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(authority->ready()) << authority->problem();
        ASSERT_TRUE(trusted->getPort() > 0 && misnamed->getPort() > 0) << "the test servers did not start";
        ofSetHttpCaFile(authority->file("ca.pem"));
    }
    void TearDown() override {
        ofSetHttpCaFile("");
        ofHttpInternal::restoreDefaultTimeouts();
    }

    static std::unique_ptr<TestAuthority> authority;
    static std::unique_ptr<HttpsTestServer> trusted;   // certificate for 127.0.0.1, signed by the CA
    static std::unique_ptr<HttpsTestServer> misnamed;  // certificate for another host, same CA
};

std::unique_ptr<TestAuthority> HttpTest::authority;
std::unique_ptr<HttpsTestServer> HttpTest::trusted;
std::unique_ptr<HttpsTestServer> HttpTest::misnamed;

TEST_F(HttpTest, OkAnswerGivesStatusAndBody) {
    ofHttpResponse response = ofLoadURL(trusted->url("/ok"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.data.getText(), kOkBody);
    EXPECT_EQ(response.error, "");
}

TEST_F(HttpTest, NotFoundIsACompletedTransfer) {
    ofHttpResponse response = ofLoadURL(trusted->url("/missing"));
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.error, "");
}

TEST_F(HttpTest, RedirectIsFollowed) {
    ofHttpResponse response = ofLoadURL(trusted->url("/redirect"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.data.getText(), kOkBody);
}

TEST_F(HttpTest, RefusedConnectionFailsWithItsReason) {
    ofHttpResponse response = ofLoadURL("https://127.0.0.1:1/v4/tile.jpg?access_token=SECRET-TOKEN");
    EXPECT_EQ(response.status, -1);
    EXPECT_NE(response.error.find("Failed to connect"), std::string::npos) << response.error;
    EXPECT_EQ(response.error.find("SECRET-TOKEN"), std::string::npos) << response.error;
    EXPECT_EQ(response.data.size(), 0u);
}

TEST_F(HttpTest, ServerOutsideTheTrustedAuthoritiesIsRefused) {
    ofSetHttpCaFile(authority->file("stranger.pem"));  // a valid authority that never signed the server
    ofHttpResponse response = ofLoadURL(trusted->url("/ok"));
    EXPECT_EQ(response.status, -1);
    EXPECT_EQ(response.error.rfind("SSL certificate problem", 0), 0u) << response.error;
    EXPECT_EQ(response.data.size(), 0u);
}

TEST_F(HttpTest, WithoutACaFileTheSystemAuthoritiesDecide) {
    ofSetHttpCaFile("");  // none of the system's authorities signed the test CA
    ofHttpResponse response = ofLoadURL(trusted->url("/ok"));
    EXPECT_EQ(response.status, -1);
    EXPECT_EQ(response.data.size(), 0u);
    // Without the system bundle (no ca-certificates package) curl fails on the missing file.
    std::error_code ec;
    if (fs::exists("/etc/ssl/certs/ca-certificates.crt", ec)) {
        EXPECT_EQ(response.error.rfind("SSL certificate problem", 0), 0u) << response.error;
    } else {
        EXPECT_NE(response.error, "");
    }
}

TEST_F(HttpTest, CertificateForAnotherHostIsRefused) {
    ofHttpResponse response = ofLoadURL(misnamed->url("/ok"));
    EXPECT_EQ(response.status, -1);
    EXPECT_NE(response.error.find("target host name"), std::string::npos) << response.error;
    EXPECT_EQ(response.data.size(), 0u);
}

TEST_F(HttpTest, MissingCaFileFailsTheTransfer) {
    ofSetHttpCaFile(authority->file("no-such-ca.pem"));
    ofHttpResponse response = ofLoadURL(trusted->url("/ok"));
    EXPECT_EQ(response.status, -1);
    EXPECT_NE(response.error.find("certificate file"), std::string::npos) << response.error;
}

// A server that never answers costs the timeout. On a new connection (to a server this thread
// never met) the failure is the answer; on a kept one the request goes once more on a new
// connection, and that one's failure is the answer.
TEST_F(HttpTest, SilentServerIsCutOffByTheTimeout) {
    const struct {
        const char* name;
        bool overAKeptConnection;
        std::vector<std::string> recorded;
        int connections;
    } cases[] = {
        {"on a new connection", false, {"/hang"}, 1},
        {"on a kept connection", true, {"/ok", "/hang", "/hang"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsTestServer fresh(authority->file("loopback.pem"), authority->file("loopback.key"));
        ASSERT_GT(fresh.getPort(), 0);
        ofHttpInternal::setTimeouts(5000, 1000);  // the connection is made; the answer never comes
        if (c.overAKeptConnection) {
            ASSERT_EQ(ofLoadURL(fresh.url("/ok")).status, 200);
        }
        ofHttpResponse response = ofLoadURL(fresh.url("/hang"));
        EXPECT_EQ(response.status, -1);
        EXPECT_NE(response.error.find("timed out"), std::string::npos) << response.error;
        EXPECT_EQ(fresh.requests(), c.recorded);
        EXPECT_EQ(fresh.connections(), c.connections);
    }
}

// Only http and https are ever spoken, whether asked for directly or through a redirect,
// and redirects are not followed forever.
struct RefusedCase {
    const char* path;  // on the trusted server, or a whole URL when it has a scheme
    const char* errorPart;
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.path; }

class HttpRefusedTest : public HttpTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(HttpRefusedTest, FailsWithoutData) {
    std::string path = GetParam().path;
    std::string url = path.find("://") != std::string::npos ? path : trusted->url(path);
    ofHttpResponse response = ofLoadURL(url);
    EXPECT_EQ(response.status, -1);
    EXPECT_NE(response.error.find(GetParam().errorPart), std::string::npos) << response.error;
    EXPECT_EQ(response.data.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpRefusedTest,
                         ::testing::Values(RefusedCase{"file:///etc/hostname", "Protocol \"file\""},
                                           RefusedCase{"/redirect-ftp", "Protocol \"ftp\""},
                                           RefusedCase{"/redirect-http", "Protocol \"http\""},
                                           RefusedCase{"/endless", "more than 16777216 bytes"},
                                           RefusedCase{"/loop", "Maximum (10) redirects"}));

// A new TLS connection per request made every row of map tiles wait: requests one after another
// go over the one connection the first of them opened (setting the CA file let the earlier go).
TEST_F(HttpTest, ConsecutiveRequestsShareOneConnection) {
    const int before = trusted->connections();
    const struct {
        const char* path;
        int status;
    } requests[] = {{"/ok", 200}, {"/missing", 404}, {"/redirect", 200}, {"/ok?access_token=abc", 200}, {"/ok", 200}};
    for (const auto& r : requests) EXPECT_EQ(ofLoadURL(trusted->url(r.path)).status, r.status) << r.path;
    EXPECT_EQ(trusted->connections() - before, 1);
}

TEST_F(HttpTest, UserAgentNamesTheProgramAndItsVersion) {
    ofHttpResponse response = ofLoadURL(trusted->url("/user-agent"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.data.getText(), "KAVEL/" KAVEL_VERSION);
}

// A kept connection was verified against the CA file of its time; after a change the next
// request is verified against the new file.
TEST_F(HttpTest, NewCaFileTakesEffectForTheNextRequest) {
    ASSERT_EQ(ofLoadURL(trusted->url("/ok")).status, 200);
    ofSetHttpCaFile(authority->file("stranger.pem"));
    ofHttpResponse refused = ofLoadURL(trusted->url("/ok"));
    EXPECT_EQ(refused.status, -1);
    EXPECT_EQ(refused.error.rfind("SSL certificate problem", 0), 0u) << refused.error;
    ofSetHttpCaFile(authority->file("ca.pem"));
    EXPECT_EQ(ofLoadURL(trusted->url("/ok")).status, 200);
}

// A server closes kept connections when it likes, also just as the next request goes out on
// one; that request is sent again on a new connection.
struct ClosedCase {
    const char* path;                    // answered, then the server lets the connection go
    std::vector<std::string> requests;  // what the server read, from `path` on
};
void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.path; }

class HttpClosedConnectionTest : public HttpTest, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(HttpClosedConnectionTest, NextRequestStillSucceeds) {
    const int before = trusted->connections();
    ASSERT_EQ(ofLoadURL(trusted->url(GetParam().path)).status, 200);
    ofHttpResponse response = ofLoadURL(trusted->url("/ok"));
    EXPECT_EQ(response.status, 200) << response.error;
    EXPECT_EQ(response.data.getText(), kOkBody);
    EXPECT_EQ(trusted->connections() - before, 2);
    const std::vector<std::string> all = trusted->requests();
    const size_t count = GetParam().requests.size();
    ASSERT_GE(all.size(), count);
    EXPECT_EQ(std::vector<std::string>(all.end() - static_cast<long>(count), all.end()), GetParam().requests);
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpClosedConnectionTest,
                         ::testing::Values(ClosedCase{"/close-after", {"/close-after", "/ok"}},
                                           // read on the kept connection and dropped, then sent again
                                           ClosedCase{"/drop-next", {"/drop-next", "/ok", "/ok"}}));

// A NAT or firewall on the way forgets a connection left idle and drops its packets without a
// word; a server that goes silent on connections idle for some seconds stands in for it. Each
// step waits, loads, and says what the server read and how many connections it accepted.
struct PausedRequest {
    int pauseMillis;  // before the request
    const char* path;
    int status;
    std::string body;
    std::vector<std::string> recorded;
    int connectionsOpened;
};

void loadWithPauses(const HttpsTestServer& server, const std::vector<PausedRequest>& steps) {
    for (const PausedRequest& step : steps) {
        SCOPED_TRACE(step.path);
        std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMillis));
        const size_t recordedBefore = server.requests().size();
        const int connectionsBefore = server.connections();
        const auto start = std::chrono::steady_clock::now();
        ofHttpResponse response = ofLoadURL(server.url(step.path));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(response.status, step.status) << response.error;
        EXPECT_EQ(response.data.getText(), step.body);
        const std::vector<std::string> all = server.requests();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(recordedBefore), all.end()), step.recorded);
        EXPECT_EQ(server.connections() - connectionsBefore, step.connectionsOpened);
        std::printf("after %d ms idle, %s took %lld ms\n", step.pauseMillis, step.path,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    }
}

class HttpIdleConnectionTest : public HttpTest {
protected:
    // A server that goes silent on connections idle for `seconds`.
    std::unique_ptr<HttpsTestServer> forgetfulServer(int seconds) {
        auto server = std::make_unique<HttpsTestServer>(authority->file("loopback.pem"),
                                                        authority->file("loopback.key"), "", seconds);
        EXPECT_GT(server->getPort(), 0) << "the forgetful server did not start";
        return server;
    }
};

// A connection idle for 3 s is let go before the next request, which opens a new one: nothing
// waits on a connection that a 4-s NAT forgot, and nothing is sent twice.
TEST_F(HttpIdleConnectionTest, ConnectionIdleForLongIsNotReused) {
    const auto server = forgetfulServer(4);
    ofHttpInternal::setTimeouts(5000, 2000);  // a request lost to the silence fails in seconds
    loadWithPauses(*server, {
                                {0, "/ok", 200, kOkBody, {"/ok"}, 1},
                                {0, "/missing", 404, "not here\n", {"/missing"}, 0},
                                {0, "/redirect", 200, kOkBody, {"/redirect", "/ok"}, 0},
                                {4500, "/ok?after=pause", 200, kOkBody, {"/ok?after=pause"}, 1},
                                {0, "/redirect", 200, kOkBody, {"/redirect", "/ok"}, 0},
                            });
}

// A kept connection that went silent sooner than 3 s costs one timeout; the request is then
// sent again, once, on a new connection, and its answer is the one given.
TEST_F(HttpIdleConnectionTest, RequestLostOnASilentKeptConnectionIsSentOnceMore) {
    const auto server = forgetfulServer(1);
    ofHttpInternal::setTimeouts(5000, 1000);
    loadWithPauses(*server, {
                                {0, "/ok", 200, kOkBody, {"/ok"}, 1},
                                {1500, "/ok?n=2", 200, kOkBody, {"/ok?n=2", "/ok?n=2"}, 1},
                                {2000, "/missing", 404, "not here\n", {"/missing", "/missing"}, 1},
                                {2500, "/redirect", 200, kOkBody, {"/redirect", "/redirect", "/ok"}, 1},
                            });
}

// Once the answer has begun, a failure is the server's own: it is not sent again.
TEST_F(HttpTest, FailureAfterTheAnswerBeganIsNotRepeated) {
    ASSERT_EQ(ofLoadURL(trusted->url("/ok")).status, 200);
    const size_t before = trusted->requests().size();
    ofHttpResponse response = ofLoadURL(trusted->url("/endless"));  // on the kept connection
    EXPECT_EQ(response.status, -1);
    EXPECT_EQ(response.error, "the answer is more than 16777216 bytes (of body, after transfer decoding)");
    EXPECT_EQ(trusted->requests().size() - before, 1u);
}

// A server that takes the request and then sends nothing, or a byte now and then, is cut off once
// the stall limit has passed, well before the whole-transfer limit, as a timeout.
TEST_F(HttpTest, StalledTransferEndsAtTheStallLimit) {
    ofHttpInternal::setStallLimit(1024, 1);
    for (const char* path : {"/hang", "/headers-only", "/drip"}) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        ofHttpResponse response = ofLoadURL(trusted->url(path));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%s: ended after %.2f s\n", path, took.count());
        EXPECT_LT(took.count(), 10);  // the stall limit is 1 s, the whole-transfer limit 15 s
        EXPECT_EQ(response.status, -1);
        EXPECT_EQ(response.outcome, ofHttpOutcome::TimedOut);
        EXPECT_EQ(response.error, "the transfer stalled: less than 1024 bytes a second came for 1 s");
        EXPECT_EQ(response.data.size(), 0u);
    }
}

// A server that redirects to itself, each answer after a wait shorter than the stall limit: the
// hops of one transfer are one stall, ended by the stall limit, not one wait each until the
// redirect limit.
TEST_F(HttpTest, SlowRedirectLoopEndsAtTheStallLimit) {
    ofHttpInternal::setStallLimit(1024, 2);
    const auto start = std::chrono::steady_clock::now();
    const ofHttpResponse response = ofLoadURL(trusted->url("/slow-loop/700"));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("/slow-loop/700: ended after %.2f s: %s\n", took.count(), response.error.c_str());
    EXPECT_LT(took.count(), 5);  // ten hops of 0.7 s would take 7 s
    EXPECT_EQ(response.outcome, ofHttpOutcome::TimedOut);
    EXPECT_EQ(response.error, "the transfer stalled: less than 1024 bytes a second came for 2 s");
}

// What a caller that paces its requests learns of each way a transfer ends: only timeouts and
// failed connections say the server is in trouble.
TEST_F(HttpTest, OutcomeSaysHowTheTransferEnded) {
    CountingListener cutsTheHandshake;
    ASSERT_GT(cutsTheHandshake.getPort(), 0);
    const std::string handshakeCut = "https://127.0.0.1:" + std::to_string(cutsTheHandshake.getPort()) + "/ok";
    const struct {
        std::string url;
        ofHttpOutcome outcome;
    } cases[] = {
        {trusted->url("/hang"), ofHttpOutcome::TimedOut},  // first, on a new connection: not sent twice
        {trusted->url("/ok"), ofHttpOutcome::Completed},
        {trusted->url("/missing"), ofHttpOutcome::Completed},
        {"https://127.0.0.1:1/ok", ofHttpOutcome::ConnectionFailed},
        {handshakeCut, ofHttpOutcome::ConnectionFailed},
        {trusted->url("/endless"), ofHttpOutcome::TooLarge},
        {misnamed->url("/ok"), ofHttpOutcome::OtherFailure},
        {trusted->url("/loop"), ofHttpOutcome::OtherFailure},
        {trusted->url("/redirect-http"), ofHttpOutcome::OtherFailure},
    };
    ofHttpInternal::setTimeouts(5000, 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const ofHttpResponse response = ofLoadURL(c.url);
        EXPECT_EQ(response.outcome, c.outcome) << response.error;
    }
    ofSetHttpCaFile(authority->file("stranger.pem"));
    EXPECT_EQ(ofLoadURL(trusted->url("/ok")).outcome, ofHttpOutcome::OtherFailure);
}

// The cap counts the body as the caller gets it, after the chunks of a chunked answer are joined:
// a body of exactly the cap comes whole however it was sent, one byte more stops the transfer.
TEST_F(HttpTest, BodyIsCappedAsItIsReceivedAfterTransferDecoding) {
    constexpr size_t kCap = 1000;
    const std::string tooLarge = "the answer is more than 1000 bytes (of body, after transfer decoding)";
    const struct {
        const char* path;
        int status;
        size_t bodyBytes;
        std::string error;
    } cases[] = {
        {"/chunked/1000/10", 200, 1000, ""},  // 1,500 bytes on the wire
        {"/chunked/1000/1000", 200, 1000, ""},
        {"/chunked/1001/10", -1, 0, tooLarge},
        {"/chunked/1001/1001", -1, 0, tooLarge},
        {"/large", -1, 0, tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ofHttpResponse response = ofLoadURL(trusted->url(c.path), kCap);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.data.size(), c.bodyBytes);
        EXPECT_EQ(response.error, c.error);
        EXPECT_EQ(response.outcome, c.error.empty() ? ofHttpOutcome::Completed : ofHttpOutcome::TooLarge);
    }
}

// Threads that load at the same time each get their own answers.
TEST_F(HttpTest, ConcurrentRequestsKeepTheirOwnAnswers) {
    const struct {
        const char* path;
        int status;
        std::string body;
    } requests[] = {{"/ok", 200, kOkBody}, {"/user-agent", 200, "KAVEL/" KAVEL_VERSION}, {"/redirect", 200, kOkBody}};
    constexpr int kThreads = 4, kRounds = 8;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                const auto& r = requests[(t + i) % 3];
                ofHttpResponse response = ofLoadURL(trusted->url(r.path));
                if (response.status != r.status || response.data.getText() != r.body) ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

TEST_F(HttpTest, ServerRecordsThePathAndQueryOfEveryRequest) {
    ofLoadURL(trusted->url("/ok?access_token=abc"));
    ofLoadURL(trusted->url("/missing"));
    const std::vector<std::string> requests = trusted->requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2], "/ok?access_token=abc");
    EXPECT_EQ(requests.back(), "/missing");
}

}  // namespace
