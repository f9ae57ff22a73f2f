/*
 * Wraps each value in a header of version tag, character count and digest, then spreads the text
 * over numbered entries of the credential store. write_secret writes the chunks in order, then
 * deletes higher-numbered chunks and the bare entry. read_secret joins chunks up to the first
 * missing one and checks the header against the value. A value that fails the check is reported on
 * stderr and its chunks are deleted.
 */
#include "cloud/secret_store.hpp"

#include "base/text.hpp"
#include "cloud/cloud_encoding.hpp"

#include <charconv>
#include <cstdio>
#include <limits>

namespace quorvel::cloud {

namespace {

constexpr std::string_view header_tag = "v1";
// 16 chunks of 1,000 characters allow at most 16,000 characters of stored text, header included.
constexpr std::size_t stored_text_limit = secret_chunk_characters * secret_chunk_limit;

std::string too_long_text(const std::string& name) {
    return fill("secret '{}' is too long to store (more than {} characters)",
                {name, std::to_string(stored_text_limit)});
}

std::string damaged_line(const std::string& name) {
    return fill("cloud: stored secret '{}' is incomplete \u2014 discarding it\n", {name});
}

std::string chunk_name(const std::string& name, std::size_t index) {
    return fill("{}.{}", {name, std::to_string(index)});
}

// Digits only, with an optional leading "+"; no sign "-", no spaces, no overflow.
std::optional<std::size_t> parse_count(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::size_t>(c - '0');
        // Rejects the digit when value * 10 + digit would pass the size_t maximum, checked without
        // computing it.
        if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// The value of a stored text with header, or none when the header does not match the value.
std::optional<std::string> checked_value(std::string_view rest) {
    const auto first = rest.find(':');
    if (first == std::string_view::npos)
        return std::nullopt;
    // Only the first two colons split the header, so the value itself may contain colons.
    const auto second = rest.find(':', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const auto count = parse_count(rest.substr(0, first));
    const auto digest = rest.substr(first + 1, second - first - 1);
    const auto value = rest.substr(second + 1);
    // A text cut short by a missing chunk fails the count: "v1:5:<digest>:hel" holds 3 characters,
    // not 5.
    if (!count || count_characters(value) != *count || secret_digest(value) != digest)
        return std::nullopt;
    return std::string(value);
}

} // namespace

std::string secret_digest(std::string_view value) { return hex_lower(sha256(value).substr(0, 8)); }

Result<void> write_secret(CredentialStore& store, const std::string& name, const std::string& value) {
    const std::string text =
        fill("{}:{}:{}:{}", {header_tag, std::to_string(count_characters(value)), secret_digest(value), value});
    // For "hello" the text is "v1:5:" followed by the 16-digit digest, a colon and the value, 27
    // characters in all.
    const std::size_t characters = count_characters(text);
    // Readers never look past chunk 15: a longer text is refused before anything is written.
    if (characters > stored_text_limit)
        return fail(too_long_text(name));

    std::size_t chunks = 0;
    // A text of 2,500 characters goes to N.0, N.1 and N.2, leaving chunks at 3.
    for (std::size_t first = 0; first < characters; first += secret_chunk_characters, ++chunks) {
        const auto begin = character_offset(text, first);
        const auto end = character_offset(text, first + secret_chunk_characters);
        const auto entry = QUORVEL_TRY(credential_entry(store, chunk_name(name, chunks)));
        QUORVEL_TRY(entry.set_secret(text.substr(begin, end - begin)));
    }
    // Chunks from index chunks onward, left by a longer earlier value, would otherwise be joined
    // after this one and fail the count check.
    QUORVEL_TRY(delete_secret_chunks(store, name, chunks));
    // Errors on the bare entry are ignored, since the value is already stored in its chunks.
    if (auto bare = credential_entry(store, name))
        (void)bare->delete_entry();
    return {};
}

Result<std::optional<std::string>> read_secret(CredentialStore& store, const std::string& name) {
    std::string joined;
    for (std::size_t index = 0; index < secret_chunk_limit; ++index) {
        const auto entry = QUORVEL_TRY(credential_entry(store, chunk_name(name, index)));
        auto chunk = QUORVEL_TRY(entry.get_secret());
        if (!chunk)
            break;
        joined += *chunk;
    }
    if (joined.empty())
        return std::optional<std::string>{};
    const std::string prefix = fill("{}:", {header_tag});
    // A text without the "v1:" tag is returned as it is, unchecked.
    if (!joined.starts_with(prefix))
        return std::optional<std::string>{std::move(joined)};
    if (auto value = checked_value(std::string_view(joined).substr(prefix.size())))
        return value;

    // The damaged chunks are deleted so the next read finds nothing; a failure to delete them is
    // ignored, and the read still returns none.
    const std::string line = damaged_line(name);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    (void)delete_secret_chunks(store, name, 0);
    return std::optional<std::string>{};
}

// Stops at the first store error, leaving later chunks in place.
Result<void> delete_secret_chunks(CredentialStore& store, const std::string& name, std::size_t first) {
    for (std::size_t index = first; index < secret_chunk_limit; ++index) {
        const auto entry = QUORVEL_TRY(credential_entry(store, chunk_name(name, index)));
        QUORVEL_TRY(entry.delete_entry());
    }
    return {};
}

Result<void> delete_secret(CredentialStore& store, const std::string& name) {
    QUORVEL_TRY(delete_secret_chunks(store, name, 0));
    if (auto bare = credential_entry(store, name))
        (void)bare->delete_entry();
    return {};
}

// Each deletion's error is discarded, so a failure on the refresh token does not keep the account
// from being deleted.
void cloud_logout(CredentialStore& store) {
    (void)delete_secret(store, "refresh_token");
    (void)delete_secret(store, "account");
}

} // namespace quorvel::cloud
