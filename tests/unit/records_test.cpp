/*
 * Tests the readers and writers of page nodes, trash entries, manifests and export files by
 * comparing every result as text. reading() wraps the readers of parsed nlohmann::json values into
 * ValueReaders that write the record back compactly, so a single case table covers every record
 * type. The text readers are checked through manifest_round_trip and convert, and their error
 * texts add a line and column. show prefixes values and errors, so a failing EXPECT_EQ prints both
 * sides readably. The writer tests fix the compact and indented layouts, the string escaping, and
 * how deeply nested a tree the text reader accepts.
 */
#include "lib/records.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace quorvel {
namespace {

using nlohmann::json;

// The result's value passed through `convert`, or its error.
template <typename T, typename Convert>
Result<std::string> convert(const Result<T>& result, Convert to_text) {
    // On failure, the error text is carried into a result of the new value type unchanged; only a
    // value goes through to_text.
    if (!result)
        return fail(result.error());
    return to_text(*result);
}

// Results as readable text, so that a failing comparison shows both sides.
std::string show(const Result<std::string>& result) {
    // The "value: " and "error: " prefixes keep a value and an error with the same text from
    // comparing equal.
    return result ? "value: " + *result : "error: " + result.error();
}

// A manifest result is compared as its compact JSON, so a mismatch prints readably.
std::string show(const Result<Manifest>& result) { return show(convert(result, manifest_to_json)); }

std::string show(const Error& error) { return "error: " + error.error(); }

// Builds a node with only id and title set and every other field left at its default. The writers
// then emit kind "page" and an empty children array for it, as the expected texts show.
PageNode node(std::string id, std::string title) {
    PageNode result;
    result.id = std::move(id);
    result.title = std::move(title);
    return result;
}

// write_page_node writes into the string it is given; starting from an empty string leaves just
// the node's compact JSON.
std::string compact(const PageNode& value) {
    std::string out;
    write_page_node(out, value);
    return out;
}

// Reads a value with one of the value readers and writes the record back compactly, so that one table
// can hold cases of every record.
using ValueReader = std::function<Result<std::string>(const json&)>;

// Turns a reader function pointer and a writer into one ValueReader. An error passes through with
// its text, and a record is written back so that every case compares strings. The captures are by
// value because the returned lambda outlives this call.
template <typename Record, typename Write>
ValueReader reading(Result<Record> (*read)(const json&), Write write) {
    return [read, write](const json& value) -> Result<std::string> {
        Result<Record> record = read(value);
        if (!record)
            return fail(record.error());
        return write(*record);
    };
}

const ValueReader page = reading(page_node_from_value, [](const PageNode& n) { return compact(n); });
// The _seq readers accept only the array form and refuse an object with "invalid type: map"; the
// plain readers accept both forms, as the cases show.
const ValueReader page_seq = reading(page_node_from_value_seq, [](const PageNode& n) { return compact(n); });
const ValueReader trash = reading(trash_entry_from_value, [](const TrashEntry& e) {
    std::string out;
    write_trash_entry(out, e);
    return out;
});
const ValueReader trash_seq = reading(trash_entry_from_value_seq, [](const TrashEntry& e) {
    std::string out;
    write_trash_entry(out, e);
    return out;
});
const ValueReader manifest = reading(manifest_from_value, manifest_to_json);
const ValueReader manifest_seq = reading(manifest_from_value_seq, manifest_to_json);
// Export files have no writer in use here, so they are flattened to "rel_path|content".
const ValueReader export_file =
    reading(export_file_from_value, [](const ExportFile& f) { return f.rel_path + "|" + f.content; });
const ValueReader export_file_seq =
    reading(export_file_from_value_seq, [](const ExportFile& f) { return f.rel_path + "|" + f.content; });
// Each file is joined as "rel_path|content;". An empty list gives an empty string, and the element
// order stays visible.
const ValueReader export_files = [](const json& value) -> Result<std::string> {
    auto files = export_files_from_value(value);
    if (!files)
        return fail(files.error());
    std::string out;
    for (const ExportFile& f : *files)
        out += f.rel_path + "|" + f.content + ";";
    return out;
};
// Concatenates the compact nodes. The [[]] case uses it so that the inner empty array is read as a
// page node.
const ValueReader page_list = [](const json& value) -> Result<std::string> {
    auto nodes = page_nodes_from_value(value);
    if (!nodes)
        return fail(nodes.error());
    std::string out;
    for (const PageNode& n : *nodes)
        out += compact(n);
    return out;
};
// Reports only the count; its case just checks which element's error stops the list.
const ValueReader trash_list = [](const json& value) -> Result<std::string> {
    auto entries = trash_entries_from_value(value);
    if (!entries)
        return fail(entries.error());
    return std::to_string(entries->size());
};

// The reader is held by pointer because the readers are namespace-scope std::function objects
// shared by many cases.
struct ValueCase {
    const char* description;
    const ValueReader* reader;
    const char* input;
    // The record written back compactly, or the error text.
    Result<std::string> expected;
};

// The error texts pinned here follow a few rules. An absent field gives "missing field". A wrong
// JSON kind gives "invalid type: <found>, expected <wanted>". An integer out of range gives
// "invalid value". A short array gives "invalid length n"; a long one gives "expected fewer
// elements". A float is shown with a decimal point, so 2e3 prints as `2000.0`. Members are checked
// in ascending key order, so {"title":5,"id":6} reports the id.
TEST(RecordValueReaders, ReadOrFailWithTheirTexts) {
    // Only absent fields take defaults: an explicit null for kind, tags, children or trash is an
    // error. An explicit null icon, like empty tags, is simply left out. In the array form, fields
    // come in declaration order and trailing ones may be omitted. So ["a","A"] is a page node and
    // [1,[]] is a manifest, and a short array's error names the full count, e.g. 7 for PageNode.
    const ValueCase cases[] = {
        {"page node with only id and title takes the defaults", &page, R"({"id":"a","title":"A"})",
         R"({"id":"a","title":"A","kind":"page","children":[]})"},
        {"page node with every field", &page,
         R"({"id":"a","title":"A","kind":"folder","icon":"🌿","cover":"assets/c.png","tags":["x","y"],"children":[{"id":"b","title":"B"}]})",
         R"({"id":"a","title":"A","kind":"folder","icon":"🌿","cover":"assets/c.png","tags":["x","y"],"children":[{"id":"b","title":"B","kind":"page","children":[]}]})"},
        {"null icon and empty tags are left out", &page, R"({"id":"a","title":"A","icon":null,"tags":[]})",
         R"({"id":"a","title":"A","kind":"page","children":[]})"},
        {"unknown keys are skipped whatever their value", &page,
         R"({"id":"a","title":"A","Kind":5,"extra":{"deep":[1,2]}})",
         R"({"id":"a","title":"A","kind":"page","children":[]})"},
        {"any text is accepted as kind", &page, R"({"id":"a","title":"A","kind":"whatever"})",
         R"({"id":"a","title":"A","kind":"whatever","children":[]})"},
        {"tags null is not defaulted", &page, R"({"id":"a","title":"A","tags":null})",
         fail("invalid type: null, expected a sequence")},
        {"kind null is not defaulted", &page, R"({"id":"a","title":"A","kind":null})",
         fail("invalid type: null, expected a string")},
        {"children null is not defaulted", &page, R"({"id":"a","title":"A","children":null})",
         fail("invalid type: null, expected a sequence")},
        {"missing title", &page, R"({"id":"a"})", fail("missing field `title`")},
        {"missing id is reported before missing title", &page, R"({})", fail("missing field `id`")},
        {"integer id", &page, R"({"id":5,"title":"A"})", fail("invalid type: integer `5`, expected a string")},
        {"boolean title", &page, R"({"id":"a","title":true})", fail("invalid type: boolean `true`, expected a string")},
        {"float icon", &page, R"({"id":"a","title":"A","icon":1.5})",
         fail("invalid type: floating point `1.5`, expected a string")},
        {"whole float cover keeps its decimal point", &page, R"({"id":"a","title":"A","cover":2e3})",
         fail("invalid type: floating point `2000.0`, expected a string")},
        {"map in tags", &page, R"({"id":"a","title":"A","tags":[{}]})", fail("invalid type: map, expected a string")},
        {"string child", &page, R"({"id":"a","title":"A","children":["b"]})",
         fail("invalid type: string \"b\", expected struct PageNode")},
        {"faulty child reports the child's text", &page, R"({"id":"a","title":"A","children":[{"id":"b"}]})",
         fail("missing field `title`")},
        {"members are examined in ascending key order", &page, R"({"title":5,"id":6})",
         fail("invalid type: integer `6`, expected a string")},
        {"string found is quoted with escapes", &page, R"({"id":"a","title":"A","children":["q\"\n"]})",
         fail("invalid type: string \"q\\\"\\n\", expected struct PageNode")},
        {"sequence where a page node is wanted", &page_list, R"([[]])",
         fail("invalid length 0, expected struct PageNode with 7 elements")},
        {"page node as array of id and title", &page, R"(["a","A"])",
         R"({"id":"a","title":"A","kind":"page","children":[]})"},
        {"page node as array of all seven", &page_seq, R"(["a","A","folder",null,"c",["t"],[["b","B"]]])",
         R"({"id":"a","title":"A","kind":"folder","cover":"c","tags":["t"],"children":[{"id":"b","title":"B","kind":"page","children":[]}]})"},
        {"page node array of one element", &page, R"(["a"])",
         fail("invalid length 1, expected struct PageNode with 7 elements")},
        {"page node array of eight elements", &page, R"(["a","A","page",null,null,[],[],1])",
         fail("invalid length 8, expected fewer elements in array")},
        {"the array reader refuses an object", &page_seq, R"({"id":"a","title":"A"})",
         fail("invalid type: map, expected struct PageNode")},
        {"page node from a number", &page, "3", fail("invalid type: integer `3`, expected struct PageNode")},
        {"trash entry without parentId writes null", &trash,
         R"({"node":{"id":"a","title":"A"},"index":2,"deletedAt":1700000000000})",
         R"({"node":{"id":"a","title":"A","kind":"page","children":[]},"parentId":null,"index":2,"deletedAt":1700000000000})"},
        {"trash entry with parentId", &trash, R"({"node":["a","A"],"parentId":"p","index":0,"deletedAt":0})",
         R"({"node":{"id":"a","title":"A","kind":"page","children":[]},"parentId":"p","index":0,"deletedAt":0})"},
        {"largest u64 index", &trash, R"({"node":["a","A"],"index":18446744073709551615,"deletedAt":1})",
         R"({"node":{"id":"a","title":"A","kind":"page","children":[]},"parentId":null,"index":18446744073709551615,"deletedAt":1})"},
        {"negative index", &trash, R"({"node":["a","A"],"index":-1,"deletedAt":1})",
         fail("invalid value: integer `-1`, expected u64")},
        {"float deletedAt", &trash, R"({"node":["a","A"],"index":1,"deletedAt":1.0})",
         fail("invalid type: floating point `1.0`, expected u64")},
        {"string index", &trash, R"({"node":["a","A"],"index":"1","deletedAt":1})",
         fail("invalid type: string \"1\", expected u64")},
        {"missing deletedAt", &trash, R"({"node":["a","A"],"index":1})", fail("missing field `deletedAt`")},
        {"missing node", &trash, R"({"index":1,"deletedAt":1})", fail("missing field `node`")},
        {"trash entry array of four", &trash_seq, R"([["a","A"],null,3,4])",
         R"({"node":{"id":"a","title":"A","kind":"page","children":[]},"parentId":null,"index":3,"deletedAt":4})"},
        {"trash entry array of three", &trash_seq, R"([["a","A"],null,3])",
         fail("invalid length 3, expected struct TrashEntry with 4 elements")},
        {"trash entry array of five", &trash, R"([["a","A"],null,3,4,5])",
         fail("invalid length 5, expected fewer elements in array")},
        {"trash entry from null", &trash, "null", fail("invalid type: null, expected struct TrashEntry")},
        {"trash list stops at the first faulty element", &trash_list,
         R"([{"node":["a","A"],"index":1,"deletedAt":1},{"node":["b","B"],"index":-2,"deletedAt":1},{"index":1}])",
         fail("invalid value: integer `-2`, expected u64")},
        {"manifest as array of version and pages", &manifest, R"([1,[]])", R"({"version":1,"pages":[]})"},
        {"manifest array of one element", &manifest, R"([1])",
         fail("invalid length 1, expected struct Manifest with 4 elements")},
        {"manifest array of four", &manifest_seq, R"([2,[["a","A"]],[],"0.14.0"])",
         R"({"version":2,"pages":[{"id":"a","title":"A","kind":"page","children":[]}],"minAppVersion":"0.14.0"})"},
        {"manifest array of five", &manifest, R"([2,[],[],null,0])",
         fail("invalid length 5, expected fewer elements in array")},
        {"manifest without version", &manifest, R"({"pages":[]})", fail("missing field `version`")},
        {"manifest without pages", &manifest, R"({"version":1})", fail("missing field `pages`")},
        {"version beyond u32", &manifest, R"({"version":4294967296,"pages":[]})",
         fail("invalid value: integer `4294967296`, expected u32")},
        {"largest u32 version", &manifest, R"({"version":4294967295,"pages":[]})",
         R"({"version":4294967295,"pages":[]})"},
        {"negative version", &manifest, R"({"version":-3,"pages":[]})",
         fail("invalid value: integer `-3`, expected u32")},
        {"version as float", &manifest, R"({"version":1e0,"pages":[]})",
         fail("invalid type: floating point `1.0`, expected u32")},
        {"manifest null", &manifest, "null", fail("invalid type: null, expected struct Manifest")},
        {"manifest string", &manifest, R"("m")", fail("invalid type: string \"m\", expected struct Manifest")},
        {"trash null is not defaulted", &manifest, R"({"version":1,"pages":[],"trash":null})",
         fail("invalid type: null, expected a sequence")},
        {"empty trash and unknown keys are dropped", &manifest,
         R"({"zeta":1,"trash":[],"pages":[],"version":1,"minAppVersion":null})", R"({"version":1,"pages":[]})"},
        {"pages as a map", &manifest, R"({"version":1,"pages":{}})", fail("invalid type: map, expected a sequence")},
        {"export file object", &export_file, R"({"rel_path":"a/b.md","content":"# B"})", "a/b.md|# B"},
        {"export file array", &export_file_seq, R"(["a.md",""])", "a.md|"},
        {"export file array of one", &export_file, R"(["a.md"])",
         fail("invalid length 1, expected struct ExportFile with 2 elements")},
        {"export file array of three", &export_file, R"(["a.md","x","y"])",
         fail("invalid length 3, expected fewer elements in array")},
        {"export file without content", &export_file, R"({"rel_path":"a.md"})", fail("missing field `content`")},
        {"export file boolean", &export_file, "false",
         fail("invalid type: boolean `false`, expected struct ExportFile")},
        {"export files list", &export_files, R"([{"rel_path":"a.md","content":"A"},["b.md","B"]])", "a.md|A;b.md|B;"},
        {"export files not a list", &export_files, R"({"rel_path":"a.md","content":"A"})",
         fail("invalid type: map, expected a sequence")},
        {"export files with a faulty element", &export_files, R"([["a.md","A"],{"rel_path":1,"content":""}])",
         fail("invalid type: integer `1`, expected a string")},
    };
    for (const ValueCase& c : cases) {
        // json::parse throws on malformed text, so every input here is valid JSON and each
        // expected error comes from the record reader.
        const Result<std::string> got = (*c.reader)(json::parse(c.input));
        EXPECT_EQ(show(got), show(c.expected)) << c.description;
    }
}

// Values built in code hold signed integers where parsed ones hold unsigned: both read alike.
TEST(RecordValueReaders, ReadValuesBuiltInCode) {
    // Calls the same manifest ValueReader as the table above. A signed -1 is reported as "invalid
    // value", which is out of range, not "invalid type", just as a negative parsed integer is.
    const struct {
        const char* description;
        json input;
        Result<std::string> expected;
    } cases[] = {
        {"signed version", json{{"version", 3}, {"pages", json::array()}}, R"({"version":3,"pages":[]})"},
        {"unsigned version", json{{"version", 3u}, {"pages", json::array()}}, R"({"version":3,"pages":[]})"},
        {"negative signed version", json{{"version", -1}, {"pages", json::array()}},
         fail("invalid value: integer `-1`, expected u32")},
        {"float version", json{{"version", 2.5}, {"pages", json::array()}},
         fail("invalid type: floating point `2.5`, expected u32")},
        {"signed index in the bin",
         json{{"version", 1},
              {"pages", json::array()},
              {"trash", json::array({json{{"node", json::array({"a", "A"})}, {"index", 0}, {"deletedAt", 7}}})}},
         R"({"version":1,"pages":[],"trash":[{"node":{"id":"a","title":"A","kind":"page","children":[]},"parentId":null,"index":0,"deletedAt":7}]})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(manifest(c.input)), show(c.expected)) << c.description;
}

// Like ValueCase, but the input is raw text for the text readers, whose errors end in " at line L
// column C". Lines and columns start at 1.
struct TextCase {
    const char* description;
    const char* input;
    Result<std::string> expected;
};

// Reads text and writes compact JSON, so dropped unknown keys, dropped empty trash and reordered
// members all show in the expected output.
Result<std::string> manifest_round_trip(std::string_view text) {
    auto read = manifest_from_json(text);
    if (!read)
        return fail(read.error());
    return manifest_to_json(*read);
}

// Here the first fault in text order is reported, unlike the key order of the value readers.
// Worked position: in {"version":"1",...} the string starts at column 12. A duplicate known key
// fails, but duplicate unknown keys are skipped. A surplus array element is reported as "trailing
// characters". The byte-order mark, text after the manifest and a trailing comma all fail.
TEST(RecordTextReaders, ReadManifestsOrFailWithPositions) {
    const TextCase cases[] = {
        {"new manifest", "{\n  \"version\": 1,\n  \"pages\": []\n}", R"({"version":1,"pages":[]})"},
        {"unknown keys and empty trash are lost, members come out in order",
         R"({"minAppVersion":"0.14.0","trash":[],"extra":[1,{"x":null}],"pages":[{"title":"T","id":"i"}],"version":3})",
         R"({"version":3,"pages":[{"id":"i","title":"T","kind":"page","children":[]}],"minAppVersion":"0.14.0"})"},
        {"duplicate version", "{\"version\":1,\n \"version\":2,\"pages\":[]}",
         fail("duplicate field `version` at line 2 column 2")},
        {"duplicate unknown keys are skipped", R"({"x":1,"x":2,"version":1,"pages":[]})",
         R"({"version":1,"pages":[]})"},
        {"duplicate key inside a page node", R"({"version":1,"pages":[{"id":"a","title":"A","id":"b"}]})",
         fail("duplicate field `id` at line 1 column 45")},
        {"first faulty member in text order", R"({"version":"1","pages":5})",
         fail("invalid type: string \"1\", expected u32 at line 1 column 12")},
        {"missing pages at the closing brace", "{\"version\":1\n}", fail("missing field `pages` at line 2 column 1")},
        {"version out of range", R"({"version":4294967296,"pages":[]})",
         fail("invalid value: integer `4294967296`, expected u32 at line 1 column 12")},
        {"negative index in the bin",
         R"({"version":1,"pages":[],"trash":[{"node":["a","A"],"index":-1,"deletedAt":0}]})",
         fail("invalid value: integer `-1`, expected u64 at line 1 column 60")},
        {"array form with a surplus element", R"([1,[],[],null,"x"])", fail("trailing characters at line 1 column 15")},
        {"array form with one element", R"([1])",
         fail("invalid length 1, expected struct Manifest with 4 elements at line 1 column 3")},
        {"array form of version and pages", R"( [1, []] )", R"({"version":1,"pages":[]})"},
        {"byte-order mark", "\xEF\xBB\xBF{\"version\":1,\"pages\":[]}", fail("expected value at line 1 column 1")},
        {"text after the manifest", "{\"version\":1,\"pages\":[]}\n x", fail("trailing characters at line 2 column 2")},
        {"columns count characters, not bytes", "{\"version\":1,\"pages\":[[\"ä\",\"ö\",\"ü\",7]]}",
         fail("invalid type: integer `7`, expected a string at line 1 column 36")},
        {"syntax error", R"({"version":1,"pages":[],})", fail("trailing comma at line 1 column 25")},
        {"end of text inside the object", R"({"version":1,"pages":[])",
         fail("EOF while parsing an object at line 1 column 24")},
        {"manifest as a string", R"("x")",
         fail("invalid type: string \"x\", expected struct Manifest at line 1 column 1")},
    };
    // In the 'ä' case, column 36 counts characters; counting UTF-8 bytes would give 39, since each
    // of the three umlauts is two bytes.
    for (const TextCase& c : cases)
        EXPECT_EQ(show(manifest_round_trip(c.input)), show(c.expected)) << c.description;
}

// nodes and entry adapt the text readers for lists and trash entries the way reading() adapts the
// value readers. Elements are read in order, so an earlier faulty element is reported before a
// surplus one: the integer at column 6, not the trailing "x". The value 18446744073709551616 is
// one past the largest u64, so it reads as floating point.
TEST(RecordTextReaders, ReadNodesEntriesAndListsOfThem) {
    const auto nodes = [](std::string_view text) {
        return convert(page_nodes_from_json(text), [](const std::vector<PageNode>& list) {
            std::string out;
            for (const PageNode& n : list)
                out += compact(n);
            return out;
        });
    };
    const auto entry = [](std::string_view text) {
        return convert(trash_entry_from_json(text), [](const TrashEntry& e) {
            std::string out;
            write_trash_entry(out, e);
            return out;
        });
    };
    const TextCase cases[] = {
        {"page node", R"({"id":"a","title":"A","tags":["t"]})",
         R"({"id":"a","title":"A","kind":"page","tags":["t"],"children":[]})"},
        {"page node with null tags", R"({"id":"a","title":"A","tags":null})",
         fail("invalid type: null, expected a sequence at line 1 column 30")},
        {"page node array with a surplus element", R"(["a","A","page",null,null,[],[],"x"])",
         fail("trailing characters at line 1 column 33")},
        {"surplus element after a faulty one reports the fault", R"(["a",1,"page",null,null,[],[],"x"])",
         fail("invalid type: integer `1`, expected a string at line 1 column 6")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(show(convert(page_node_from_json(c.input), compact)), show(c.expected)) << c.description;

    const TextCase entry_cases[] = {
        {"trash entry with the largest u64",
         R"({"node":["a","A"],"parentId":"p","index":4,"deletedAt":18446744073709551615})",
         R"({"node":{"id":"a","title":"A","kind":"page","children":[]},"parentId":"p","index":4,"deletedAt":18446744073709551615})"},
        {"an integer beyond 64 bits reads as floating point",
         R"({"node":["a","A"],"index":4,"deletedAt":18446744073709551616})",
         fail("invalid type: floating point `18446744073709551616.0`, expected u64 at line 1 column 41")},
        {"trash entry array of three", R"([["a","A"],null,1])",
         fail("invalid length 3, expected struct TrashEntry with 4 elements at line 1 column 18")},
    };
    for (const TextCase& c : entry_cases)
        EXPECT_EQ(show(entry(c.input)), show(c.expected)) << c.description;

    // In the second case the missing title is reported at column 21, the closing brace of the
    // second element, and the third element is never reached.
    const TextCase list_cases[] = {
        {"list of nodes in both forms", R"([["a","A"],{"id":"b","title":"B"}])",
         R"({"id":"a","title":"A","kind":"page","children":[]}{"id":"b","title":"B","kind":"page","children":[]})"},
        {"list stops at the first faulty node", R"([["a","A"],{"id":"b"},{"id":1}])",
         fail("missing field `title` at line 1 column 21")},
        {"list from an object", R"({"id":"a"})", fail("invalid type: map, expected a sequence at line 1 column 1")},
        {"empty list", "[]", ""},
    };
    for (const TextCase& c : list_cases)
        EXPECT_EQ(show(nodes(c.input)), show(c.expected)) << c.description;

    // Dereferencing the result assumes that "[]" reads successfully. In the next check, column 29
    // is the closing brace of the entry that lacks deletedAt.
    EXPECT_EQ(trash_entries_from_json("[]")->size(), 0u);
    EXPECT_EQ(show(convert(trash_entries_from_json(R"([{"node":["a","A"],"index":1}])"),
                           [](const auto&) { return std::string(); })),
              show(fail("missing field `deletedAt` at line 1 column 29")));
}

// Keys match exactly and with case: "ID" and another record's key such as "parentId" give nullopt.
// "page" is the kind that the writers fill in when none is set.
TEST(PageNodeFields, MatchKeysExactly) {
    EXPECT_EQ(page_node_field_from_key("id"), PageNodeField::Id);
    EXPECT_EQ(page_node_field_from_key("title"), PageNodeField::Title);
    EXPECT_EQ(page_node_field_from_key("kind"), PageNodeField::Kind);
    EXPECT_EQ(page_node_field_from_key("icon"), PageNodeField::Icon);
    EXPECT_EQ(page_node_field_from_key("cover"), PageNodeField::Cover);
    EXPECT_EQ(page_node_field_from_key("tags"), PageNodeField::Tags);
    EXPECT_EQ(page_node_field_from_key("children"), PageNodeField::Children);
    EXPECT_EQ(page_node_field_from_key("ID"), std::nullopt);
    EXPECT_EQ(page_node_field_from_key("parentId"), std::nullopt);
    EXPECT_EQ(default_page_kind(), "page");
}

TEST(RecordWriters, EscapeTextsAsJsonStrings) {
    const struct {
        const char* description;
        std::string input;
        std::string expected;
    } cases[] = {
        {"quotation mark and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"named control characters", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"other control characters as \\u00xx", std::string("\x00\x01\x1f\x0b", 4), R"("\u0000\u0001\u001f\u000b")"},
        {"solidus, DEL and non-ASCII unchanged", "/\x7f\xC3\xA4\xF0\x9F\x8C\xBF", "\"/\x7f\xC3\xA4\xF0\x9F\x8C\xBF\""},
        {"empty text", "", R"("")"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        write_json_string(out, c.input);
        EXPECT_EQ(out, "x" + c.expected) << c.description;
    }
}

TEST(RecordWriters, WriteCompactAndIndentedForms) {
    // A default Manifest writes version 1 with empty pages and no trash or minAppVersion, in the
    // indented form with two spaces per level.
    EXPECT_EQ(manifest_to_pretty_json(Manifest{}), "{\n  \"version\": 1,\n  \"pages\": []\n}");

    PageNode child = node("c", "Child");
    PageNode parent = node("p", "Parent \"quoted\"");
    parent.kind = "folder";
    parent.icon = "📁";
    parent.tags = {"one", "two"};
    parent.children = {child};
    TrashEntry removed;
    removed.node = node("t", "Gone");
    removed.index = 3;
    removed.deleted_at = 1700000000000;
    Manifest full;
    full.version = 2;
    full.pages = {parent};
    full.trash = {removed};
    full.min_app_version = "0.14.0";

    // Node members come out in the order id, title, kind, icon, cover, tags, children, with unset
    // optional fields left out. A trash entry with no parent writes "parentId":null instead of
    // omitting the key.
    EXPECT_EQ(
        manifest_to_json(full),
        R"({"version":2,"pages":[{"id":"p","title":"Parent \"quoted\"","kind":"folder","icon":"📁","tags":["one","two"],"children":[{"id":"c","title":"Child","kind":"page","children":[]}]}],"trash":[{"node":{"id":"t","title":"Gone","kind":"page","children":[]},"parentId":null,"index":3,"deletedAt":1700000000000}],"minAppVersion":"0.14.0"})");
    EXPECT_EQ(manifest_to_pretty_json(full), R"({
  "version": 2,
  "pages": [
    {
      "id": "p",
      "title": "Parent \"quoted\"",
      "kind": "folder",
      "icon": "📁",
      "tags": [
        "one",
        "two"
      ],
      "children": [
        {
          "id": "c",
          "title": "Child",
          "kind": "page",
          "children": []
        }
      ]
    }
  ],
  "trash": [
    {
      "node": {
        "id": "t",
        "title": "Gone",
        "kind": "page",
        "children": []
      },
      "parentId": null,
      "index": 3,
      "deletedAt": 1700000000000
    }
  ],
  "minAppVersion": "0.14.0"
})");
    // Reading the indented text back must give a Manifest equal to full. The streamed message
    // shows what was read only when that comparison fails.
    EXPECT_EQ(manifest_from_json(manifest_to_pretty_json(full)), Result<Manifest>(full))
        << show(manifest_from_json(manifest_to_pretty_json(full)));

    std::string out;
    // The third argument is the starting indent level. At level 2 the members are indented six
    // spaces and the closing brace four. The opening brace gets no indent, since the caller has
    // already placed it.
    write_page_node_pretty(out, child, 2);
    EXPECT_EQ(out, "{\n      \"id\": \"c\",\n      \"title\": \"Child\",\n      \"kind\": \"page\",\n      "
                   "\"children\": []\n    }");
    out.clear();
    // Setting parent_id switches the entry's output from null to "p". At level 0 the entry's
    // members sit at two spaces, and the nested node's at four.
    removed.parent_id = "p";
    write_trash_entry_pretty(out, removed, 0);
    EXPECT_EQ(out, "{\n  \"node\": {\n    \"id\": \"t\",\n    \"title\": \"Gone\",\n    \"kind\": \"page\",\n    "
                   "\"children\": []\n  },\n"
                   "  \"parentId\": \"p\",\n  \"index\": 3,\n  \"deletedAt\": 1700000000000\n}");

    out.clear();
    // The hit writes keys id, title and snippet. The tab becomes \t, and the empty snippet stays
    // "".
    write_search_hit(out, SearchHit{"i", "T\t", ""});
    EXPECT_EQ(out, R"({"id":"i","title":"T\t","snippet":""})");

    // A tree entry writes name, is_dir, kind, content and children, in that order; the file entry
    // also writes an empty children array.
    MdTreeEntry folder{"docs", true, "md", "", {MdTreeEntry{"a.pdf", false, "pdf", "JVBERg==", {}}}};
    out.clear();
    write_md_tree_entry(out, folder);
    EXPECT_EQ(
        out,
        R"({"name":"docs","is_dir":true,"kind":"md","content":"","children":[{"name":"a.pdf","is_dir":false,"kind":"pdf","content":"JVBERg==","children":[]}]})");
}

// A manifest whose page tree is `levels` deep: each level's node holds the next one as its only child.
Manifest deep_manifest(int levels) {
    // The tree is built from the innermost node outward, each node moved into its parent, so ids
    // run from n1 at the top to n<levels> at the bottom.
    PageNode innermost = node("n" + std::to_string(levels), "level");
    for (int level = levels - 1; level >= 1; --level) {
        PageNode outer = node("n" + std::to_string(level), "level");
        outer.children.push_back(std::move(innermost));
        innermost = std::move(outer);
    }
    Manifest result;
    result.pages.push_back(std::move(innermost));
    return result;
}

TEST(RecordTextReaders, ReadTreesUpToTheNestingLimit) {
    // A node at tree level k sits at nesting depth 2k+1 and its children array at 2k+2.
    const Manifest deepest = deep_manifest(62);
    // With 62 levels, the deepest node sits at depth 125 and its children array at 126. Both the
    // indented and the compact text must still read back.
    EXPECT_EQ(manifest_from_json(manifest_to_pretty_json(deepest)), Result<Manifest>(deepest));
    EXPECT_EQ(show(manifest_from_json(manifest_to_json(deepest))),
              show(Result<std::string>(manifest_to_json(deepest))));

    // With 63 levels, the deepest node sits at depth 127 and its children array at 128. The error
    // is reported at that array, so depth 127 is still accepted and 128 is refused.
    const std::string too_deep = manifest_to_json(deep_manifest(63));
    // In compact text, the deepest node's children array is the last "[]", and the text is a
    // single line. Its column is therefore the byte offset plus one; the text is all ASCII, so
    // bytes and characters agree.
    const std::size_t last_children = too_deep.rfind("[]");
    EXPECT_EQ(show(manifest_from_json(too_deep)),
              show(fail("recursion limit exceeded at line 1 column " + std::to_string(last_children + 1))));
}

} // namespace
} // namespace quorvel
