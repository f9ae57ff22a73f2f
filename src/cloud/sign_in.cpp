/*
 * cloud_login binds the loopback listener before the browser opens, so the redirect's port is
 * already listening when the provider sends the browser back. It then waits for the code through
 * await_blocking and exchanges that code together with the PKCE verifier. store_sign_in writes
 * both secrets while holding the stored sign-in lock.
 */
#include "cloud/sign_in.hpp"

#include "base/text.hpp"
#include "cloud/authorization.hpp"
#include "cloud/loopback_listener.hpp"
#include "cloud/redirect_wait.hpp"
#include "cloud/secret_store.hpp"
#include "cloud/token_refresh.hpp"
#include "cloud/token_request.hpp"

namespace quorvel::cloud {

namespace texts {
constexpr std::string_view browser_failed = "could not open browser: {}";
constexpr std::string_view no_refresh_token = "login gave no refresh token (offline_access missing?)";
} // namespace texts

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
    // await_blocking gives its own Result around the wait's Result, and both layers are unwrapped.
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
    // Without an id token, or with one that account_from_id_token cannot read, the account stays
    // default-constructed and is still stored.
    if (tokens->id_token)
        if (auto from_token = account_from_id_token(*tokens->id_token))
            account = std::move(*from_token);

    QUORVEL_TRY(store_sign_in(env, *tokens->refresh_token, account));
    return account;
}

Result<void> store_sign_in(const CloudEnv& env, const std::string& refresh_token, const CloudAccount& account) {
    // A refresh that ends meanwhile sees that its sign-in is no longer the stored one and stores nothing.
    const auto lock = lock_stored_sign_in();
    // If the refresh token cannot be written, the account is not written either.
    QUORVEL_TRY(write_secret(*env.store, "refresh_token", refresh_token));
    return write_secret(*env.store, "account", write_cloud_account(account));
}

} // namespace quorvel::cloud
