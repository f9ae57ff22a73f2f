#include "ui_packer.hpp"

#include "base/ascii.hpp"
#include "base/base64.hpp"
#include "base/digest.hpp"
#include "base/path_names.hpp"
#include "base/text.hpp"
#include "base/whole_file.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <string_view>
#include <thread>

namespace quorvel {

namespace {

// Fixed texts of the packer.
std::string folder_error(const std::filesystem::path& folder, std::string_view reason) {
    return fill("cannot list {}: {}", {path_text(folder), reason});
}
std::string read_error(const std::filesystem::path& file, std::string_view reason) {
    return fill("cannot read {}: {}", {path_text(file), reason});
}
std::string compress_error(const std::filesystem::path& file) { return fill("cannot compress {}", {path_text(file)}); }

bool less_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::lexicographical_compare(a, b, [](char x, char y) {
        return static_cast<unsigned char>(ascii_lower(x)) < static_cast<unsigned char>(ascii_lower(y));
    });
}

std::string sha256_source(std::string_view bytes) { return fill("'sha256-{}'", {base64_encode(sha256(bytes))}); }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The texts of the inline scripts of an HTML file: script elements without a "src" attribute. Comments
// are skipped; a script's text ends at the first "</script", as it does for the browser.
std::vector<std::string_view> inline_scripts(std::string_view html) {
    std::string lower(html);
    std::ranges::transform(lower, lower.begin(), ascii_lower);
    std::vector<std::string_view> scripts;
    std::size_t at = 0;
    while ((at = lower.find('<', at)) != std::string::npos) {
        if (lower.compare(at, 4, "<!--") == 0) {
            const auto end = lower.find("-->", at + 4);
            if (end == std::string::npos)
                break;
            at = end + 3;
            continue;
        }
        constexpr std::string_view open = "<script";
        const std::size_t after = at + open.size();
        if (lower.compare(at, open.size(), open) != 0 ||
            (after < lower.size() && !is_space(lower[after]) && lower[after] != '>' && lower[after] != '/')) {
            ++at;
            continue;
        }
        bool has_src = false;
        std::size_t i = after;
        while (i < lower.size() && lower[i] != '>') {
            if (is_space(lower[i]) || lower[i] == '/') {
                ++i;
                continue;
            }
            const std::size_t name_start = i;
            while (i < lower.size() && !is_space(lower[i]) && lower[i] != '=' && lower[i] != '>' && lower[i] != '/')
                ++i;
            if (std::string_view(lower).substr(name_start, i - name_start) == "src")
                has_src = true;
            while (i < lower.size() && is_space(lower[i]))
                ++i;
            if (i < lower.size() && lower[i] == '=') {
                ++i;
                while (i < lower.size() && is_space(lower[i]))
                    ++i;
                if (i < lower.size() && (lower[i] == '"' || lower[i] == '\'')) {
                    const auto close = lower.find(lower[i], i + 1);
                    i = close == std::string::npos ? lower.size() : close + 1;
                } else {
                    while (i < lower.size() && !is_space(lower[i]) && lower[i] != '>')
                        ++i;
                }
            }
        }
        if (i >= lower.size())
            break;
        const std::size_t content_start = i + 1;
        auto content_end = lower.find("</script", content_start);
        if (content_end == std::string::npos)
            content_end = lower.size();
        if (!has_src)
            scripts.push_back(html.substr(content_start, content_end - content_start));
        at = content_end;
    }
    return scripts;
}

std::optional<std::string> brotli_stream(std::string_view bytes) {
    std::string stream(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
    std::size_t size = stream.size();
    // An empty input still needs a valid (one-byte) stream; the encoder wants a non-null pointer.
    static const std::uint8_t empty = 0;
    const auto* input = bytes.empty() ? &empty : reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(), input,
                               &size, reinterpret_cast<std::uint8_t*>(stream.data())))
        return std::nullopt;
    stream.resize(size);
    return stream;
}

// Writes bytes as adjacent string literals, a line each; octal escapes (always three digits, so a
// following digit never extends them) for everything but plain printable ASCII.
void append_literal(std::string& out, std::string_view bytes, std::string_view indent) {
    constexpr std::size_t bytes_per_line = 64;
    if (bytes.empty()) {
        out += indent;
        out += "\"\"";
        return;
    }
    for (std::size_t line = 0; line < bytes.size(); line += bytes_per_line) {
        if (line != 0)
            out += '\n';
        out += indent;
        out += '"';
        for (const char c : bytes.substr(line, bytes_per_line)) {
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\' && c != '?') {
                out += c;
            } else {
                out += '\\';
                out += static_cast<char>('0' + ((u >> 6) & 7));
                out += static_cast<char>('0' + ((u >> 3) & 7));
                out += static_cast<char>('0' + (u & 7));
            }
        }
        out += '"';
    }
}

std::string view_expression(std::string_view bytes) {
    std::string out = "std::string_view{";
    append_literal(out, bytes, "");
    out += ", " + std::to_string(bytes.size()) + "}";
    return out;
}

} // namespace

Result<PackedUi> pack_folder(const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> paths;
    std::filesystem::recursive_directory_iterator walk(folder, error);
    if (error)
        return fail(folder_error(folder, error.message()));
    for (const auto end = std::filesystem::recursive_directory_iterator(); walk != end; walk.increment(error)) {
        if (error)
            return fail(folder_error(folder, error.message()));
        if (walk->is_regular_file(error))
            paths.push_back(walk->path());
    }
    if (error)
        return fail(folder_error(folder, error.message()));

    PackedUi packed;
    packed.files.resize(paths.size());
    std::vector<std::string> contents(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto content = read_file_text(paths[i]);
        if (!content)
            return fail(read_error(paths[i], content.error()));
        contents[i] = std::move(*content);
        std::string key;
        for (const auto& component : paths[i].lexically_relative(folder)) {
            key += '/';
            key += component.string();
        }
        packed.files[i].key = std::move(key);
        packed.files[i].size = contents[i].size();
    }

    // The strongest Brotli setting is slow; the files are independent, so they are compressed side by side.
    std::atomic<std::size_t> next = 0;
    std::vector<char> failed(paths.size(), 0);
    {
        const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        std::vector<std::jthread> pool;
        for (unsigned w = 0; w < workers; ++w) {
            pool.emplace_back([&] {
                for (std::size_t i = next++; i < paths.size(); i = next++) {
                    if (auto stream = brotli_stream(contents[i]))
                        packed.files[i].stream = std::move(*stream);
                    else
                        failed[i] = 1;
                }
            });
        }
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (failed[i])
            return fail(compress_error(paths[i]));
    }

    std::vector<std::size_t> scripts;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto& key = packed.files[i].key;
        if (key.ends_with(".js") || key.ends_with(".mjs"))
            scripts.push_back(i);
        if (key.ends_with(".html")) {
            std::vector<std::string> digests;
            for (const auto script : inline_scripts(contents[i]))
                digests.push_back(sha256_source(script));
            packed.page_digests.emplace_back(key, std::move(digests));
        }
    }
    std::ranges::sort(scripts, [&](std::size_t a, std::size_t b) {
        const auto& x = packed.files[a].key;
        const auto& y = packed.files[b].key;
        if (less_ignoring_case(x, y) || less_ignoring_case(y, x))
            return less_ignoring_case(x, y);
        return x < y;
    });
    for (const auto i : scripts)
        packed.script_digests.push_back(sha256_source(contents[i]));

    std::ranges::sort(packed.files, {}, &PackedUi::File::key);
    std::ranges::sort(packed.page_digests, {}, [](const auto& page) -> const std::string& { return page.first; });
    return packed;
}

std::string table_source(const PackedUi& packed) {
    std::string out;
    out += "// Generated by the web UI packer: the packaged files of the web UI. Do not edit.\n";
    out += "#include \"lib/packaged_ui.hpp\"\n\n#include <array>\n\nnamespace quorvel {\n\nnamespace {\n\n";
    for (std::size_t i = 0; i < packed.files.size(); ++i) {
        out += "// " + std::to_string(i) + ": " + std::to_string(packed.files[i].size) + " bytes\n";
        out += "constexpr char stream_" + std::to_string(i) + "[] =\n";
        append_literal(out, packed.files[i].stream, "    ");
        out += ";\n\n";
    }
    out += "constexpr std::array<PackagedFile, " + std::to_string(packed.files.size()) + "> files = {{\n";
    for (std::size_t i = 0; i < packed.files.size(); ++i) {
        const auto& file = packed.files[i];
        out += "    {" + view_expression(file.key) + ", {stream_" + std::to_string(i) + ", " +
               std::to_string(file.stream.size()) + "}, " + std::to_string(file.size) + "},\n";
    }
    out += "}};\n\n";
    out += "constexpr std::array<std::string_view, " + std::to_string(packed.script_digests.size()) +
           "> script_digests = {{\n";
    for (const auto& digest : packed.script_digests)
        out += "    " + view_expression(digest) + ",\n";
    out += "}};\n\n";
    for (std::size_t i = 0; i < packed.page_digests.size(); ++i) {
        const auto& digests = packed.page_digests[i].second;
        out += "constexpr std::array<std::string_view, " + std::to_string(digests.size()) + "> page_digests_" +
               std::to_string(i) + " = {{\n";
        for (const auto& digest : digests)
            out += "    " + view_expression(digest) + ",\n";
        out += "}};\n";
    }
    out +=
        "\nconstexpr std::array<PageDigests, " + std::to_string(packed.page_digests.size()) + "> page_digests = {{\n";
    for (std::size_t i = 0; i < packed.page_digests.size(); ++i)
        out += "    {" + view_expression(packed.page_digests[i].first) + ", page_digests_" + std::to_string(i) + "},\n";
    out += "}};\n\n";
    out += "constexpr PackagedTable table = {files, script_digests, page_digests};\n\n";
    out += "} // namespace\n\n";
    out += "const PackagedTable& packaged_table() { return table; }\n\n";
    out += "std::optional<ServedFile> serve_packaged(std::string_view url_path) { return serve_from(table, url_path); "
           "}\n\n";
    out += "} // namespace quorvel\n";
    return out;
}

} // namespace quorvel
