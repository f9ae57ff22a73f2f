#include "platform/single_instance.hpp"

#include "base/file_descriptor.hpp"
#include "lib/app_config.hpp"

#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace quorvel::platform {

namespace {

constexpr std::string_view note = "activate\n";
// A start that finds the name taken but nobody accepting (the holder is just ending) tries again.
constexpr int claim_attempts = 5;

sockaddr_un abstract_address(const std::string& name, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path[0] stays NUL: the abstract namespace, which needs no file and vanishes with the process.
    const std::size_t size = std::min(name.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.data(), size);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    return address;
}

// The abstract namespace is shared by every user of the machine, so the peer's user is checked on both
// ends: a start never hands over to, and an instance never obeys, a process of another user.
bool peer_is_same_user(int socket) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

class Socket {
public:
    Socket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (m_fd >= 0)
            close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

} // namespace

std::string single_instance_name(std::string_view discriminator) {
    std::string name = std::string(app_config::identifier) + "-" + std::to_string(getuid());
    if (!discriminator.empty()) {
        // FNV-1a keeps the name short and the same in every process that is given the same text.
        std::uint64_t hash = 14695981039346656037ULL;
        for (const char c : discriminator) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ULL;
        }
        char hex[24];
        std::snprintf(hex, sizeof(hex), "-%016llx", static_cast<unsigned long long>(hash));
        name += hex;
    }
    return name;
}

Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(const std::string& name, Outcome& outcome) {
    socklen_t length = 0;
    const sockaddr_un address = abstract_address(name, length);
    const auto* generic = reinterpret_cast<const sockaddr*>(&address);

    for (int attempt = 0; attempt < claim_attempts; ++attempt) {
        Socket listener;
        if (listener.get() < 0)
            return fail(errno_text(errno));
        if (bind(listener.get(), generic, length) == 0) {
            if (::listen(listener.get(), 8) != 0)
                return fail(errno_text(errno));
            outcome = Outcome::Primary;
            return std::unique_ptr<SingleInstance>(new SingleInstance(listener.release()));
        }
        if (errno != EADDRINUSE)
            return fail(errno_text(errno));

        Socket client;
        if (client.get() < 0)
            return fail(errno_text(errno));
        if (connect(client.get(), generic, length) != 0) {
            if (errno == ECONNREFUSED)
                continue;
            return fail(errno_text(errno));
        }
        if (!peer_is_same_user(client.get())) {
            // Someone else holds our name: run unclaimed rather than hand over to a stranger.
            outcome = Outcome::Primary;
            return std::unique_ptr<SingleInstance>(new SingleInstance(-1));
        }
        // The instance needs no more than the connection itself; a failed send changes nothing.
        send(client.get(), note.data(), note.size(), MSG_NOSIGNAL);
        outcome = Outcome::HandedOver;
        return std::unique_ptr<SingleInstance>();
    }
    outcome = Outcome::Primary;
    return std::unique_ptr<SingleInstance>(new SingleInstance(-1));
}

SingleInstance::~SingleInstance() {
    if (m_source)
        g_source_remove(m_source);
    if (m_socket >= 0)
        close(m_socket);
}

void SingleInstance::listen(std::function<void()> on_second_instance) {
    if (m_socket < 0)
        return;
    m_on_second_instance = std::move(on_second_instance);
    m_source = g_unix_fd_add(m_socket, G_IO_IN, &SingleInstance::on_readable, this);
}

gboolean SingleInstance::on_readable(gint socket, GIOCondition /*condition*/, gpointer data) {
    auto* self = static_cast<SingleInstance*>(data);
    const int connection = accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return G_SOURCE_CONTINUE;
    const bool same_user = peer_is_same_user(connection);
    close(connection);
    // The second start's arguments and working folder are not read: a start only brings the window up.
    if (same_user && self->m_on_second_instance)
        self->m_on_second_instance();
    return G_SOURCE_CONTINUE;
}

} // namespace quorvel::platform
