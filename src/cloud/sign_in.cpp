#include "cloud/sign_in.hpp"

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "cloud/cloud_encoding.hpp"
#include "cloud/cloud_json.hpp"
#include "cloud/http_client.hpp"
#include "cloud/secret_store.hpp"
#include "lib/records.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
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

constexpr auto redirect_poll_interval = std::chrono::milliseconds(150);
constexpr auto redirect_read_timeout = std::chrono::seconds(5);
constexpr std::size_t redirect_read_limit = 4096;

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

// Reads once, waiting at most the read time-out; an error or a time-out counts as nothing read.
std::string read_request_once(int connection) {
    timeval timeout{};
    timeout.tv_sec = redirect_read_timeout.count();
    (void)::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string buffer(redirect_read_limit, '\0');
    const auto got = ::recv(connection, buffer.data(), buffer.size(), 0);
    buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return buffer;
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
    try {
        const auto value = nlohmann::json::parse(message);
        if (value.is_object())
            if (const auto found = value.find("error_description"); found != value.end() && found->is_string())
                message = found->get<std::string>();
    } catch (const nlohmann::json::exception&) {
        // Not JSON: the whole body is the message.
    }
    if (response->status >= 500 && response->status <= 599)
        return std::unexpected(TokenRequestError{Kind::Temporary, fill(texts::login_service, {message})});
    return std::unexpected(TokenRequestError{Kind::Refused, std::move(message)});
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

Result<LoopbackListener> LoopbackListener::bind() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(errno_text(errno));
    LoopbackListener listener{FileDescriptor(fd)};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(errno_text(errno));
    if (::listen(fd, SOMAXCONN) != 0)
        return fail(errno_text(errno));
    return listener;
}

Result<std::uint16_t> LoopbackListener::port() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return fail(errno_text(errno));
    return ntohs(address.sin_port);
}

Result<std::string> wait_for_redirect(LoopbackListener listener, const std::string& expected_state,
                                      std::chrono::milliseconds timeout) {
    const int flags = ::fcntl(listener.descriptor(), F_GETFL);
    if (flags < 0 || ::fcntl(listener.descriptor(), F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(errno_text(errno));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int accepted = -1;
    while (true) {
        // The accepted socket does not inherit the listener's non-blocking mode.
        accepted = retry_interrupted([&] { return ::accept4(listener.descriptor(), nullptr, nullptr, SOCK_CLOEXEC); });
        if (accepted >= 0)
            break;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return fail(errno_text(errno));
        if (std::chrono::steady_clock::now() > deadline)
            return fail(std::string(texts::timed_out));
        std::this_thread::sleep_for(redirect_poll_interval);
    }
    const FileDescriptor connection(accepted);

    const auto query = read_redirect_query(lossy_utf8(read_request_once(connection.get())));
    const bool granted = query.code && query.state && *query.state == expected_state;
    send_page(connection.get(), granted ? sign_in_success_page : sign_in_failure_page);
    if (granted)
        return *query.code;
    if (query.message)
        return fail(fill(texts::denied, {*query.message}));
    return fail(std::string(texts::state_mismatch));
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
    auto waited = QUORVEL_TRY(await_blocking(
        env, [listener = std::move(listener), state = values.state, timeout]() mutable {
            return wait_for_redirect(std::move(listener), state, timeout);
        }));
    const auto code = QUORVEL_TRY(std::move(waited));

    const FormPairs pairs = {
        {"client_id", env.config.client_id},
        {"grant_type", "authorization_code"},
        {"code", code},
        {"redirect_uri", redirect_uri},
        {"code_verifier", values.verifier},
        {"scope", cloud_scope(env.config)},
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

    QUORVEL_TRY(write_secret(*env.store, "refresh_token", *tokens->refresh_token));
    QUORVEL_TRY(write_secret(*env.store, "account", write_cloud_account(account)));
    return account;
}

} // namespace quorvel::cloud
