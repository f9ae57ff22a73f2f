// The secret store against a real gnome-keyring (run by with-keyring.sh on a private session bus).
#include "cloud/secret_store.hpp"
#include "platform/keyring_credential_store.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel {
namespace {

using cloud::EntryRemoval;

// Reads one raw entry directly from the keyring. A failed read is recorded as a test failure and
// then returns nullopt, so the caller's own comparison still runs.
std::optional<std::string> entry_text(platform::KeyringCredentialStore& store, const std::string& name) {
    auto text = store.get_secret(name);
    EXPECT_TRUE(text) << name << ": " << text.error();
    return text ? *text : std::nullopt;
}

TEST(KeyringCredentialStore, SetGetAndDeleteAnEntry) {
    platform::KeyringCredentialStore store;
    ASSERT_TRUE(store.set_secret("probe.0", "first"));
    // Writing the same name again replaces the value rather than adding an entry. The non-ASCII
    // character checks that the text comes back byte for byte.
    ASSERT_TRUE(store.set_secret("probe.0", "second \u00e9"));
    EXPECT_EQ(entry_text(store, "probe.0"), "second \u00e9");
    EXPECT_EQ(entry_text(store, "probe.1"), std::nullopt);
    // Deleting an absent entry is not an error. The second call reports Missing instead of
    // failing.
    EXPECT_EQ(store.delete_entry("probe.0").value(), EntryRemoval::Deleted);
    EXPECT_EQ(store.delete_entry("probe.0").value(), EntryRemoval::Missing);
    EXPECT_EQ(entry_text(store, "probe.0"), std::nullopt);
}

TEST(KeyringCredentialStore, RefusesNamesItCannotAddress) {
    platform::KeyringCredentialStore store;
    // Tries the empty name and a name whose last byte (0xff) is not valid UTF-8. Both must fail
    // with the same message.
    for (const std::string& name : {std::string(), std::string("bad\xff")}) {
        const auto checked = store.check_entry(name);
        ASSERT_FALSE(checked) << "name of " << name.size() << " bytes";
        EXPECT_EQ(checked.error(), "invalid credential entry name");
    }
}

TEST(KeyringSecrets, WriteReadReplaceAndDelete) {
    platform::KeyringCredentialStore store;
    // The secret is saved as a header and the text, split into entries of 1000 bytes. Here the
    // header "v1:2500:" plus 16 hex digits and a colon is 25 bytes, so 2525 bytes become parts .0,
    // .1 and .2 of 1000, 1000 and 525.
    const std::string long_value(2500, 't');
    // A pre-existing bare entry under the plain name must be gone after write_secret, as checked
    // below.
    ASSERT_TRUE(store.set_secret("refresh_token", "bare entry"));
    ASSERT_TRUE(cloud::write_secret(store, "refresh_token", long_value));
    EXPECT_EQ(entry_text(store, "refresh_token.0")->size(), 1000U);
    EXPECT_EQ(entry_text(store, "refresh_token.2")->size(), 525U);
    EXPECT_EQ(entry_text(store, "refresh_token"), std::nullopt);
    EXPECT_EQ(cloud::read_secret(store, "refresh_token").value(), long_value);

    // A shorter rewrite must also delete the parts left over from the longer one.
    ASSERT_TRUE(cloud::write_secret(store, "refresh_token", "abc"));
    EXPECT_EQ(entry_text(store, "refresh_token.0"), "v1:3:ba7816bf8f01cfea:abc");
    EXPECT_EQ(entry_text(store, "refresh_token.1"), std::nullopt);
    EXPECT_EQ(entry_text(store, "refresh_token.2"), std::nullopt);
    EXPECT_EQ(cloud::read_secret(store, "refresh_token").value(), "abc");

    ASSERT_TRUE(cloud::delete_secret(store, "refresh_token"));
    EXPECT_EQ(cloud::read_secret(store, "refresh_token").value(), std::nullopt);
}

TEST(KeyringSecrets, AGapDiscardsTheSecretWithOneLine) {
    platform::KeyringCredentialStore store;
    // 1500 bytes plus the 25-byte header fill parts .0 and .1. The stray .2 together with deleting
    // .1 leaves a gap after .0.
    ASSERT_TRUE(cloud::write_secret(store, "account", std::string(1500, 'a')));
    ASSERT_TRUE(store.set_secret("account.2", "stray"));
    ASSERT_EQ(store.delete_entry("account.1").value(), EntryRemoval::Deleted);
    // Captures stderr to check that the gap is reported in exactly one line.
    testing::internal::CaptureStderr();
    const auto read = cloud::read_secret(store, "account");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cloud: stored secret 'account' is incomplete \u2014 discarding it\n");
    EXPECT_EQ(read.value(), std::nullopt);
    // Reading an incomplete secret also removes every part still stored, the stray one included.
    EXPECT_EQ(entry_text(store, "account.0"), std::nullopt);
    EXPECT_EQ(entry_text(store, "account.2"), std::nullopt);
}

TEST(KeyringSecrets, LogoutRemovesTheSignIn) {
    platform::KeyringCredentialStore store;
    ASSERT_TRUE(cloud::write_secret(store, "refresh_token", "token"));
    ASSERT_TRUE(cloud::write_secret(store, "account", R"({"name":"A","email":"a@example.com"})"));
    cloud::cloud_logout(store);
    EXPECT_EQ(cloud::read_secret(store, "refresh_token").value(), std::nullopt);
    EXPECT_EQ(cloud::read_secret(store, "account").value(), std::nullopt);
}

} // namespace
} // namespace quorvel
