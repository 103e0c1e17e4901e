// A plain-TCP listener on 127.0.0.1 for tests: it counts the connections made to it, accepting
// and at once closing each, so that a client never waits on it (a TLS client sees its handshake
// cut off).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

class CountingListener {
public:
    CountingListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 64) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        fcntl(listener, F_SETFL, O_NONBLOCK);
        acceptor = std::thread([this] {
            while (!stopping) {
                pollfd ready{listener, POLLIN, 0};
                if (poll(&ready, 1, 20) > 0) acceptWaiting();
            }
        });
    }
    ~CountingListener() {
        stopping = true;
        if (acceptor.joinable()) acceptor.join();
        close(listener);
    }
    CountingListener(const CountingListener&) = delete;
    CountingListener& operator=(const CountingListener&) = delete;

    int getPort() const { return port; }
    int connections() {
        acceptWaiting();
        return accepted;
    }

private:
    void acceptWaiting() {
        for (int connection; (connection = accept(listener, nullptr, nullptr)) >= 0;) {
            ++accepted;
            close(connection);
        }
    }

    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    std::atomic<int> accepted{0};
    std::atomic<bool> stopping{false};
    std::thread acceptor;
};
