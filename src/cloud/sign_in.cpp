#include "cloud/sign_in.hpp"

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "cloud/cloud_encoding.hpp"
#include "cloud/cloud_json.hpp"
#include "cloud/http_client.hpp"
#include "cloud/secret_store.hpp"
#include "cloud/token_refresh.hpp"
#include "lib/records.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel::cloud {

namespace texts {
constexpr std::string_view browser_failed = "could not open browser: {}";
constexpr std::string_view timed_out = "login timed out \u2014 no response from the browser";
constexpr std::string_view denied = "login was denied: {}";
constexpr std::string_view state_mismatch = "login redirect was invalid (state mismatch)";
constexpr std::string_view login_service = "login service: {}";
constexpr std::string_view no_refresh_token = "login gave no refresh token (offline_access missing?)";
constexpr std::string_view a_map = "a map";
} // namespace texts

namespace {

// The OAuth error code of a refused code or refresh token (RFC 6749, section 5.2).
constexpr std::string_view invalid_grant = "invalid_grant";

constexpr auto redirect_read_timeout = std::chrono::seconds(5);
constexpr std::size_t redirect_read_limit = 4096;
constexpr std::size_t redirect_connection_limit = 16;

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The second whitespace-separated word of the line, if any.
std::optional<std::string_view> second_word(std::string_view line) {
    int word = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_ascii_space(line[i]))
            ++i;
        if (i == line.size())
            break;
        const std::size_t start = i;
        while (i < line.size() && !is_ascii_space(line[i]))
            ++i;
        if (++word == 2)
            return line.substr(start, i - start);
    }
    return std::nullopt;
}

struct RedirectQuery {
    std::optional<std::string> code;
    std::optional<std::string> state;
    std::optional<std::string> message;
};

RedirectQuery read_redirect_query(std::string_view request) {
    RedirectQuery result;
    const auto line = request.substr(0, request.find('\n'));
    const auto target = second_word(line);
    if (!target)
        return result;
    const auto question = target->find('?');
    if (question == std::string_view::npos)
        return result;
    std::string_view query = target->substr(question + 1);
    while (true) {
        const auto amp = query.find('&');
        const auto piece = query.substr(0, amp);
        const auto equals = piece.find('=');
        const auto key = piece.substr(0, equals);
        const auto value = equals == std::string_view::npos ? std::string_view{} : piece.substr(equals + 1);
        if (key == "code") {
            result.code = std::string(value);
        } else if (key == "state") {
            result.state = std::string(value);
        } else if ((key == "error" || key == "error_description") && !result.message) {
            std::string message(value);
            for (auto& c : message)
                if (c == '+')
                    c = ' ';
            result.message = std::move(message);
        }
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return result;
}

void send_page(int connection, std::string_view page) {
    const std::string answer =
        fill("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\nConnection: "
             "close\r\n\r\n{}",
             {std::to_string(page.size()), page});
    std::size_t sent = 0;
    while (sent < answer.size()) {
        const auto written = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return;
        sent += static_cast<std::size_t>(written);
    }
}

} // namespace

std::string write_cloud_account(const CloudAccount& account) {
    // Written by hand so that "name" comes before "email" whatever the JSON library's member order.
    return fill("{\"name\":{},\"email\":{}}",
                {nlohmann::json(account.name).dump(), nlohmann::json(account.email).dump()});
}

Result<CloudAccount> cloud_account_from_json(std::string_view text) {
    const auto value = QUORVEL_TRY(parse_json_checked(text, {"name", "email"}));
    if (!value.is_object())
        return fail(invalid_type_text(value.type_name(), texts::a_map));
    CloudAccount account;
    for (auto [key, field] : {std::pair{"name", &account.name}, std::pair{"email", &account.email}}) {
        auto member = QUORVEL_TRY(string_member(value, key, Nullable::No));
        if (!member)
            return fail(missing_field_text(key));
        *field = std::move(*member);
    }
    return account;
}

Result<TokenResponse> token_response_from_json(std::string_view text) {
    const auto value = QUORVEL_TRY(parse_json_checked(text, {"access_token", "refresh_token", "id_token"}));
    if (!value.is_object())
        return fail(invalid_type_text(value.type_name(), texts::a_map));
    TokenResponse response;
    auto access = QUORVEL_TRY(string_member(value, "access_token", Nullable::No));
    if (!access)
        return fail(missing_field_text("access_token"));
    response.access_token = std::move(*access);
    response.refresh_token = QUORVEL_TRY(string_member(value, "refresh_token", Nullable::Yes));
    response.id_token = QUORVEL_TRY(string_member(value, "id_token", Nullable::Yes));
    return response;
}

std::string TokenRequestError::text() const {
    return kind == Kind::Temporary ? message : fill(texts::login_service, {message});
}

std::expected<TokenResponse, TokenRequestError> request_tokens(const CloudConfig& config, const FormPairs& pairs) {
    using Kind = TokenRequestError::Kind;
    const HttpRequest request{
        .method = "POST",
        .url = config.authority + "/oauth2/v2.0/token",
        .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
        .body = form_encode(pairs),
        // The form carries the refresh token or the code verifier: it goes to the provider's address only.
        .redirects = Redirects::Refuse,
    };
    auto response = send_request(config, request);
    if (!response)
        return std::unexpected(TokenRequestError{Kind::Temporary, std::move(response).error()});
    if (response->status >= 200 && response->status <= 299) {
        auto decoded = token_response_from_json(response->body);
        if (!decoded)
            return std::unexpected(TokenRequestError{Kind::Temporary, undecodable_body_text(decoded.error())});
        return std::move(*decoded);
    }
    std::string message = lossy_utf8(response->body);
    bool grant_refused = false;
    try {
        const auto value = nlohmann::json::parse(message);
        if (value.is_object()) {
            if (const auto found = value.find("error_description"); found != value.end() && found->is_string())
                message = found->get<std::string>();
            const auto error = value.find("error");
            grant_refused = error != value.end() && error->is_string() && *error == invalid_grant;
        }
    } catch (const nlohmann::json::exception&) {
        // Not JSON: the whole body is the message.
    }
    // Only the provider's word that the grant itself is invalid ends a stored sign-in; a rate limit, an
    // outage or a redirect says nothing about it.
    if (grant_refused)
        return std::unexpected(TokenRequestError{Kind::Refused, std::move(message)});
    if (message.empty())
        message = "HTTP " + status_text(response->status);
    return std::unexpected(TokenRequestError{Kind::Temporary, fill(texts::login_service, {message})});
}

std::optional<CloudAccount> account_from_id_token(std::string_view token) {
    const auto first_dot = token.find('.');
    if (first_dot == std::string_view::npos)
        return std::nullopt;
    auto payload = token.substr(first_dot + 1);
    payload = payload.substr(0, payload.find('.'));
    const auto bytes = base64url_decode(payload);
    if (!bytes)
        return std::nullopt;
    nlohmann::json claims;
    try {
        claims = nlohmann::json::parse(*bytes);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    CloudAccount account;
    if (claims.is_object()) {
        if (const auto name = claims.find("name"); name != claims.end() && name->is_string())
            account.name = name->get<std::string>();
        if (const auto email = claims.find("preferred_username"); email != claims.end() && email->is_string())
            account.email = email->get<std::string>();
    }
    return account;
}

Result<PkceValues> make_pkce_values() {
    PkceValues values;
    values.verifier = base64url_encode(QUORVEL_TRY(random_bytes(32)));
    values.challenge = base64url_encode(sha256(values.verifier));
    values.state = base64url_encode(QUORVEL_TRY(random_bytes(32)));
    return values;
}

std::string redirect_uri_for(std::uint16_t port) { return "http://localhost:" + std::to_string(port); }

std::string authorization_url(const CloudConfig& config, std::string_view redirect_uri, std::string_view challenge,
                              std::string_view state) {
    return fill("{}/oauth2/v2.0/authorize?client_id={}&response_type=code&redirect_uri={}&scope={}"
                "&code_challenge={}&code_challenge_method=S256&state={}&prompt=select_account",
                {config.authority, config.client_id, percent_encode(redirect_uri), percent_encode(cloud_scope(config)),
                 challenge, state});
}

namespace {

// A listening socket on the loopback address of the family at `port` (0: the system picks one).
Result<FileDescriptor> listen_on(int family, std::uint16_t port) {
    FileDescriptor socket_fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket_fd.get() < 0)
        return fail(errno_text(errno));
    int bound = 0;
    if (family == AF_INET) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = ::bind(socket_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } else {
        const int only_v6 = 1;
        (void)::setsockopt(socket_fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &only_v6, sizeof only_v6);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        address.sin6_addr = in6addr_loopback;
        bound = ::bind(socket_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    if (bound != 0 || ::listen(socket_fd.get(), SOMAXCONN) != 0)
        return fail(errno_text(errno));
    return socket_fd;
}

Result<std::uint16_t> port_of(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return fail(errno_text(errno));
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
        if (!v6 && errno == EADDRINUSE && attempt < 8)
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

namespace {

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
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1;
        const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(std::min<long long>(wait, 1000)));
        if (ready < 0 && errno != EINTR)
            return fail(errno_text(errno));

        for (std::size_t i = 0; i < listening.size(); ++i) {
            if (!(watched[i].revents & POLLIN))
                continue;
            const int accepted = ::accept4(listening[i], nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
                    continue;
                return fail(errno_text(errno));
            }
            // Each connection has its own read time-out; the oldest makes room when too many wait at once.
            if (pending.size() >= redirect_connection_limit) {
                refuse(pending.front());
                pending.erase(pending.begin());
            }
            pending.push_back({std::make_unique<FileDescriptor>(accepted), Clock::now() + redirect_read_timeout});
        }

        for (std::size_t i = 0; i < pending.size();) {
            const auto& connection = pending[i];
            const auto found = std::ranges::find(watched, connection.socket->get(), &pollfd::fd);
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
            const auto got = ::recv(connection.socket->get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
            buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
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
            if (query.message)
                return fail(fill(texts::denied, {*query.message}));
            return fail(std::string(texts::state_mismatch));
        }
    }
}

Result<CloudAccount> cloud_login(const CloudEnv& env) {
    const auto values = QUORVEL_TRY(make_pkce_values());
    auto listener = QUORVEL_TRY(LoopbackListener::bind());
    const auto port = QUORVEL_TRY(listener.port());
    const std::string redirect_uri = redirect_uri_for(port);

    if (auto opened = env.launcher->open(authorization_url(env.config, redirect_uri, values.challenge, values.state));
        !opened)
        return fail(fill(texts::browser_failed, {opened.error()}));

    const auto timeout = env.config.redirect_timeout;
    auto waited =
        QUORVEL_TRY(await_blocking(env, [listener = std::move(listener), state = values.state, timeout]() mutable {
            return wait_for_redirect(std::move(listener), state, timeout);
        }));
    const auto code = QUORVEL_TRY(std::move(waited));

    const FormPairs pairs = {
        {"client_id", env.config.client_id}, {"grant_type", "authorization_code"}, {"code", code},
        {"redirect_uri", redirect_uri},      {"code_verifier", values.verifier},   {"scope", cloud_scope(env.config)},
    };
    auto tokens = request_tokens(env.config, pairs);
    if (!tokens)
        return fail(tokens.error().text());
    if (!tokens->refresh_token)
        return fail(std::string(texts::no_refresh_token));

    CloudAccount account;
    if (tokens->id_token)
        if (auto from_token = account_from_id_token(*tokens->id_token))
            account = std::move(*from_token);

    QUORVEL_TRY(store_sign_in(env, *tokens->refresh_token, account));
    return account;
}

Result<void> store_sign_in(const CloudEnv& env, const std::string& refresh_token, const CloudAccount& account) {
    // A refresh that ends meanwhile sees that its sign-in is no longer the stored one and stores nothing.
    const auto lock = lock_stored_sign_in();
    QUORVEL_TRY(write_secret(*env.store, "refresh_token", refresh_token));
    return write_secret(*env.store, "account", write_cloud_account(account));
}

} // namespace quorvel::cloud
