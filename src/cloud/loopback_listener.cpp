#include "cloud/loopback_listener.hpp"

#include "base/system.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>

namespace quorvel::cloud {

namespace {

// A listening socket on the loopback address of the family at `port` (0: the system picks one).
SystemResult<FileDescriptor> listen_on(int family, std::uint16_t port) {
    FileDescriptor socket_fd = QUORVEL_TRY(system::socket(family, SOCK_STREAM | SOCK_NONBLOCK, 0));
    if (family == AF_INET) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QUORVEL_TRY(system::bind(socket_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address));
    } else {
        const int only_v6 = 1;
        (void)system::setsockopt(socket_fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &only_v6, sizeof only_v6);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        address.sin6_addr = in6addr_loopback;
        QUORVEL_TRY(system::bind(socket_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address));
    }
    QUORVEL_TRY(system::listen(socket_fd.get(), SOMAXCONN));
    return socket_fd;
}

Result<std::uint16_t> port_of(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    QUORVEL_TRY(system::getsockname(fd, reinterpret_cast<sockaddr*>(&address), length));
    return ntohs(address.sin_port);
}

} // namespace

Result<LoopbackListener> LoopbackListener::bind() {
    // The redirect address names "localhost", which a browser may reach over either loopback address: the
    // same port is taken on ::1 too. A system without IPv6 makes do with 127.0.0.1; a port that happens to
    // be taken on ::1 is given up for another.
    for (int attempt = 0;; ++attempt) {
        auto v4 = QUORVEL_TRY(listen_on(AF_INET, 0));
        const auto port = QUORVEL_TRY(port_of(v4.get()));
        auto v6 = listen_on(AF_INET6, port);
        if (!v6 && v6.error().code == EADDRINUSE && attempt < 8)
            continue;
        LoopbackListener listener(std::move(v4));
        if (v6)
            listener.m_fd6 = std::move(*v6);
        return listener;
    }
}

Result<std::uint16_t> LoopbackListener::port() const { return port_of(m_fd.get()); }

std::vector<int> LoopbackListener::descriptors() const {
    std::vector<int> fds = {m_fd.get()};
    if (m_fd6)
        fds.push_back(m_fd6.get());
    return fds;
}

} // namespace quorvel::cloud
