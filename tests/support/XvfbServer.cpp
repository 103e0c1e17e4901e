/*
 * Runs Xvfb as a child process. start forks, and the child execs Xvfb with -displayfd naming a
 * pipe, from which the parent reads the display number. stop sends SIGTERM and reaps the child.
 * pid is -1 whenever no child is owned, and whyNot keeps the reason the last start failed.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kServerStartMs = 15000;

// Reads the display number that Xvfb writes to the pipe once it accepts connections.
std::string readDisplayNumber(int fd) {
    std::string text;
    auto deadline = kServerStartMs;
    // The deadline drops by each poll's 100 ms timeout, so 15000 allows about 150 polls.
    while (deadline > 0) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, 100);
        deadline -= 100;
        if (ready <= 0) continue;
        char buffer[32];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.find('\n') != std::string::npos) break;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

std::string XvfbServer::start() {
    // Any server already running is ended first, so one object owns at most one.
    stop();
    whyNot.clear();
    int fds[2];
    if (pipe(fds) != 0) {
        whyNot = "cannot make a pipe for Xvfb";
        return {};
    }
    pid_t child = fork();
    if (child < 0) {
        whyNot = "cannot fork for Xvfb";
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes with the test process
        close(fds[0]);
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when execlp failed; _exit leaves the buffers and atexit handlers copied
        // from the parent unrun.
        _exit(127);
    }
    // Closing the parent's write end lets read see end of file once the child exits.
    close(fds[1]);
    std::string number = readDisplayNumber(fds[0]);
    close(fds[0]);
    pid = child;
    if (number.empty()) {
        int status = 0;
        // WNOHANG distinguishes an Xvfb that has already exited from one still starting, without
        // blocking.
        bool ended = waitpid(pid, &status, WNOHANG) == pid;
        if (ended) pid = -1;
        whyNot = ended ? "Xvfb ended without giving a display (is it installed?)" : "Xvfb gave no display within 15 s";
        stop();
        return {};
    }
    return ":" + number;
}

void XvfbServer::stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}
