// Sign-in with the OAuth 2.0 authorization-code flow and PKCE through the default browser and a loopback
// redirect: the authorization page opens in the browser (authorization.hpp), the browser comes back to a
// listener on the loopback addresses with the code (redirect_wait.hpp), and the code is exchanged for
// tokens (token_request.hpp). The refresh token and the account are kept in the secret store; the access
// and id tokens are never stored.
#pragma once

#include "base/result.hpp"
#include "cloud/cloud_account.hpp"
#include "cloud/cloud_env.hpp"

#include <string>

namespace quorvel::cloud {

// Stores a new sign-in's refresh token, then its account, without waiting for a refresh under way.
Result<void> store_sign_in(const CloudEnv& env, const std::string& refresh_token, const CloudAccount& account);

// The whole sign-in; stores the refresh token and the account and returns the account.
Result<CloudAccount> cloud_login(const CloudEnv& env);

} // namespace quorvel::cloud
