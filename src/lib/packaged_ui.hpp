// The web UI carried inside the executable, and how the page's requests are answered from it.
//
// When the program is built, the packer (tools/ui_packer.hpp) turns every file of the built web UI into
// one entry of a table: its URL path ("/index.html", "/assets/...") and its bytes as one complete Brotli
// stream. The table, sorted by key, is compiled into the target quorvel_packaged_ui, which defines
// packaged_table() and serve_packaged(); the core itself holds only the lookup, so tests link it with
// tables of their own.
//
// A request path resolves to a key (percent-decoded, "/" and "\" separating components, empty and "."
// components dropped, ".." kept so that nothing outside the table can be named), falling back to the
// same path with ".html", then with "/index.html", and finally to the start page "/index.html".
#pragma once

#include "lib/invocation.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel {

struct ServedFile {
    Bytes body;
    std::string content_type;
    // Present on every ".html" answer: the "Content-Security-Policy" header.
    std::optional<std::string> content_security_policy;
};

// One file of a table: its key, its Brotli stream and the size the stream decodes to.
struct PackagedFile {
    std::string_view key;
    std::string_view stream;
    std::size_t size = 0;
};

// The digests of one page's own inline scripts.
struct PageDigests {
    std::string_view page;
    std::span<const std::string_view> digests;
};

struct PackagedTable {
    // Sorted by key in byte order; keys are unique.
    std::span<const PackagedFile> files;
    // "'sha256-<base64>'" of every ".js" and ".mjs" file, ordered by path without regard to case.
    std::span<const std::string_view> script_digests;
    // Sorted by page key.
    std::span<const PageDigests> page_digests;
};

// Exact, byte-for-byte lookup of a key; no allocation.
const PackagedFile* find_packaged(const PackagedTable& table, std::string_view key);

// The key a request path names, before any fallback.
std::string request_key(std::string_view url_path);

// The file a request path is answered with (the fallbacks applied), or nullptr when even the start page
// is missing.
const PackagedFile* resolve_packaged(const PackagedTable& table, std::string_view url_path);

// The decoded bytes of one file; nothing when its stream is damaged.
std::optional<Bytes> decode_packaged(const PackagedFile& file);

// Decided by the path's ".svg" ending first, then the bytes' signature for binary formats, then the
// path's extension; "text/html" when nothing names a type.
std::string content_type_for(std::string_view path, std::span<const std::uint8_t> bytes);

// The content security policy for a page: the application's policy with the shared script digests and
// the page's own digests appended to the scripts directive.
std::string page_policy(const PackagedTable& table, std::string_view page_key);

// Answers a request path from a table; nothing only when the table has no start page.
std::optional<ServedFile> serve_from(const PackagedTable& table, std::string_view url_path);

// The compiled-in web UI (defined in quorvel_packaged_ui).
const PackagedTable& packaged_table();
std::optional<ServedFile> serve_packaged(std::string_view url_path);

} // namespace quorvel
