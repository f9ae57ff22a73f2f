// The chunked, checked secrets over the in-memory credential store, which can be made to fail on one entry.
#include "../cloud/memory_credential_store.hpp"
#include "cloud/secret_store.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quorvel::cloud {
namespace {

using Entries = std::map<std::string, std::string>;
using Operation = MemoryCredentialStore::Operation;

// Concatenates piece the given number of times. With a two-byte character such as e-acute, 1000
// repeats give 1000 characters but 2000 bytes.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The line read_secret prints to standard error when it discards a damaged secret; the tests
// compare it byte for byte.
const std::string damaged_line = "cloud: stored secret 'account' is incomplete \u2014 discarding it\n";

TEST(SecretDigest, FirstEightBytesOfSha256InLowerCaseHex) {
    // Only the first 16 hex digits of the SHA-256 are kept, and even the empty input has a digest.
    EXPECT_EQ(secret_digest("abc"), "baf8c0fe30fb3ea1");
    EXPECT_EQ(secret_digest(""), "e3087984750d5427");
}

TEST(WriteSecret, StoresTheHeaderedTextAndRemovesLeftovers) {
    MemoryCredentialStore store;
    store.put("account", "bare");
    store.put("account.1", "old");
    store.put("account.15", "old");
    // The stored text is "v1:", the character count, the digest, then the value, split under
    // account.0, account.1 and so on. The bare name and stale chunks as far as account.15 are
    // deleted, so only account.0 remains.
    ASSERT_TRUE(write_secret(store, "account", "abc"));
    EXPECT_EQ(store.entries(), (Entries{{"account.0", "v1:3:baf8c0fe30fb3ea1:abc"}}));
    // value() unwraps the store result. The inner optional is empty only when nothing is stored.
    EXPECT_EQ(read_secret(store, "account").value(), std::optional<std::string>("abc"));
}

TEST(WriteSecret, ChunksByCharacters) {
    struct Case {
        std::string description;
        std::string value;
        std::size_t characters;
        std::vector<std::size_t> chunk_characters;
    };
    // The header is "v1:", the count, ":", 16 digest digits and ":". For 1000 characters that is 8
    // + 17 = 25, so 1025 characters split into chunks of 1000 and 25. An empty value leaves
    // "v1:0:" plus 17, which is 22 characters. 15974 characters take a 26-character header and
    // fill 16 chunks exactly.
    const std::vector<Case> cases = {
        {"empty value", "", 0, {22}},
        {"1,000 ASCII characters", std::string(1000, 'x'), 1000, {1000, 25}},
        {"1,000 times e-acute counts characters, not bytes", repeat("\u00e9", 1000), 1000, {1000, 25}},
        {"exactly 16,000 characters with the header", std::string(16000 - 26, 'y'), 16000 - 26,
         std::vector<std::size_t>(16, 1000)},
    };
    for (const auto& test : cases) {
        MemoryCredentialStore store;
        ASSERT_TRUE(write_secret(store, "account", test.value)) << test.description;
        const auto entries = store.entries();
        ASSERT_EQ(entries.size(), test.chunk_characters.size()) << test.description;
        std::string joined;
        for (std::size_t i = 0; i < test.chunk_characters.size(); ++i) {
            const auto& chunk = entries.at("account." + std::to_string(i));
            std::size_t characters = 0;
            for (const char c : chunk)
                characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            EXPECT_EQ(characters, test.chunk_characters[i]) << test.description << ", chunk " << i;
            joined += chunk;
        }
        EXPECT_EQ(joined, "v1:" + std::to_string(test.characters) + ":" + secret_digest(test.value) + ":" + test.value)
            << test.description;
        // Reading joins the chunks, checks the header and gives back the value that was written.
        EXPECT_EQ(read_secret(store, "account").value(), std::optional<std::string>(test.value)) << test.description;
    }
}

TEST(WriteSecret, RefusesTextsLongerThanSixteenChunksBeforeWriting) {
    MemoryCredentialStore store;
    store.put("account.0", "v1:3:baf8c0fe30fb3ea1:abc");
    // 15975 characters plus a 26-character header make 16001, one more than 16 chunks of 1000 can
    // hold. The refusal comes before any write, so the old account.0 is untouched.
    const auto written = write_secret(store, "account", std::string(16000 - 25, 'y'));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "secret 'account' is too long to store (more than 16000 characters)");
    EXPECT_EQ(store.entries(), (Entries{{"account.0", "v1:3:baf8c0fe30fb3ea1:abc"}}));
}

TEST(WriteSecret, ReplacingThreeChunksByOneLeavesOnlyTheFirst) {
    MemoryCredentialStore store;
    // 2500 characters plus the 25-character header make 2525, hence three chunks. The shorter
    // write that follows must delete chunks 1 and 2.
    ASSERT_TRUE(write_secret(store, "refresh_token", std::string(2500, 'a')));
    EXPECT_EQ(store.entries().size(), 3U);
    ASSERT_TRUE(write_secret(store, "refresh_token", "short"));
    EXPECT_EQ(store.entries(), (Entries{{"refresh_token.0", "v1:5:" + secret_digest("short") + ":short"}}));
}

TEST(WriteSecret, StoreFailures) {
    struct Case {
        std::string description;
        Operation operation;
        std::string entry;
        std::string expected_error; // empty: the write succeeds
        Entries expected_entries;
    };
    const std::string big(1500, 'b');
    // 1500 characters with a 25-character header give 1525, which is written as one chunk of 1000
    // and one of 525.
    const std::string big_text = "v1:1500:" + secret_digest(big) + ":" + big;
    // The cases trace the order of a write. Chunk 0 is written, then chunk 1, then stale chunks
    // are deleted, and failures in any of these are returned. The bare entry is handled last, and
    // its failures are ignored. A failure partway leaves the chunks already written in place.
    const std::vector<Case> cases = {
        {"chunk 0 refused: the old value stays",
         Operation::SetSecret,
         "account.0",
         "store refused account.0",
         {{"account.0", "v1:3:baf8c0fe30fb3ea1:abc"}}},
        {"handle of chunk 1 refused: chunk 0 is new",
         Operation::CheckEntry,
         "account.1",
         "bad name account.1",
         {{"account.0", big_text.substr(0, 1000)}}},
        {"leftover deletion fails",
         Operation::DeleteEntry,
         "account.4",
         "cannot delete account.4",
         {{"account.0", big_text.substr(0, 1000)}, {"account.1", big_text.substr(1000)}}},
        {"bare entry deletion fails: ignored",
         Operation::DeleteEntry,
         "account",
         "",
         {{"account.0", big_text.substr(0, 1000)}, {"account.1", big_text.substr(1000)}}},
        {"bare entry handle refused: ignored",
         Operation::CheckEntry,
         "account",
         "",
         {{"account.0", big_text.substr(0, 1000)}, {"account.1", big_text.substr(1000)}}},
    };
    for (const auto& test : cases) {
        MemoryCredentialStore store;
        store.put("account.0", "v1:3:baf8c0fe30fb3ea1:abc");
        // A case that expects success still arms a failure, on an entry whose failures
        // write_secret ignores.
        store.fail_on(test.operation, test.entry, test.expected_error.empty() ? "ignored" : test.expected_error);
        const auto written = write_secret(store, "account", big);
        if (test.expected_error.empty())
            EXPECT_TRUE(written) << test.description;
        else
            EXPECT_EQ(written.error(), test.expected_error) << test.description;
        EXPECT_EQ(store.entries(), test.expected_entries) << test.description;
    }
}

TEST(ReadSecret, StoredTexts) {
    struct Case {
        std::string description;
        Entries stored;
        std::optional<std::string> expected;
        bool discarded;
    };
    const std::string a1000(1000, 'a');
    const std::string header1000 = "v1:1000:" + secret_digest(a1000) + ":";
    // A count may carry a leading + or leading zeros. A minus sign, a space, a letter or an
    // overflowing count is not accepted, and neither is an upper-case digest. Any of these damages
    // the secret. A text without the "v1:" header is returned as stored. With a gap, reading stops
    // at the missing account.1, the text falls short of its count, and every chunk, account.2
    // included, is deleted.
    const std::vector<Case> cases = {
        {"never written", {}, std::nullopt, false},
        {"empty chunk 0", {{"account.0", ""}}, std::nullopt, false},
        {"value with colons", {{"account.0", "v1:5:" + secret_digest("a:b:c") + ":a:b:c"}}, "a:b:c", false},
        {"count with plus", {{"account.0", "v1:+3:baf8c0fe30fb3ea1:abc"}}, "abc", false},
        {"count with leading zero", {{"account.0", "v1:03:baf8c0fe30fb3ea1:abc"}}, "abc", false},
        {"count negative", {{"account.0", "v1:-3:baf8c0fe30fb3ea1:abc"}}, std::nullopt, true},
        {"count with a space", {{"account.0", "v1: 3:baf8c0fe30fb3ea1:abc"}}, std::nullopt, true},
        {"count with a letter", {{"account.0", "v1:3a:baf8c0fe30fb3ea1:abc"}}, std::nullopt, true},
        {"count overflowing", {{"account.0", "v1:99999999999999999999999:baf8c0fe30fb3ea1:abc"}}, std::nullopt, true},
        {"upper-case digest", {{"account.0", "v1:3:BA7816BF8F01CFEA:abc"}}, std::nullopt, true},
        {"wrong count", {{"account.0", "v1:4:baf8c0fe30fb3ea1:abc"}}, std::nullopt, true},
        {"no value part", {{"account.0", "v1:3baf8c0fe30fb3ea1"}}, std::nullopt, true},
        {"without header: returned unchanged", {{"account.0", "plain-token"}}, "plain-token", false},
        {"chunks joined",
         {{"account.0", header1000 + a1000.substr(0, 1000 - header1000.size())},
          {"account.1", a1000.substr(1000 - header1000.size())}},
         a1000,
         false},
        {"gap: N.2 is not read and is deleted",
         {{"account.0", header1000 + a1000.substr(0, 1000 - header1000.size())},
          {"account.2", a1000.substr(1000 - header1000.size())}},
         std::nullopt,
         true},
    };
    for (const auto& test : cases) {
        MemoryCredentialStore store;
        for (const auto& [name, text] : test.stored)
            store.put(name, text);
        // The bare entry is added in every case to show that read_secret neither reads nor deletes
        // it, even when it discards the chunks.
        store.put("account", "bare entry is never read");
        testing::internal::CaptureStderr();
        const auto read = read_secret(store, "account");
        const auto errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(read) << test.description;
        EXPECT_EQ(*read, test.expected) << test.description;
        // Only a damaged secret prints the line. A missing or empty chunk 0 just means nothing is
        // stored.
        EXPECT_EQ(errors, test.discarded ? damaged_line : "") << test.description;
        auto expected_entries = test.stored;
        if (test.discarded)
            expected_entries.clear();
        expected_entries["account"] = "bare entry is never read";
        EXPECT_EQ(store.entries(), expected_entries) << test.description;
    }
}

TEST(ReadSecret, StoreFailureIsTheStoresText) {
    for (const auto operation : {Operation::GetSecret, Operation::CheckEntry}) {
        MemoryCredentialStore store;
        // 1200 characters plus a 25-character header give two chunks, so the failure on account.1
        // strikes partway through the read.
        ASSERT_TRUE(write_secret(store, "account", std::string(1200, 'z')));
        store.fail_on(operation, "account.1", "locked keyring");
        const auto read = read_secret(store, "account");
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), "locked keyring");
        // A failing store returns its own error text unchanged, and neither chunk is discarded.
        EXPECT_EQ(store.entries().size(), 2U);
    }
}

TEST(DeleteSecret, SkipsGapsAndMissingEntries) {
    MemoryCredentialStore store;
    store.put("refresh_token.0", "a");
    store.put("refresh_token.3", "b");
    store.put("refresh_token.15", "c");
    store.put("refresh_token.16", "beyond the last chunk");
    store.put("refresh_token", "bare");
    store.put("account.0", "other secret");
    // Deletes name.0 through name.15, whether each exists or not, plus the bare name. name.16 lies
    // beyond the last chunk index, and other secrets are untouched.
    ASSERT_TRUE(delete_secret(store, "refresh_token"));
    EXPECT_EQ(store.entries(), (Entries{{"account.0", "other secret"}, {"refresh_token.16", "beyond the last chunk"}}));
}

TEST(DeleteSecretChunks, FromAnIndexAndBeyondTheLast) {
    MemoryCredentialStore store;
    store.put("n.0", "a");
    store.put("n.1", "b");
    store.put("n.2", "c");
    ASSERT_TRUE(delete_secret_chunks(store, "n", 1));
    EXPECT_EQ(store.entries(), (Entries{{"n.0", "a"}}));
    // From index 16 no chunk is in range, so nothing is deleted and the call still succeeds.
    ASSERT_TRUE(delete_secret_chunks(store, "n", 16));
    EXPECT_EQ(store.entries(), (Entries{{"n.0", "a"}}));
}

TEST(DeleteSecretChunks, StopsAtTheFirstFailure) {
    MemoryCredentialStore store;
    store.put("n.0", "a");
    store.put("n.1", "b");
    store.put("n.2", "c");
    store.fail_on(Operation::DeleteEntry, "n.1", "denied");
    // Deletion goes upward from the index: n.0 is removed, n.1 fails and n.2 is never tried.
    const auto deleted = delete_secret_chunks(store, "n", 0);
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error(), "denied");
    EXPECT_EQ(store.entries(), (Entries{{"n.1", "b"}, {"n.2", "c"}}));
}

TEST(CloudLogout, DeletesBothSecretsAndNeverFails) {
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "token"));
    ASSERT_TRUE(write_secret(store, "account", "{}"));
    store.put("other", "kept");
    // refresh_token.0 cannot be deleted, yet the account secret is still removed, and cloud_logout
    // returns no error.
    store.fail_on(Operation::DeleteEntry, "refresh_token.0", "denied");
    cloud_logout(store);
    EXPECT_EQ(store.entries(),
              (Entries{{"other", "kept"}, {"refresh_token.0", "v1:5:" + secret_digest("token") + ":token"}}));
}

} // namespace
} // namespace quorvel::cloud
