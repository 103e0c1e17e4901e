// The HTTP client against real HTTPS servers that this test starts on 127.0.0.1, with a
// throwaway certificate authority made by openssl in a temporary folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "ofHttp.h"
#include "ofHttpInternal.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kOkBody = "KAVEL test body\n";  // what the server's /ok route answers

const char* const kOpensslConfig = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = KAVEL test CA
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[loopback]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
[elsewhere]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:other.invalid
)";

bool run(const std::string& folder, const std::string& command) {
    std::string line = "cd '" + folder + "' && " + command + " >>openssl.log 2>&1";
    return std::system(line.c_str()) == 0;
}

const std::string kNewKey = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

// A server key and certificate for `name`, signed by the folder's CA with the extensions of
// the config section `section`.
bool makeServerCertificate(const std::string& folder, const std::string& name, const std::string& section,
                           int serial) {
    return run(folder, "openssl req -new -config ca.cnf -subj /CN=" + name + kNewKey + " -keyout " + section +
                           ".key -out " + section + ".csr") &&
           run(folder, "openssl x509 -req -in " + section + ".csr -CA ca.pem -CAkey ca.key -set_serial " +
                           std::to_string(serial) + " -days 2 -extfile ca.cnf -extensions " + section + " -out " +
                           section + ".pem");
}

bool makeCertificates(const std::string& folder) {
    std::ofstream(folder + "/ca.cnf") << kOpensslConfig;
    return run(folder, "openssl req -x509 -new -config ca.cnf -extensions ca -days 2" + kNewKey +
                           " -keyout ca.key -out ca.pem") &&
           run(folder, "openssl req -x509 -new -config ca.cnf -extensions ca -days 2 -subj '/CN=KAVEL stranger CA'" +
                           kNewKey + " -keyout stranger.key -out stranger.pem") &&
           makeServerCertificate(folder, "127.0.0.1", "loopback", 2) &&
           makeServerCertificate(folder, "other.invalid", "elsewhere", 3);
}

// One run of tests/support/https_server.py; stopped when the object goes.
class HttpsServer {
public:
    HttpsServer(const std::string& cert, const std::string& key) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string script = std::string(KAVEL_SOURCE_DIR) + "/tests/support/https_server.py";
        std::string python = "/usr/bin/python3";
        char* argv[] = {python.data(), script.data(), const_cast<char*>(cert.c_str()),
                        const_cast<char*>(key.c_str()), nullptr};
        if (posix_spawn(&pid, python.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (pid > 0) port = readPort(out[0]);
        close(out[0]);
    }
    ~HttpsServer() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // 0 when the server did not come up.
    int getPort() const { return port; }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

private:
    // The port line, waiting at most 10 s for it so that a broken server fails the test
    // instead of hanging it.
    static int readPort(int fd) {
        std::string line;
        pollfd waitFor{fd, POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&waitFor, 1, 10000) > 0) {
            char bytes[64];
            ssize_t got = read(fd, bytes, sizeof bytes);
            if (got <= 0) break;
            line.append(bytes, static_cast<size_t>(got));
        }
        return std::atoi(line.c_str());
    }

    pid_t pid = -1;
    int port = 0;
};

class HttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "kavel-http-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        folder = pattern;
        if (!makeCertificates(folder)) {
            std::ifstream log(folder + "/openssl.log");
            problem << "openssl failed:\n" << log.rdbuf();
            return;
        }
        trusted = std::make_unique<HttpsServer>(folder + "/loopback.pem", folder + "/loopback.key");
        misnamed = std::make_unique<HttpsServer>(folder + "/elsewhere.pem", folder + "/elsewhere.key");
    }
    static void TearDownTestSuite() {
        trusted.reset();
        misnamed.reset();
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }

    void SetUp() override {
        ASSERT_TRUE(trusted && trusted->getPort() > 0 && misnamed->getPort() > 0)
            << "the test servers did not start. " << problem.str();
        ofSetHttpCaFile(folder + "/ca.pem");
    }
    void TearDown() override {
        ofSetHttpCaFile("");
        ofHttpInternal::restoreDefaultTimeouts();
    }

    static std::string folder;
    static std::ostringstream problem;
    static std::unique_ptr<HttpsServer> trusted;   // certificate for 127.0.0.1, signed by the CA
    static std::unique_ptr<HttpsServer> misnamed;  // certificate for another host, same CA
};

std::string HttpTest::folder;
std::ostringstream HttpTest::problem;
std::unique_ptr<HttpsServer> HttpTest::trusted;
std::unique_ptr<HttpsServer> HttpTest::misnamed;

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
    ofSetHttpCaFile(folder + "/stranger.pem");  // a valid authority that never signed the server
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
    ofSetHttpCaFile(folder + "/no-such-ca.pem");
    ofHttpResponse response = ofLoadURL(trusted->url("/ok"));
    EXPECT_EQ(response.status, -1);
    EXPECT_NE(response.error.find("certificate file"), std::string::npos) << response.error;
}

TEST_F(HttpTest, SilentServerIsCutOffByTheTimeout) {
    ofHttpInternal::setTimeouts(5000, 1500);  // the connection is made; the answer never comes
    ofHttpResponse response = ofLoadURL(trusted->url("/hang"));
    EXPECT_EQ(response.status, -1);
    EXPECT_NE(response.error.find("timed out"), std::string::npos) << response.error;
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
                                           RefusedCase{"/loop", "Maximum (10) redirects"}));

}  // namespace
