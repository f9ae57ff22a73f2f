// Helpers of the sign-in tests: the configuration for a local provider, id tokens, and a browser's
// request to the redirect listener over a real socket.
#pragma once

#include "cloud/cloud_config.hpp"
#include "cloud/cloud_encoding.hpp"

#include "../cloud/tls_peer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::cloud::testing_sign_in {

inline constexpr std::string_view client_id = "0f8fad5b-d9cb-469f-a165-70867728950e";

inline CloudConfig config_for(const testing_peer::TlsPeer& peer) {
    return CloudConfig{
        .authority = peer.base_url() + "/tenant",
        .client_id = std::string(client_id),
        .api_base = peer.base_url() + "/api",
        .ca_file = peer.ca_file(),
    };
}

inline std::string id_token_with(std::string_view payload) {
    return base64url_encode(R"({"alg":"none"})") + "." + std::string(payload) + ".signature";
}

// A connection to the port on the IPv4 loopback address; -1 when it is refused.
inline int connect_loopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends the bytes on the connection (nothing at all when empty) and returns everything the listener answered
// until it closed the connection, which this closes too.
inline std::string exchange(int fd, const std::string& bytes) {
    if (!bytes.empty())
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[1024];
    while (true) {
        const auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return answer;
}

// Sends the bytes to the port and returns everything the listener answered.
inline std::string browser_request(std::uint16_t port, const std::string& bytes) {
    const int fd = connect_loopback(port);
    return fd < 0 ? "connect failed" : exchange(fd, bytes);
}

} // namespace quorvel::cloud::testing_sign_in
