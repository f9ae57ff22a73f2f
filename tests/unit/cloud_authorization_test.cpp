// The sign-in address and the PKCE values of an attempt.
#include "cloud/authorization.hpp"
#include "cloud/cloud_encoding.hpp"

#include "sign_in_tools.hpp"

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {
using testing_sign_in::client_id;

TEST(AuthorizationUrl, IsExactlyTheProvidersForm) {
    CloudConfig config;
    config.authority = "https://login.example.com/tenant";
    config.client_id = std::string(client_id);
    EXPECT_EQ(cloud_scope(config).size(), 90U);
    // The whole address is compared, so the parameter order and the percent-encoding of ':', '/'
    // and the spaces are fixed.
    EXPECT_EQ(authorization_url(config, redirect_uri_for(53124), "CHALLENGE", "STATE"),
              "https://login.example.com/tenant/oauth2/v2.0/authorize?client_id=0f8fad5b-d9cb-469f-a165-70867728950e"
              "&response_type=code&redirect_uri=http%3A%2F%2Flocalhost%3A53124&scope=api%3A%2F%2F0f8fad5b-d9cb-469f-"
              "a165-70867728950e%2FBackups.ReadWrite%20openid%20profile%20offline_access&code_challenge=CHALLENGE"
              "&code_challenge_method=S256&state=STATE&prompt=select_account");
}

// 43 unpadded base64url characters decode to 32 bytes, the size of the SHA-256 digest that the
// challenge encodes. Two calls must give different values, and within one call the verifier and
// the state must differ.
TEST(PkceValues, AreFreshBase64urlAndTheChallengeIsTheVerifiersDigest) {
    const auto first = make_pkce_values().value();
    const auto second = make_pkce_values().value();
    for (const auto* value : {&first.verifier, &first.challenge, &first.state}) {
        EXPECT_EQ(value->size(), 43U);
        EXPECT_TRUE(base64url_decode(*value).has_value()) << *value;
    }
    EXPECT_EQ(first.challenge, base64url_encode(sha256(first.verifier)));
    EXPECT_NE(first.verifier, second.verifier);
    EXPECT_NE(first.state, second.state);
    EXPECT_NE(first.verifier, first.state);
}

} // namespace
} // namespace quorvel::cloud
