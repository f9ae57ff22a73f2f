/*
 * Runs one poll loop over the listening sockets and the accepted connections until a request
 * carries the expected state or the overall deadline passes. Each pass accepts new connections
 * into pending, each with its own read deadline. It then reads once from every readable pending
 * connection and parses the bytes with read_redirect_query. Every connection that leaves pending
 * is answered with a page first.
 */
#include "cloud/redirect_wait.hpp"

#include "base/system.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "cloud/redirect_query.hpp"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace quorvel::cloud {

namespace texts {
constexpr std::string_view timed_out = "login timed out \u2014 no response from the browser";
constexpr std::string_view denied = "login was denied: {}";
constexpr std::string_view state_mismatch = "login redirect was invalid (state mismatch)";
} // namespace texts

namespace {

constexpr auto redirect_read_timeout = std::chrono::seconds(5);
constexpr std::size_t redirect_read_limit = 4096;
constexpr std::size_t redirect_connection_limit = 16;

void send_page(int connection, std::string_view page) {
    const std::string answer =
        fill("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\nConnection: "
             "close\r\n\r\n{}",
             {std::to_string(page.size()), page});
    std::string_view unsent = answer;
    while (!unsent.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE; on an
        // error or a zero-byte write the rest of the page is dropped.
        const auto written = system::send(connection, unsent, MSG_NOSIGNAL);
        if (!written || *written == 0)
            return;
        unsent.remove_prefix(*written);
    }
}

// A connection that has not yet sent its request, and how long it may take.
struct PendingConnection {
    std::unique_ptr<FileDescriptor> socket;
    std::chrono::steady_clock::time_point read_deadline;
};

} // namespace

Result<std::string> wait_for_redirect(LoopbackListener listener, const std::string& expected_state,
                                      std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    const std::vector<int> listening = listener.descriptors();
    // Browsers open speculative connections that never send anything, and any local program may connect:
    // every connection is served, and only a request with the expected state ends the wait.
    std::vector<PendingConnection> pending;
    auto refuse = [](const PendingConnection& connection) {
        send_page(connection.socket->get(), sign_in_failure_page);
    };
    while (true) {
        const auto now = Clock::now();
        // Connections still waiting get the failure page before the time-out is reported.
        if (now > deadline) {
            for (const auto& connection : pending)
                refuse(connection);
            return fail(std::string(texts::timed_out));
        }
        auto wake = deadline;
        for (const auto& connection : pending)
            wake = std::min(wake, connection.read_deadline);
        std::vector<pollfd> watched;
        for (const int fd : listening)
            watched.push_back({fd, POLLIN, 0});
        for (const auto& connection : pending)
            watched.push_back({connection.socket->get(), POLLIN, 0});
        // This is the milliseconds until the nearest deadline, rounded down plus one so poll does
        // not wake just short of it, then capped at one second: 2.7 ms left gives 3, and 40 s
        // gives 1000.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1;
        // An EINTR leaves every revents at its zero start, so that pass only checks read
        // deadlines.
        if (auto ready = system::poll(watched, static_cast<int>(std::min<long long>(wait, 1000)));
            !ready && ready.error().code != EINTR)
            return fail(std::move(ready).error());

        // The first listening.size() entries of watched are the listeners in the same order, so
        // watched[i] belongs to listening[i].
        for (std::size_t i = 0; i < listening.size(); ++i) {
            if (!(watched[i].revents & POLLIN))
                continue;
            auto accepted = system::accept(listening[i]);
            if (!accepted) {
                // No connection waiting, or a client that gave up before accept, is no reason to
                // end the sign-in.
                if (const int code = accepted.error().code;
                    code == EAGAIN || code == EWOULDBLOCK || code == ECONNABORTED)
                    continue;
                return fail(std::move(accepted).error());
            }
            // Each connection has its own read time-out; the oldest makes room when too many wait at once.
            if (pending.size() >= redirect_connection_limit) {
                refuse(pending.front());
                // With the limit of 16, a seventeenth waiting connection pushes out the oldest.
                pending.erase(pending.begin());
            }
            // A just-accepted socket is not in watched, so it is read no earlier than the next
            // pass.
            pending.push_back(
                {std::make_unique<FileDescriptor>(std::move(*accepted)), Clock::now() + redirect_read_timeout});
        }

        for (std::size_t i = 0; i < pending.size();) {
            const auto& connection = pending[i];
            const auto found = std::ranges::find(watched, connection.socket->get(), &pollfd::fd);
            // POLLHUP and POLLERR count as readable, so a closed connection is read, yields no
            // state and is dropped at once rather than at its read deadline.
            const bool readable = found != watched.end() && (found->revents & (POLLIN | POLLHUP | POLLERR));
            if (!readable) {
                if (Clock::now() >= connection.read_deadline) {
                    refuse(connection);
                    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                ++i;
                continue;
            }
            // One read per connection: further bytes of the request are never needed.
            std::string buffer(redirect_read_limit, '\0');
            const auto got = system::recv(connection.socket->get(), buffer, MSG_DONTWAIT);
            // A failed recv leaves an empty buffer, which parses to no state.
            buffer.resize(got.value_or(0));
            const auto query = read_redirect_query(lossy_utf8(buffer));
            if (!query.state || *query.state != expected_state) {
                refuse(connection);
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            const bool granted = query.code.has_value();
            send_page(connection.socket->get(), granted ? sign_in_success_page : sign_in_failure_page);
            for (const auto& other : pending)
                if (&other != &connection)
                    refuse(other);
            if (granted)
                return *query.code;
            // A matching request with no code ends the wait with the provider's message, or with
            // the state_mismatch text when it has none.
            if (query.message)
                return fail(fill(texts::denied, {*query.message}));
            return fail(std::string(texts::state_mismatch));
        }
    }
}

} // namespace quorvel::cloud
