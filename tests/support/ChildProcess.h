// Runs a step of a test in a forked child, for steps that must not take the test runner down with
// them: one that may never return (a decoder that loops on a hostile file), or one run under a
// limit on the address space. The child's result comes back as text through a pipe.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

// The text `body` returns in a child, after `prepare` ran there first (to set a limit, say); none
// when the child did not exit normally with status 0 within `seconds` (it is killed then) or
// could not be made. An exception ends the child: it must not go back into the test runner.
template <class Prepare, class Body>
std::optional<std::string> inChildProcess(double seconds, Prepare prepare, Body body) {
    int ends[2];
    if (pipe(ends) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        [&]() noexcept {
            close(ends[0]);
            const std::string text = prepare() ? body() : "the child's set-up failed";
            const ssize_t written = write(ends[1], text.data(), text.size());
            _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
        }();
    }
    close(ends[1]);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool timedOut = false;
    for (char buffer[4096];;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{ends[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) == 0) {
            timedOut = true;
            break;
        }
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(ends[0]);
    if (child > 0 && timedOut) kill(child, SIGKILL);
    int status = 0;
    const bool normalExit = child > 0 && waitpid(child, &status, 0) == child && !timedOut && WIFEXITED(status) &&
                            WEXITSTATUS(status) == 0;
    if (!normalExit) return std::nullopt;
    return text;
}

template <class Body>
std::optional<std::string> inChildProcess(double seconds, Body body) {
    return inChildProcess(seconds, [] { return true; }, body);
}
