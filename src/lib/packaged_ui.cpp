/*
 * Serves the packaged web UI from a PackagedTable of brotli-compressed files. serve_from maps a
 * URL path to a key and tries candidate keys, falling back to the start page. It then decompresses
 * the file and picks its content type by signature or extension; HTML also gets a content security
 * policy. find_packaged and page_policy search with lower_bound, so table.files must be sorted by
 * key and table.page_digests by page. Returned pointers and views point into the table.
 */
#include "lib/packaged_ui.hpp"

#include "base/ascii.hpp"
#include "base/path_names.hpp"
#include "base/utf8.hpp"
#include "lib/app_config.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <vector>

namespace quorvel {

namespace {

constexpr std::string_view start_page = "/index.html";

// Compares ignoring ASCII case, so "logo.SVG" matches ".svg".
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    return std::ranges::equal(text.substr(text.size() - suffix.size()), suffix,
                              [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
}

// A "%" not followed by two hexadecimal digits stays as it is.
std::string percent_decode(std::string_view text) {
    // Example: "a%20b" becomes "a b", while "%zz" and a trailing "%4" stay as written. The decoded
    // bytes then go through lossy_utf8 before they become part of a key.
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        bytes += text[i];
    }
    return lossy_utf8(bytes);
}

// False when the bytes end before offset plus the signature's length, so short files never match.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view signature, std::size_t offset = 0) {
    return bytes.size() >= offset + signature.size() && as_text(bytes).substr(offset, signature.size()) == signature;
}

// Reads four bytes at offset as a little-endian value; callers check the length first.
std::uint32_t little_endian_32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// Binary formats recognised by their first bytes. Text formats have no reliable signature and are left to
// the extension.
std::optional<std::string_view> type_by_signature(std::span<const std::uint8_t> bytes) {
    using namespace std::string_view_literals;
    if (starts_with(bytes, "\x89PNG\r\n\x1A\n"sv))
        return "image/png";
    if (starts_with(bytes, "\xFF\xD8\xFF"sv))
        return "image/jpeg";
    if (starts_with(bytes, "GIF87a"sv) || starts_with(bytes, "GIF89a"sv))
        return "image/gif";
    if (starts_with(bytes, "RIFF"sv) && starts_with(bytes, "WEBP"sv, 8))
        return "image/webp";
    if (starts_with(bytes, "ftypavif"sv, 4) || starts_with(bytes, "ftypavis"sv, 4))
        return "image/avif";
    // "BM" alone is too weak a mark: also require the reserved words to be zero and a known header size.
    if (starts_with(bytes, "BM"sv) && bytes.size() >= 18 && little_endian_32(bytes, 6) == 0) {
        // The length check of at least 18 bytes covers both reads, bytes 6 to 9 and 14 to 17.
        const std::uint32_t header = little_endian_32(bytes, 14);
        if (header == 12 || header == 40 || header == 52 || header == 56 || header == 108 || header == 124)
            return "image/bmp";
    }
    // Requires the two bytes after the four-byte mark not to be both zero, so a run of zero bytes
    // is not taken for an icon.
    if (starts_with(bytes, "\0\0\1\0"sv) && bytes.size() >= 6 && (bytes[4] != 0 || bytes[5] != 0))
        return "image/vnd.microsoft.icon";
    if (starts_with(bytes, "wOFF"sv))
        return "font/woff";
    if (starts_with(bytes, "wOF2"sv))
        return "font/woff2";
    if (starts_with(bytes, "\0\1\0\0\0"sv))
        return "font/ttf";
    if (starts_with(bytes, "OTTO"sv))
        return "font/otf";
    if (starts_with(bytes, "\0asm"sv))
        return "application/wasm";
    if (starts_with(bytes, "%PDF-"sv))
        return "application/pdf";
    return std::nullopt;
}

struct ExtensionType {
    std::string_view extension;
    std::string_view type;
};

// Text formats, looked up by extension only when no signature matched; content_type_for compares
// them ignoring case.
constexpr std::array<ExtensionType, 7> extension_types = {{
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"html", "text/html"},
    {"json", "application/json"},
    {"txt", "text/plain"},
    {"csv", "text/csv"},
}};

} // namespace

const PackagedFile* find_packaged(const PackagedTable& table, std::string_view key) {
    // lower_bound needs table.files sorted by key; an absent key gives null.
    const auto found = std::ranges::lower_bound(table.files, key, {}, &PackagedFile::key);
    if (found == table.files.end() || found->key != key)
        return nullptr;
    return &*found;
}

// Example: "/docs/./a%20b/" loses its trailing slash, decodes to "/docs/./a b", drops its first
// character and the "." component, and becomes "/docs/a b". Both "/" and "" become "/index.html".
std::string request_key(std::string_view url_path) {
    if (url_path.ends_with('/'))
        url_path.remove_suffix(1);
    std::string path = percent_decode(url_path);
    if (path.empty()) {
        path = "index.html";
    } else {
        // The first character, which for a request is the leading "/".
        path.erase(0, utf8_sequence_at(path, 0).length);
    }
    std::string key;
    key.reserve(path.size() + 1);
    for (const auto component : path_components(path, "/\\")) {
        // Each kept component gets its own leading '/', so a non-empty key always starts with one.
        if (component != ".") {
            key += '/';
            key += component;
        }
    }
    // When every component was dropped, the key is the root "/".
    return key.empty() ? "/" : key;
}

const PackagedFile* resolve_packaged(const PackagedTable& table, std::string_view url_path) {
    const std::string key = request_key(url_path);
    // Example: "/about" tries "/about", "/about.html" and "/about/index.html", then the start
    // page. The result is null only when even the start page is absent.
    for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
        if (const auto* file = find_packaged(table, candidate))
            return file;
    }
    return find_packaged(table, start_page);
}

std::optional<Bytes> decode_packaged(const PackagedFile& file) {
    // Sized at the recorded decoded size. decoded goes in as that capacity and comes back as the
    // number of bytes written.
    Bytes bytes(file.size);
    // The decoder wants non-null buffers even for an empty file.
    std::uint8_t empty = 0;
    std::size_t decoded = file.size;
    const auto result =
        BrotliDecoderDecompress(file.stream.size(), reinterpret_cast<const std::uint8_t*>(file.stream.data()), &decoded,
                                bytes.empty() ? &empty : bytes.data());
    // A stream that fails, or that decodes to a size other than the recorded one, yields no file.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.size)
        return std::nullopt;
    return bytes;
}

std::string content_type_for(std::string_view path, std::span<const std::uint8_t> bytes) {
    // SVG is text with no signature, so its extension is checked first; after that, binary
    // signatures win over any extension.
    if (ends_with_ignoring_case(path, ".svg"))
        return "image/svg+xml";
    if (const auto type = type_by_signature(bytes))
        return std::string(*type);
    // The last dot of the whole path is used, so a dot only in a folder name gives an "extension"
    // with a slash, which matches nothing. Example: "app.JS" gives text/javascript; an unknown or
    // missing extension gives text/html.
    const auto dot = path.rfind('.');
    if (dot != std::string_view::npos) {
        const auto extension = path.substr(dot + 1);
        for (const auto& [known, type] : extension_types) {
            if (extension.size() == known.size() && ends_with_ignoring_case(extension, known))
                return std::string(type);
        }
    }
    return "text/html";
}

std::string page_policy(const PackagedTable& table, std::string_view page_key) {
    // Every page gets the table's shared script digests, plus its own digests when page_digests
    // has an entry for its key.
    std::vector<std::string_view> sources(table.script_digests.begin(), table.script_digests.end());
    const auto page = std::ranges::lower_bound(table.page_digests, page_key, {}, &PageDigests::page);
    if (page != table.page_digests.end() && page->page == page_key)
        sources.insert(sources.end(), page->digests.begin(), page->digests.end());
    return app_config::content_security_policy(sources);
}

std::optional<ServedFile> serve_from(const PackagedTable& table, std::string_view url_path) {
    const auto* file = resolve_packaged(table, url_path);
    if (file == nullptr)
        return std::nullopt;
    auto bytes = decode_packaged(*file);
    if (!bytes)
        return std::nullopt;
    ServedFile served;
    // The type follows the file that answers, so a fallback to the start page is always "text/html".
    served.content_type = content_type_for(file->key, *bytes);
    // HTML bodies pass through lossy_utf8 and get a policy; other files are sent as decoded.
    if (file->key.ends_with(".html")) {
        const std::string text = lossy_utf8(as_text(*bytes));
        served.body.assign(text.begin(), text.end());
        served.content_security_policy = page_policy(table, file->key);
    } else {
        served.body = std::move(*bytes);
    }
    return served;
}

} // namespace quorvel
