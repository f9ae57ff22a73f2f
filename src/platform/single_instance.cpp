#include "platform/single_instance.hpp"

#include "base/system.hpp"
#include "lib/app_config.hpp"

#include <glib-unix.h>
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
    if (!system::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, size))
        return false;
    return credentials.uid == getuid();
}

Result<FileDescriptor> unix_socket() { return system::socket(AF_UNIX, SOCK_STREAM, 0); }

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
        FileDescriptor listener = QUORVEL_TRY(unix_socket());
        if (auto bound = system::bind(listener.get(), generic, length)) {
            QUORVEL_TRY(system::listen(listener.get(), 8));
            outcome = Outcome::Primary;
            return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(listener)));
        } else if (bound.error().code != EADDRINUSE) {
            return fail(std::move(bound).error());
        }

        const FileDescriptor client = QUORVEL_TRY(unix_socket());
        if (auto connected = system::connect(client.get(), generic, length); !connected) {
            if (connected.error().code == ECONNREFUSED)
                continue;
            return fail(std::move(connected).error());
        }
        if (!peer_is_same_user(client.get())) {
            // Someone else holds our name: run unclaimed rather than hand over to a stranger.
            outcome = Outcome::Primary;
            return std::unique_ptr<SingleInstance>(new SingleInstance(FileDescriptor()));
        }
        // The instance needs no more than the connection itself; a failed send changes nothing.
        (void)system::send(client.get(), note, MSG_NOSIGNAL);
        outcome = Outcome::HandedOver;
        return std::unique_ptr<SingleInstance>();
    }
    outcome = Outcome::Primary;
    return std::unique_ptr<SingleInstance>(new SingleInstance(FileDescriptor()));
}

SingleInstance::~SingleInstance() {
    // The source watches the socket: it goes first.
    if (m_source)
        g_source_remove(m_source);
}

void SingleInstance::listen(std::function<void()> on_second_instance) {
    if (!m_socket)
        return;
    m_on_second_instance = std::move(on_second_instance);
    m_source = g_unix_fd_add(m_socket.get(), G_IO_IN, &SingleInstance::on_readable, this);
}

gboolean SingleInstance::on_readable(gint socket, GIOCondition /*condition*/, gpointer data) {
    auto* self = static_cast<SingleInstance*>(data);
    // The connection is closed before the window comes up.
    const bool same_user = [socket] {
        const auto connection = system::accept(socket);
        return connection && peer_is_same_user(connection->get());
    }();
    // The second start's arguments and working folder are not read: a start only brings the window up.
    if (same_user && self->m_on_second_instance)
        self->m_on_second_instance();
    return G_SOURCE_CONTINUE;
}

} // namespace quorvel::platform
