/*
 * Builds a throwaway certificate authority with the openssl command line and runs the Python HTTPS
 * server as a child process. TestAuthority makes a temporary folder and writes the openssl config
 * there. It then issues the CA, a second unrelated CA and two server certificates, keeping
 * openssl's output in openssl.log for its error text. HttpsTestServer spawns python3 with the
 * certificate, key, a fresh record file and the files folder, and reads the listening port from
 * the child's standard output. It later reads the record file and its ".connections" sibling,
 * which the script writes; destruction kills the child before removing those files.
 */
#include "HttpsTestServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// The parent's environment, handed unchanged to the spawned python3 by posix_spawn.
extern char** environ;

namespace {

namespace fs = std::filesystem;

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

// A fresh P-256 EC key, unencrypted (-nodes), so later steps can sign with it without a
// passphrase.
const std::string kNewKey = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

// A server key and certificate for `name`, signed by the folder's CA with the extensions of
// the config section `section`.
bool makeServerCertificate(const std::string& folder, const std::string& name, const std::string& section,
                           int serial) {
    // Two steps: first a key and a request whose subject is /CN=name, then that request signed by
    // ca.key with the extension section of the same name. For "loopback" this gives loopback.key,
    // loopback.csr and loopback.pem.
    return run(folder, "openssl req -new -config ca.cnf -subj /CN=" + name + kNewKey + " -keyout " + section +
                           ".key -out " + section + ".csr") &&
           run(folder, "openssl x509 -req -in " + section + ".csr -CA ca.pem -CAkey ca.key -set_serial " +
                           std::to_string(serial) + " -days 2 -extfile ca.cnf -extensions " + section + " -out " +
                           section + ".pem");
}

bool makeCertificates(const std::string& folder) {
    // The config is written first because every openssl call below reads it as ca.cnf.
    std::ofstream(folder + "/ca.cnf") << kOpensslConfig;
    // Order matters: ca.key and ca.pem must exist before makeServerCertificate signs with them.
    // The stranger CA is self-signed with the same [ca] extensions but signs nothing. Every
    // certificate lasts two days.
    return run(folder, "openssl req -x509 -new -config ca.cnf -extensions ca -days 2" + kNewKey +
                           " -keyout ca.key -out ca.pem") &&
           run(folder, "openssl req -x509 -new -config ca.cnf -extensions ca -days 2 -subj '/CN=KAVEL stranger CA'" +
                           kNewKey + " -keyout stranger.key -out stranger.pem") &&
           makeServerCertificate(folder, "127.0.0.1", "loopback", 2) &&
           makeServerCertificate(folder, "other.invalid", "elsewhere", 3);
}


// The port line, waiting at most 10 s for it so that a broken server fails the test instead
// of hanging it.
int readPort(int fd) {
    std::string line;
    pollfd waitFor{fd, POLLIN, 0};
    // Stops once a newline has arrived, or when poll sees no data within 10000 ms or fails.
    while (line.find('\n') == std::string::npos && poll(&waitFor, 1, 10000) > 0) {
        char bytes[64];
        ssize_t got = read(fd, bytes, sizeof bytes);
        // A read of 0 means the child closed its output or died.
        if (got <= 0) break;
        line.append(bytes, static_cast<size_t>(got));
    }
    // atoi gives 0 for an empty or non-numeric line, which getPort reports as the server not
    // having come up.
    return std::atoi(line.c_str());
}

}  // namespace

TestAuthority::TestAuthority() {
    std::string pattern = (fs::temp_directory_path() / "kavel-https-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so `pattern` becomes the folder's name.
    if (mkdtemp(pattern.data()) == nullptr) {
        whyNot = "no temporary folder";
        return;
    }
    folder = pattern;
    made = makeCertificates(folder);
    // On failure the whole openssl log becomes the problem text, so a test can show why.
    if (!made) {
        std::ifstream log(folder + "/openssl.log");
        std::ostringstream text;
        text << "openssl failed:\n" << log.rdbuf();
        whyNot = text.str();
    }
}

TestAuthority::~TestAuthority() {
    std::error_code ec;
    // Errors are ignored. An empty folder means mkdtemp failed and there is nothing to remove.
    if (!folder.empty()) fs::remove_all(folder, ec);
}

HttpsTestServer::HttpsTestServer(const std::string& cert, const std::string& key, const std::string& filesFolder,
                                 int silentAfterSeconds) {
    std::string pattern = (fs::temp_directory_path() / "kavel-requests-XXXXXX").string();
    // mkstemp creates the record file empty and with a unique name; only the name is kept, for the
    // script to write to.
    const int record = mkstemp(pattern.data());
    if (record < 0) return;
    close(record);
    recordFile = pattern;

    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes into the pipe's write end; the parent keeps the read end to
    // get the port line.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string script = std::string(KAVEL_SOURCE_DIR) + "/tests/support/https_server.py";
    std::string python = "/usr/bin/python3";
    std::string files = filesFolder;
    std::string silentOption = "--silent-after", silentAfter = std::to_string(silentAfterSeconds);
    // Every string pointed to here is a local or member that outlives the posix_spawn call.
    std::vector<char*> argv = {python.data(),  script.data(), const_cast<char*>(cert.c_str()),
                               const_cast<char*>(key.c_str()), recordFile.data(), files.data()};
    // The option is passed only for a positive count; 30, for example, adds "--silent-after 30".
    if (silentAfterSeconds > 0) argv.insert(argv.end(), {silentOption.data(), silentAfter.data()});
    argv.push_back(nullptr);
    // On failure pid is -1, so no port is read and the destructor kills nothing.
    if (posix_spawn(&pid, python.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that a child dying before it prints ends readPort at once
    // with end of file. Otherwise readPort would wait the full 10 s.
    close(out[1]);
    if (pid > 0) port = readPort(out[0]);
    close(out[0]);
}

HttpsTestServer::~HttpsTestServer() {
    if (pid > 0) {
        // SIGKILL cannot be caught, so the script stops at once; waitpid then reaps it.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (!recordFile.empty()) {
        unlink(recordFile.c_str());
        unlink((recordFile + ".connections").c_str());
        unlink((recordFile + ".connections.new").c_str());  // when stopped half-way through a count
    }
}

// One line per request; a missing or empty record gives an empty list.
std::vector<std::string> HttpsTestServer::requests() const {
    std::vector<std::string> lines;
    std::ifstream in(recordFile);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int HttpsTestServer::connections() const {
    std::ifstream in(recordFile + ".connections");
    int count = 0;
    in >> count;
    return count;
}
