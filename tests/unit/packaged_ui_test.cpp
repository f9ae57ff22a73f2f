// Serving the packaged web UI, over the table the packer compiled from the fixture folder
// tests/data/packaged (the target quorvel_packaged_fixture).
#include "lib/app_config.hpp"
#include "lib/packaged_ui.hpp"

#include "packaged_fixture.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

using quorvel::Bytes;

// Root of the folder the packer compiled into the table; the ContentType and ServesDecodedBytes
// tests read the raw files from here to compare against what the table yields.
const std::filesystem::path fixture = std::filesystem::path(QUORVEL_TEST_DATA) / "packaged";

// These helpers copy byte for byte between text and Bytes, so file contents read as strings can be
// compared with served bodies, and served bodies can be printed by EXPECT_EQ.
Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

using namespace packaged_fixture;

// The four digests that every page's policy lists, in this order, joined by single spaces. The
// expected policies are compared as whole strings, so the order and the spacing must match the
// served header exactly.
std::string shared_digests() {
    return std::string(digest_a_lower) + " " + std::string(digest_b_upper) + " " + std::string(digest_index) + " " +
           std::string(digest_worker);
}

// Builds the expected page policy. It is the base policy checked in the AppConfig test, with the
// given sources inserted after 'wasm-unsafe-eval' inside script-src. All other directives are
// unchanged.
std::string policy_with_scripts(const std::string& script_sources) {
    return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' " + script_sources +
           "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
           "connect-src 'self' ipc: http://ipc.localhost ws://localhost:1420; object-src 'none'; base-uri 'none'";
}

// The table the packer compiled from the fixture folder. Every serving test runs against it,
// except the PackagedTable tests, which build their own table.
const quorvel::PackagedTable& table() { return quorvel::packaged_table(); }

// The cases require the following. An empty path or a path of only slashes names the start page.
// '/', '\\', %2F and %5C all separate components. Empty and '.' components drop out. A '..'
// component stays literal, so it matches no key and falls back to /index.html. A path with no file
// of its own tries '<path>.html' before '<path>/index.html'. Any remaining miss, including a
// missing script, falls back to the start page. Keys are compared case-sensitively.
TEST(PackagedUi, ResolvesRequestPathsToFiles) {
    struct Case {
        std::string_view description;
        std::string_view path;
        std::string_view key;
    };
    const Case cases[] = {
        {"the root", "/", "/index.html"},
        {"an empty path", "", "/index.html"},
        {"the root with one more slash", "//", "/index.html"},
        {"the start page", "/index.html", "/index.html"},
        {"the start page with a trailing slash", "/index.html/", "/index.html"},
        {"a client-side route without a dot", "/settings/general", "/index.html"},
        {"percent-encoded letters", "/%61ssets/%69ndex-Ab12Cd34.js", "/assets/index-Ab12Cd34.js"},
        {"a percent-encoded dot and dash", "/assets/index%2DAb12Cd34%2ejs", "/assets/index-Ab12Cd34.js"},
        {"a percent-encoded slash separates", "/assets%2Fa-lower.js", "/assets/a-lower.js"},
        {"backslash separators", "/assets\\a-lower.js", "/assets/a-lower.js"},
        {"a percent-encoded backslash separates", "/assets%5Ca-lower.js", "/assets/a-lower.js"},
        {"empty and dot components vanish", "/assets//./a-lower.js", "/assets/a-lower.js"},
        {"two trailing slashes", "/assets/a-lower.js//", "/assets/a-lower.js"},
        {"dot-dot is kept, so it names nothing", "/assets/../vite.svg", "/index.html"},
        {"encoded dot-dot is kept too", "/%2E%2E/vite.svg", "/index.html"},
        {"keys are case-sensitive", "/ASSETS/a-lower.js", "/index.html"},
        {"the .html fallback", "/guide", "/guide.html"},
        {"the .html fallback after a trailing slash", "/guide/", "/guide.html"},
        {"the /index.html fallback", "/docs", "/docs/index.html"},
        {"the /index.html fallback after a trailing slash", "/docs/", "/docs/index.html"},
        {"the .html fallback comes before /index.html", "/manual", "/manual.html"},
        {"a folder page by its full name", "/manual/index.html", "/manual/index.html"},
        {"a missing script falls back to the start page", "/assets/missing.js", "/index.html"},
        {"a root image", "/vite.svg", "/vite.svg"},
    };
    // ASSERT_NE ends the whole test at the first null result, before file->key would be
    // dereferenced. The streamed description names the case that failed.
    for (const auto& c : cases) {
        const auto* file = quorvel::resolve_packaged(table(), c.path);
        ASSERT_NE(file, nullptr) << c.description;
        EXPECT_EQ(file->key, c.key) << c.description;
    }
}

// request_key percent-decodes to bytes and then replaces invalid UTF-8 with U+FFFD (EF BF BD), one
// replacement per invalid piece. A truncated E2 82 gives one replacement, an encoded surrogate ED
// A0 80 gives three, and an overlong C0 AF gives two, so the byte it stands for never acts as a
// separator. A '%' without two hex digits after it stays literal, and '+' stays '+'. An empty path
// or '/' maps to /index.html, but '//' only collapses to '/'.
TEST(RequestKey, NormalisesThePath) {
    struct Case {
        std::string_view description;
        std::string_view path;
        std::string_view key;
    };
    const Case cases[] = {
        {"empty", "", "/index.html"},
        {"a lone slash", "/", "/index.html"},
        {"two slashes", "//", "/"},
        {"dot components vanish, dot-dot stays", "/a/./b/../c", "/a/b/../c"},
        {"a two-byte sequence", "/caf%C3%A9", "/caf\xC3\xA9"},
        {"a byte that is never UTF-8", "/%FF", "/\xEF\xBF\xBD"},
        {"a truncated sequence is one replacement", "/%E2%82", "/\xEF\xBF\xBD"},
        {"a lead byte before ASCII", "/%C3%28", "/\xEF\xBF\xBD("},
        {"an encoded surrogate", "/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong slash does not separate", "/a%C0%AFb",
         "/a\xEF\xBF\xBD\xEF\xBF\xBD"
         "b"},
        {"a percent sign without digits stays", "/100%zz", "/100%zz"},
        {"a percent sign at the end stays", "/a%4", "/a%4"},
        {"plus is not a space", "/a+b", "/a+b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quorvel::request_key(c.path), c.key) << c.description;
}

// The type follows the resolved file, not the requested name. A client route or a missing
// stylesheet gets text/html from the start page it falls back to. The empty text file still gets
// text/plain.
TEST(PackagedUi, AnswersWithContentTypes) {
    struct Case {
        std::string_view description;
        std::string_view path;
        std::string_view type;
    };
    const Case cases[] = {
        {"the main bundle", "/assets/index-Ab12Cd34.js", "text/javascript"},
        {"the worker module", "/assets/pdf.worker.min-Dk3Lm9Qa.mjs", "text/javascript"},
        {"the stylesheet", "/assets/index-Zx98Yw76.css", "text/css"},
        {"the page icon", "/vite.svg", "image/svg+xml"},
        {"a WOFF2 font", "/assets/cascadia-code-arabic-700-italic-Q1w2E3r4.woff2", "font/woff2"},
        {"a WOFF font", "/assets/cascadia-code-arabic-500-italic-T5y6U7i8.woff", "font/woff"},
        {"the logo", "/assets/logo-B7nK2pQz.png", "image/png"},
        {"JSON data", "/assets/data.json", "application/json"},
        {"an empty text file", "/empty.txt", "text/plain"},
        {"the start page", "/", "text/html"},
        {"a client-side route", "/workspace/page", "text/html"},
        {"a missing stylesheet gets the start page's type", "/assets/missing.css", "text/html"},
    };
    for (const auto& c : cases) {
        const auto served = quorvel::serve_from(table(), c.path);
        // serve_from yields something testable as a boolean; ASSERT_TRUE stops before served-> is
        // read on an empty result.
        ASSERT_TRUE(served) << c.description;
        EXPECT_EQ(served->content_type, c.type) << c.description;
    }
}

// The cases fix this order. An .svg extension wins first. Byte signatures come next, so PNG bytes
// named .js are image/png. The extension comes last and is matched without regard to case. An
// unknown extension, or none in the last component, gives text/html; a dot in a folder name does
// not count as an extension. The 'BM' case shows that those two leading bytes alone do not make a
// bitmap, so .txt stays text/plain.
TEST(ContentType, SignatureComesAfterSvgAndBeforeTheExtension) {
    // Real fixture files feed the PNG, WOFF2 and script cases; the remaining signatures are built
    // inline below.
    const Bytes png = bytes_of(read_whole_file(fixture / "assets/logo-B7nK2pQz.png"));
    const Bytes woff2 = bytes_of(read_whole_file(fixture / "assets/cascadia-code-arabic-700-italic-Q1w2E3r4.woff2"));
    const Bytes script = bytes_of(read_whole_file(fixture / "assets/a-lower.js"));
    // Case holds a reference to Bytes. Every vector it refers to is a local declared before the
    // cases array, so each one outlives the loop.
    struct Case {
        std::string_view description;
        std::string_view path;
        const Bytes& bytes;
        std::string_view type;
    };
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
    const Bytes gif = bytes_of("GIF89a\x01\x00\x01\x00");
    // The explicit lengths keep the embedded zero bytes, which a conversion from a plain literal
    // would cut off at the first NUL.
    const Bytes webp = bytes_of(std::string_view("RIFF\x24\x00\x00\x00WEBPVP8 ", 16));
    const Bytes wasm = bytes_of(std::string_view("\0asm\1\0\0\0", 8));
    const Bytes pdf = bytes_of("%PDF-1.7\n");
    const Bytes ico = bytes_of(std::string_view("\0\0\1\0\1\0\x10\x10", 8));
    const Bytes ttf = bytes_of(std::string_view("\0\1\0\0\0\x0C\0\x80", 8));
    const Bytes otf = bytes_of("OTTO\0\x0B");
    const Bytes text = bytes_of("BM is just text here");
    const Case cases[] = {
        {"PNG bytes without an extension", "/assets/logo", png, "image/png"},
        {"PNG bytes under a script name", "/assets/logo.js", png, "image/png"},
        {"an .svg path wins over the signature", "/assets/logo.svg", png, "image/svg+xml"},
        {"WOFF2 bytes under an unknown extension", "/assets/font.bin", woff2, "font/woff2"},
        {"JPEG", "/a.jpg", jpeg, "image/jpeg"},
        {"GIF", "/a.gif", gif, "image/gif"},
        {"WebP", "/a.webp", webp, "image/webp"},
        {"WebAssembly", "/a.wasm", wasm, "application/wasm"},
        {"PDF", "/a.pdf", pdf, "application/pdf"},
        {"ICO", "/favicon.ico", ico, "image/vnd.microsoft.icon"},
        {"TrueType", "/a.ttf", ttf, "font/ttf"},
        {"OpenType", "/a.otf", otf, "font/otf"},
        {"text starting with BM is no bitmap", "/notes.txt", text, "text/plain"},
        {"a script by its extension", "/assets/a.js", script, "text/javascript"},
        {"the extension ignores case", "/assets/A.JS", script, "text/javascript"},
        {"an unknown extension", "/notes.md", script, "text/html"},
        {"no extension", "/notes", script, "text/html"},
        {"a dot only in a folder name", "/assets.v2/notes", script, "text/html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quorvel::content_type_for(c.path, c.bytes), c.type) << c.description;
}

// Each body must equal the file on disk byte for byte, so decoding the stored stream has to give
// back the packed original. path.substr(1) drops the leading slash. With the slash kept,
// std::filesystem's operator/ would take the path as absolute and replace the fixture root instead
// of joining under it.
TEST(PackagedUi, ServesDecodedBytes) {
    const std::string_view paths[] = {
        "/assets/index-Ab12Cd34.js",
        "/assets/logo-B7nK2pQz.png",
        "/assets/cascadia-code-arabic-700-italic-Q1w2E3r4.woff2",
        "/vite.svg",
        "/index.html",
        "/guide.html",
        "/empty.txt",
    };
    for (const auto path : paths) {
        const auto served = quorvel::serve_from(table(), path);
        ASSERT_TRUE(served) << path;
        EXPECT_EQ(text_of(served->body), read_whole_file(fixture / path.substr(1))) << path;
    }
}

// The expected body holds U+FFFD where the stored page's bytes are not valid UTF-8. The page is
// converted before it is served, not passed through unchanged.
TEST(PackagedUi, PagesAreServedAsUtf8) {
    const auto served = quorvel::serve_from(table(), "/legacy");
    ASSERT_TRUE(served);
    EXPECT_EQ(text_of(served->body), "<!doctype html>\n<title>caf\xEF\xBF\xBD</title>\n");
}

// Every alias of the start page must carry exactly the base policy plus the four shared digests:
// the root, the file name, a trailing slash and a client route. The second check rules out a nonce
// anywhere in the policy.
TEST(PackagedUi, StartPageCarriesThePolicyWithTheScriptDigests) {
    for (const std::string_view path : {"/", "/index.html", "/index.html/", "/some/route"}) {
        const auto served = quorvel::serve_from(table(), path);
        ASSERT_TRUE(served) << path;
        ASSERT_TRUE(served->content_security_policy) << path;
        EXPECT_EQ(*served->content_security_policy, policy_with_scripts(shared_digests())) << path;
        EXPECT_EQ(served->content_security_policy->find("nonce"), std::string::npos) << path;
    }
}

// guide.html gets the shared four digests followed by the digests of its own two inline scripts,
// in the order the fixture header lists them.
TEST(PackagedUi, PagePolicyAddsThePagesOwnInlineScripts) {
    const auto served = quorvel::serve_from(table(), "/guide");
    ASSERT_TRUE(served);
    ASSERT_TRUE(served->content_security_policy);
    EXPECT_EQ(*served->content_security_policy,
              policy_with_scripts(shared_digests() + " " + std::string(digest_guide_title) + " " +
                                  std::string(digest_guide_import)));
}

// Scripts, styles and images come back with no policy at all; the field is empty, not merely a
// shorter string.
TEST(PackagedUi, OnlyPagesCarryAPolicy) {
    for (const std::string_view path : {"/vite.svg", "/assets/index-Ab12Cd34.js", "/assets/index-Zx98Yw76.css"}) {
        const auto served = quorvel::serve_from(table(), path);
        ASSERT_TRUE(served) << path;
        EXPECT_FALSE(served->content_security_policy) << path;
    }
}

// The single entry holds plain text where a brotli stream is expected. decode_packaged fails on
// it, and serve_from returns nothing rather than the undecoded bytes, even though the entry is the
// start page.
TEST(PackagedTable, DamagedStreamServesNothing) {
    const std::array<quorvel::PackagedFile, 1> files = {{{"/index.html", "not a brotli stream", 12}}};
    const quorvel::PackagedTable table = {files, {}, {}};
    EXPECT_FALSE(quorvel::decode_packaged(files[0]));
    EXPECT_FALSE(quorvel::serve_from(table, "/"));
}

// An empty table has no start page to fall back to. Resolution returns null, and serving fails for
// any path.
TEST(PackagedTable, WithoutAStartPageAMissingPathIsNotFound) {
    const quorvel::PackagedTable table = {};
    EXPECT_EQ(quorvel::resolve_packaged(table, "/"), nullptr);
    EXPECT_FALSE(quorvel::serve_from(table, "/anything"));
}

// The base policy is the text that policy_with_scripts extends. The size check counts bytes: the
// em dash is three UTF-8 bytes of the 54, so replacing it with a one-byte dash changes the count.
TEST(AppConfig, PolicyAndIdentity) {
    EXPECT_EQ(quorvel::app_config::content_security_policy(),
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data: blob:; font-src 'self' data:; "
              "connect-src 'self' ipc: http://ipc.localhost ws://localhost:1420; object-src 'none'; base-uri 'none'");
    EXPECT_EQ(quorvel::app_config::description.size(), 54u);
    EXPECT_EQ(quorvel::app_config::description, "Quorvel Docs \xE2\x80\x94 local-first documentation desktop app");
}

} // namespace
