// The commands of the web UI, answered by their real bodies.
#include "app/commands.hpp"
#include "lib/command_payload.hpp"

#include "invocation_tools.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace quorvel {
namespace {

using nlohmann::json;
using testing_invocation::call;
using testing_invocation::Outcome;

// Parses the payload text the way the host would, then calls invoke_handler through the shared
// call helper, so each test compares one readable "success|failure json|bytes ..." line.
Outcome call_json(std::string name, std::string_view payload) {
    Result<json> parsed = parse_payload(payload);
    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
    // returning void; on a parse failure the message carries the parser's error.
    EXPECT_TRUE(parsed.has_value()) << payload << ": " << (parsed ? "" : parsed.error());
    return call(invoke_handler, std::move(name), *parsed);
}

// The commands of the core, answered by their real bodies on a real workspace folder.
TEST(CommandBridge, AnswersEveryWorkspaceCommandByName) {
    // Every command fails on its first key when the payload is empty, which shows its name, its first key
    // and that it is handled.
    const struct {
        const char* name;
        const char* first_key;
    } rows[] = {
        {"open_workspace", "path"},      {"read_page", "path"},       {"save_page", "path"},
        {"delete_page", "path"},         {"search_pages", "path"},    {"backlinks", "path"},
        {"import_cover", "path"},        {"read_asset", "path"},      {"read_text_file", "path"},
        {"read_binary_file", "path"},    {"write_text_file", "dest"}, {"save_manifest", "path"},
        {"export_tree", "dir"},          {"read_md_tree", "dir"},     {"export_workspace", "path"},
        {"import_workspace", "zipPath"},
    };
    // An empty object lacks every key, so each command must stop at its first required key, which
    // this table lists per command.
    for (const auto& row : rows) {
        const Outcome outcome = call_json(row.name, "{}");
        // The reply is taken from the first answer, so a handled command must also answer during
        // the call.
        EXPECT_TRUE(outcome.handled) << row.name;
        // For open_workspace this expects: failure json "invalid args `path` for command
        // `open_workspace`: command open_workspace missing required key path", with the whole
        // message a JSON string.
        EXPECT_EQ(outcome.reply, "failure json \"invalid args `" + std::string(row.first_key) + "` for command `" +
                                     row.name + "`: command " + row.name + " missing required key " + row.first_key +
                                     "\"")
            << row.name;
    }
    // Names are matched exactly: a case change, a trailing space, a prefix or an extra letter each
    // miss. A valid payload does not change this.
    for (const char* name : {"Open_workspace", "open_workspace ", "open", "read_pages", "OPEN_WORKSPACE"}) {
        const Outcome outcome = call_json(name, R"({"path":"/tmp"})");
        // An unknown name is reported as unhandled and gets no answer at all.
        EXPECT_FALSE(outcome.handled) << name;
        EXPECT_EQ(outcome.answers, 0) << name;
    }
}

// A file larger than memory is refused by every command that would read it for the web UI, with its
// name and size. The file is sparse: it takes no room on the disk, and nothing may read it.
TEST(CommandBridge, RefusesFilesTooLargeForTheWebUiBeforeReadingThem) {
    TempFolder folder;
    const auto big = folder.path() / "big.md";
    write_whole_file(big, "");
    // 32ull << 30 is 34359738368 bytes, the size in the expected text, while the stated limit
    // 1073741824 is 1 << 30. Resizing an empty file leaves it sparse.
    std::filesystem::resize_file(big, 32ull << 30);
    // The expected message goes through json so the path is quoted and escaped exactly as in the
    // reply's JSON string.
    const std::string too_large =
        "failure json " +
        json(big.string() + " is too large to read (34359738368 bytes; the limit is 1073741824 bytes)").dump();
    // Dumping the path as JSON keeps the payload valid whatever characters the temporary path
    // holds.
    const std::string path = json(big.string()).dump();
    const struct {
        const char* name;
        std::string payload;
    } cases[] = {
        {"read_text_file", R"({"path":)" + path + "}"},
        {"read_binary_file", R"({"path":)" + path + "}"},
        {"read_md_tree", R"({"dir":)" + json(folder.str()).dump() + "}"},
    };
    // read_md_tree is given the folder, so it meets big.md while walking it and must refuse it
    // with the same text as the direct reads.
    for (const auto& c : cases)
        EXPECT_EQ(call_json(c.name, c.payload).reply, too_large) << c.name;
}

TEST(CommandBridge, DecodesBeforeTheBodyRuns) {
    TempFolder workspace;
    const std::string path = json(workspace.str()).dump();
    // On an empty folder open_workspace answers the default manifest: version 1 and no pages.
    EXPECT_EQ(call_json("open_workspace", R"({"path":)" + path + "}").reply,
              R"(success json {"version":1,"pages":[]})");

    // save_page would write page p1 here, so the file must still be absent after its failed call.
    const std::filesystem::path page_file = workspace.path() / "pages" / "p1.json";
    // Each case gives one key of the wrong type or shape; the error names that key and the
    // decoder's complaint.
    const struct {
        const char* description;
        const char* name;
        std::string payload;
        std::string expected;
    } cases[] = {
        {"save_page with links as a string writes nothing", "save_page",
         R"({"path":)" + path + R"(,"id":"p1","content":"{}","title":"T","text":"t","links":"p2"})",
         "failure json \"invalid args `links` for command `save_page`: invalid type: string \\\"p2\\\", expected a "
         "sequence\""},
        {"read_page with a numeric id", "read_page", R"({"path":)" + path + R"(,"id":5})",
         "failure json \"invalid args `id` for command `read_page`: invalid type: integer `5`, expected a string\""},
        {"save_manifest with null", "save_manifest", R"({"path":)" + path + R"(,"manifest":null})",
         "failure json \"invalid args `manifest` for command `save_manifest`: invalid type: null, expected struct "
         "Manifest\""},
        {"save_manifest without version", "save_manifest", R"({"path":)" + path + R"(,"manifest":{"pages":[]}})",
         "failure json \"invalid args `manifest` for command `save_manifest`: missing field `version`\""},
        {"export_tree with files null", "export_tree", R"({"dir":)" + path + R"(,"files":null})",
         "failure json \"invalid args `files` for command `export_tree`: invalid type: null, expected a sequence\""},
    };
    for (const auto& c : cases) {
        const Outcome outcome = call_json(c.name, c.payload);
        EXPECT_TRUE(outcome.handled) << c.description;
        EXPECT_EQ(outcome.reply, c.expected) << c.description;
    }
    // No page file and the default manifest show that neither save_page nor save_manifest ran once
    // their arguments failed to decode.
    EXPECT_FALSE(std::filesystem::exists(page_file));
    // The only successful call, open_workspace, leaves this manifest, printed with two-space
    // indentation.
    EXPECT_EQ(read_whole_file(workspace.path() / "manifest.json"), "{\n  \"version\": 1,\n  \"pages\": []\n}");
}

TEST(CommandBridge, RepliesWithTheBodiesValues) {
    TempFolder workspace;
    const std::string path = json(workspace.str()).dump();
    // ASSERT ends the test at once if the workspace cannot be opened, instead of piling up
    // follow-on failures.
    ASSERT_EQ(call_json("open_workspace", R"({"path":)" + path + "}").reply,
              R"(success json {"version":1,"pages":[]})");

    // The unknown "extra" key is ignored. content is a JSON string stored as given, so read_page
    // returns it unchanged, non-ASCII text included.
    EXPECT_EQ(
        call_json(
            "save_page",
            R"({"path":)" + path +
                R"(,"id":"p1","content":"{\"blocks\":[\"ä\"]}","title":"Garden","text":"roses and tulips","links":[],"extra":1})")
            .reply,
        "success json null");
    EXPECT_EQ(call_json("read_page", R"({"path":)" + path + R"(,"id":"p1"})").reply,
              R"(success json "{\"blocks\":[\"ä\"]}")");
    // An id holding "../" is refused with a plain message rather than an args error.
    EXPECT_EQ(call_json("read_page", R"({"path":)" + path + R"(,"id":"../p1"})").reply,
              R"(failure json "invalid page id")");
    // The query "tul" matches inside "tulips", and the snippet brackets the whole word.
    EXPECT_EQ(call_json("search_pages", R"({"path":)" + path + R"(,"query":"tul"})").reply,
              R"(success json [{"id":"p1","title":"Garden","snippet":"roses and [tulips]"}])");
    // No page links to p1, so its backlinks are an empty list.
    EXPECT_EQ(call_json("backlinks", R"({"path":)" + path + R"(,"id":"p1"})").reply, "success json []");
    // The manifest is accepted in array form: the version, then the pages as [id, title] pairs.
    // Reopening shows version 2, with the page given kind "page" and no children.
    EXPECT_EQ(call_json("save_manifest", R"({"path":)" + path + R"(,"manifest":[2,[["p1","Garden"]]]})").reply,
              "success json null");
    EXPECT_EQ(call_json("open_workspace", R"({"path":)" + path + "}").reply,
              R"(success json {"version":2,"pages":[{"id":"p1","title":"Garden","kind":"page","children":[]}]})");

    const std::filesystem::path empty = workspace.path() / "empty.bin";
    write_whole_file(empty, "");
    // An empty file gives a bytes reply with nothing after the prefix.
    EXPECT_EQ(call_json("read_binary_file", R"({"path":)" + json(empty.string()).dump() + "}").reply, "success bytes ");
    const std::filesystem::path bytes = workspace.path() / "bytes.bin";
    // The explicit length 3 keeps the zero byte, where the C-string constructor would stop.
    write_whole_file(bytes, std::string("\x00\xFF\"", 3));
    const Outcome binary = call_json("read_binary_file", R"({"path":)" + json(bytes.string()).dump() + "}");
    // 17 is the 14 characters of "success bytes " plus the 3 raw bytes, which come back as they
    // are because the reply carries bytes, not JSON.
    EXPECT_EQ(binary.reply, std::string("success bytes \x00\xFF\"", 17));
}

} // namespace
} // namespace quorvel
