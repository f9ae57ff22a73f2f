// The table machinery on a table of the test's own: decoding arguments, reply forms, task commands.
#include "lib/command_payload.hpp"
#include "lib/command_table.hpp"

#include "invocation_tools.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <new>
#include <thread>

namespace quorvel {
namespace {

using nlohmann::json;
using testing_invocation::call;
using testing_invocation::Outcome;
using testing_invocation::show;

// A table of the test's own: bodies that show what they received, so the decoding and the reply forms are
// checked apart from the workspace code.
std::atomic<int> body_runs{0};

// Joins its arguments as first, "|", each list item followed by a comma, "|", last; "f",
// ["a","b"], "z" gives "f|a,b,|z", which proves the order in which keys were decoded.
Result<std::string> echo_texts(const std::string& first, const std::vector<std::string>& list,
                               const std::string& last) {
    // Every body bumps this atomic counter, because task bodies run on worker threads; a count of
    // zero in a case proves that decoding failed before the body was reached.
    ++body_runs;
    std::string out = first + "|";
    for (const std::string& item : list)
        out += item + ",";
    return out + "|" + last;
}

Result<void> accept_manifest(const Manifest& manifest) {
    ++body_runs;
    // An empty page list fails with this exact text, which the dispatcher must pass through
    // without adding the key or command prefix.
    if (manifest.pages.empty())
        return fail("no pages — nothing to do");
    return {};
}

// Copies each file's path and content into a hit with a fixed quoted snippet, so the reply shows
// how strings with quotes and newlines get escaped.
Result<std::vector<SearchHit>> count_files(const std::vector<ExportFile>& files) {
    ++body_runs;
    std::vector<SearchHit> hits;
    for (const ExportFile& file : files)
        hits.push_back({file.rel_path, file.content, "\"s\""});
    return hits;
}

Result<Bytes> some_bytes(const std::string& text) {
    ++body_runs;
    // A Bytes result must be sent as a bytes reply holding these characters unchanged, not as
    // JSON.
    return Bytes(text.begin(), text.end());
}

Result<std::optional<std::string>> maybe_text(const std::string& text) {
    ++body_runs;
    // An empty text yields an empty optional, which the reply form must write as JSON null.
    if (text.empty())
        return std::nullopt;
    return text;
}

Result<Manifest> new_manifest() {
    ++body_runs;
    // Takes no keys, so any payload, even bytes, must reach this body; a default Manifest is
    // written as {"version":1,"pages":[]}.
    return Manifest{};
}

// Task bodies wait until the test opens the gate, so a test can see that the dispatcher returned first.
std::shared_future<void> task_gate;

Result<std::string> gated_echo(const std::string& tag) {
    ++body_runs;
    // Waits at most five seconds, so a test that never opens the gate gets a failure reply instead
    // of hanging.
    if (task_gate.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        return fail("the gate stayed closed");
    return tag;
}

// A record of another module, with its reply form declared after the table machinery.
struct Account {
    std::string name;
};

void write_reply_json(std::string& out, const Account& account) {
    // Writes one object with a single name member; write_json_string escapes the name, so "Bo
    // \"B\"" comes out with escaped quotes.
    out += "{\"name\":";
    write_json_string(out, account.name);
    out += '}';
}

Result<std::optional<Account>> who_is(const std::string& name) {
    ++body_runs;
    // An empty name gives no record, which must be answered with null.
    if (name.empty())
        return std::nullopt;
    return Account{name};
}

Result<std::vector<Account>> everyone() {
    ++body_runs;
    // A vector of a foreign record must be written as a JSON array, each element through the
    // Account writer above.
    return std::vector<Account>{{"Ann"}, {"Bo \"B\""}};
}

// Recorded during static initialisation on the thread that runs the tests, so sync bodies called
// from a test match it and task bodies do not.
std::thread::id main_thread = std::this_thread::get_id();

Result<std::string> where_did_it_run(const std::string& tag) {
    ++body_runs;
    // The reply text says which thread ran the body, letting a single body check both run modes.
    return tag + (std::this_thread::get_id() == main_thread ? " on the calling thread" : " on a worker");
}

// A body whose allocation fails, as one holding a file larger than memory would.
Result<std::string> allocate_too_much(const std::string&) {
    ++body_runs;
    // A std::bad_alloc escaping a body must be turned into a failure reply in both run modes, not
    // allowed to end the process.
    throw std::bad_alloc();
}

// Each row names the command, its run mode and the keys in the order of the body's parameters;
// where_did_it_run and allocate_too_much are each registered twice, once per run mode.
constexpr CommandRow test_commands[] = {
    command<&echo_texts>("echo_texts", Runs::Sync, text_key("first"), text_list_key("list"), text_key("last")),
    command<&accept_manifest>("accept_manifest", Runs::Sync, manifest_key("manifest")),
    command<&count_files>("count_files", Runs::Sync, export_files_key("files")),
    command<&some_bytes>("some_bytes", Runs::Sync, text_key("text")),
    command<&maybe_text>("maybe_text", Runs::Sync, text_key("text")),
    command<&new_manifest>("new_manifest", Runs::Sync),
    command<&who_is>("who_is", Runs::Sync, text_key("name")),
    command<&everyone>("everyone", Runs::Sync),
    command<&where_did_it_run>("where_sync", Runs::Sync, text_key("tag")),
    command<&where_did_it_run>("where_task", Runs::Task, text_key("tag")),
    command<&gated_echo>("gated_task", Runs::Task, text_key("tag")),
    command<&allocate_too_much>("allocate_sync", Runs::Sync, text_key("tag")),
    command<&allocate_too_much>("allocate_task", Runs::Task, text_key("tag")),
};

// Returns whether the table held the name; the reply itself goes through the invocation's
// resolver.
bool test_handler(Invocation invocation) { return dispatch(test_commands, std::move(invocation)); }

// Dereferences the parse result without checking it, so only well-formed JSON may be passed.
Payload payload_of(std::string_view text) { return *parse_payload(text); }

struct DecodeCase {
    const char* description;
    const char* name;
    // A payload can be parsed JSON or raw Bytes, and the cases below use both.
    Payload payload;
    // The reply as show() prints it: outcome, form, then the JSON text or the raw bytes.
    std::string expected;
    // The number of times the body should have run: 0 when decoding fails, 1 otherwise.
    int body_runs;
};

TEST(CommandTable, DecodesArgumentsInOrderAndEncodesReplies) {
    // Keys are read by name whatever their order, and a payload that is not an object or is null
    // counts as missing the first key. A bytes payload gets its own message, and decoding stops at
    // the first bad key: with list "a" and last 5, only list is reported and the body never runs.
    const DecodeCase cases[] = {
        {"all keys decoded in order", "echo_texts", payload_of(R"({"last":"z","list":["a","b"],"first":"f"})"),
         R"(success json "f|a,b,|z")", 1},
        {"texts taken exactly as sent", "echo_texts", payload_of(R"({"first":" /a/../b ","list":[],"last":""})"),
         R"(success json " /a/../b ||")", 1},
        {"extra members are ignored", "echo_texts", payload_of(R"({"first":"f","list":[],"last":"l","more":{"x":1}})"),
         R"(success json "f||l")", 1},
        {"missing key", "echo_texts", payload_of(R"({"list":[],"last":"l"})"),
         "failure json \"invalid args `first` for command `echo_texts`: command echo_texts missing required key "
         "first\"",
         0},
        {"keys are case-sensitive", "echo_texts", payload_of(R"({"First":"f","list":[],"last":"l"})"),
         "failure json \"invalid args `first` for command `echo_texts`: command echo_texts missing required key "
         "first\"",
         0},
        {"payload that is not an object", "echo_texts", payload_of(R"(["f",[],"l"])"),
         "failure json \"invalid args `first` for command `echo_texts`: command echo_texts missing required key "
         "first\"",
         0},
        {"null payload", "echo_texts", payload_of("null"),
         "failure json \"invalid args `first` for command `echo_texts`: command echo_texts missing required key "
         "first\"",
         0},
        {"bytes payload", "echo_texts", Bytes{'{', '}'},
         "failure json \"invalid args `first` for command `echo_texts`: command echo_texts expected a value for key "
         "first but the IPC call used a bytes payload\"",
         0},
        {"the first failing key ends the call", "echo_texts", payload_of(R"({"first":"f","list":"a","last":5})"),
         "failure json \"invalid args `list` for command `echo_texts`: invalid type: string \\\"a\\\", expected a "
         "sequence\"",
         0},
        {"later keys are not looked at", "echo_texts", payload_of(R"({"first":"f","list":["a",null]})"),
         "failure json \"invalid args `list` for command `echo_texts`: invalid type: null, expected a string\"", 0},
        {"integer for a text", "echo_texts", payload_of(R"({"first":5,"list":[],"last":"l"})"),
         "failure json \"invalid args `first` for command `echo_texts`: invalid type: integer `5`, expected a string\"",
         0},
        {"negative integer for a text", "echo_texts", payload_of(R"({"first":-5,"list":[],"last":"l"})"),
         "failure json \"invalid args `first` for command `echo_texts`: invalid type: integer `-5`, expected a "
         "string\"",
         0},
        {"float for a text", "echo_texts", payload_of(R"({"first":0.25,"list":[],"last":"l"})"),
         "failure json \"invalid args `first` for command `echo_texts`: invalid type: floating point `0.25`, expected "
         "a string\"",
         0},
        {"boolean for a text", "echo_texts", payload_of(R"({"first":false,"list":[],"last":"l"})"),
         "failure json \"invalid args `first` for command `echo_texts`: invalid type: boolean `false`, expected a "
         "string\"",
         0},
        {"map for a text", "echo_texts", payload_of(R"({"first":{},"list":[],"last":"l"})"),
         "failure json \"invalid args `first` for command `echo_texts`: invalid type: map, expected a string\"", 0},
        {"sequence for a text", "echo_texts", payload_of(R"({"first":[],"list":[],"last":"l"})"),
         "failure json \"invalid args `first` for command `echo_texts`: invalid type: sequence, expected a string\"",
         0},
        {"null for a list", "echo_texts", payload_of(R"({"first":"f","list":null,"last":"l"})"),
         "failure json \"invalid args `list` for command `echo_texts`: invalid type: null, expected a sequence\"", 0},
        {"manifest in object form", "accept_manifest", payload_of(R"({"manifest":{"version":1,"pages":[["a","A"]]}})"),
         "success json null", 1},
        {"manifest in array form", "accept_manifest", payload_of(R"({"manifest":[1,[["a","A"]]]})"),
         "success json null", 1},
        {"the body's error text is passed on unchanged", "accept_manifest", payload_of(R"({"manifest":[1,[]]})"),
         "failure json \"no pages — nothing to do\"", 1},
        {"null manifest", "accept_manifest", payload_of(R"({"manifest":null})"),
         "failure json \"invalid args `manifest` for command `accept_manifest`: invalid type: null, expected struct "
         "Manifest\"",
         0},
        {"manifest without version", "accept_manifest", payload_of(R"({"manifest":{"pages":[]}})"),
         "failure json \"invalid args `manifest` for command `accept_manifest`: missing field `version`\"", 0},
        {"manifest with a negative index in the bin", "accept_manifest",
         payload_of(R"({"manifest":{"version":1,"pages":[],"trash":[{"node":["a","A"],"index":-1,"deletedAt":0}]}})"),
         "failure json \"invalid args `manifest` for command `accept_manifest`: invalid value: integer `-1`, expected "
         "u64\"",
         0},
        {"export files in both forms, hits written compactly", "count_files",
         payload_of(R"({"files":[{"rel_path":"a.md","content":"A"},["b/c.md","C\n"]]})"),
         R"(success json [{"id":"a.md","title":"A","snippet":"\"s\""},{"id":"b/c.md","title":"C\n","snippet":"\"s\""}])",
         1},
        {"export files not a list", "count_files", payload_of(R"({"files":{"rel_path":"a.md","content":"A"}})"),
         "failure json \"invalid args `files` for command `count_files`: invalid type: map, expected a sequence\"", 0},
        {"export file of the wrong shape", "count_files", payload_of(R"({"files":["a.md"]})"),
         "failure json \"invalid args `files` for command `count_files`: invalid type: string \\\"a.md\\\", expected "
         "struct ExportFile\"",
         0},
        {"raw bytes as they are", "some_bytes", payload_of(R"({"text":"\"raw\"\n"})"), "success bytes \"raw\"\n", 1},
        {"zero bytes", "some_bytes", payload_of(R"({"text":""})"), "success bytes ", 1},
        {"an absent optional is null", "maybe_text", payload_of(R"({"text":""})"), "success json null", 1},
        {"a present optional is its value", "maybe_text", payload_of(R"({"text":"x"})"), R"(success json "x")", 1},
        {"a command without keys ignores the payload", "new_manifest", payload_of(R"({"path":"/x"})"),
         R"(success json {"version":1,"pages":[]})", 1},
        {"a command without keys ignores a bytes payload", "new_manifest", Bytes{1, 2, 3},
         R"(success json {"version":1,"pages":[]})", 1},
        {"a record of another module", "who_is", payload_of(R"({"name":"Ann"})"), R"(success json {"name":"Ann"})", 1},
        {"an absent record is null", "who_is", payload_of(R"({"name":""})"), "success json null", 1},
        {"a list of records of another module", "everyone", payload_of("{}"),
         R"(success json [{"name":"Ann"},{"name":"Bo \"B\""}])", 1},
        {"sync commands run on the calling thread", "where_sync", payload_of(R"({"tag":"t"})"),
         R"(success json "t on the calling thread")", 1},
    };
    // Sync commands answer before call returns, so the reply and the run count can be read
    // straight away.
    for (const DecodeCase& c : cases) {
        // Reset per case so each expected run count covers only that case.
        body_runs = 0;
        const Outcome outcome = call(test_handler, c.name, c.payload);
        EXPECT_TRUE(outcome.handled) << c.description;
        EXPECT_EQ(outcome.answers, 1) << c.description;
        EXPECT_EQ(outcome.reply, c.expected) << c.description;
        EXPECT_EQ(body_runs, c.body_runs) << c.description;
    }
}

// Names match exactly: case, surrounding spaces and a character more or less all miss.
TEST(CommandTable, LeavesUnknownNamesUnanswered) {
    const char* names[] = {"Echo_texts", "echo_texts ", " echo_texts", "echo_text", "echo_textss", "", "ECHO_TEXTS"};
    for (const char* name : names) {
        body_runs = 0;
        const Outcome outcome = call(test_handler, name, payload_of(R"({"first":"f","list":[],"last":"l"})"));
        // An unknown name is refused without an answer, so the caller can try another table or
        // report the name as not found.
        EXPECT_FALSE(outcome.handled) << '"' << name << '"';
        EXPECT_EQ(outcome.answers, 0) << '"' << name << '"';
        EXPECT_EQ(body_runs, 0) << '"' << name << '"';
    }
    // The explicit length keeps the trailing NUL, so the name is eleven characters and must not
    // match "echo_texts".
    const Outcome embedded_zero = call(test_handler, std::string("echo_texts\0", 11), json::object());
    EXPECT_FALSE(embedded_zero.handled);
    EXPECT_EQ(command_not_found_text("Open_workspace"), "Command Open_workspace not found");
    // failure_reply escapes the quote inside the name, as the backslash in the expected text
    // shows.
    EXPECT_EQ(show(failure_reply(command_not_found_text("a\"b"))), R"(failure json "Command a\"b not found")");
}

// Waits for the answers of task commands, which arrive on worker threads.
class Answers {
public:
    // The resolver keeps a pointer to this object, so an Answers must outlive every task reply
    // sent through it.
    Resolver resolver() {
        return [this](Reply reply) {
            std::lock_guard lock(m_mutex);
            // Replies are stored in show() form under the lock, because task replies arrive on
            // worker threads.
            m_replies.push_back(show(reply));
            m_arrived.notify_all();
        };
    }
    // Returns once count replies have arrived, or after 30 seconds with whatever arrived; with a
    // count of 0 it returns at once with the current list.
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::seconds(30), [&] { return m_replies.size() >= count; });
        return m_replies;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::string> m_replies;
};

TEST(CommandTable, RunsTaskCommandsOnWorkersAndAnswersWhenTheyEnd) {
    Answers answers;
    // The dispatcher returns true as soon as it takes a task call; the reply comes later through
    // the resolver, from a worker.
    ASSERT_TRUE(test_handler(Invocation{"where_task", payload_of(R"({"tag":"t"})"), answers.resolver()}));
    EXPECT_EQ(answers.wait_for(1), std::vector<std::string>{R"(success json "t on a worker")"});

    // Two calls in quick succession both run and each answers on its own, after the dispatcher returned.
    std::promise<void> open;
    // A new gate is installed before the gated calls, so their bodies block until set_value below.
    task_gate = open.get_future().share();
    Answers both;
    ASSERT_TRUE(test_handler(Invocation{"gated_task", payload_of(R"({"tag":"one"})"), both.resolver()}));
    ASSERT_TRUE(test_handler(Invocation{"gated_task", payload_of(R"({"tag":"two"})"), both.resolver()}));
    // Both bodies are still held at the gate here, so an empty list shows that the dispatcher
    // returned before either body finished.
    EXPECT_EQ(both.wait_for(0), std::vector<std::string>{});
    open.set_value();
    std::vector<std::string> replies = both.wait_for(2);
    // The two workers may finish in either order, so the replies are sorted before comparing.
    std::sort(replies.begin(), replies.end());
    EXPECT_EQ(replies, (std::vector<std::string>{R"(success json "one")", R"(success json "two")"}));

    // Task commands decode their arguments on the worker too.
    Answers refused;
    // The tag is a number, so decoding fails; the failure still arrives through the resolver,
    // because task commands decode on the worker.
    ASSERT_TRUE(test_handler(Invocation{"gated_task", payload_of(R"({"tag":1})"), refused.resolver()}));
    EXPECT_EQ(refused.wait_for(1),
              std::vector<std::string>{"failure json \"invalid args `tag` for command `gated_task`: invalid type: "
                                       "integer `1`, expected a string\""});
}

// A failed allocation ends the command with an error, never the process.
TEST(CommandTable, AnswersAFailedAllocationWithAnError) {
    // The sync path must catch the bad_alloc itself, since call expects the reply before it
    // returns.
    const Outcome sync = call(test_handler, "allocate_sync", payload_of(R"({"tag":"t"})"));
    EXPECT_EQ(sync.reply, R"(failure json "Cannot allocate memory")");
    Answers task;
    ASSERT_TRUE(test_handler(Invocation{"allocate_task", payload_of(R"({"tag":"t"})"), task.resolver()}));
    EXPECT_EQ(task.wait_for(1), std::vector<std::string>{R"(failure json "Cannot allocate memory")"});
    // A normal command afterwards shows that the dispatcher still works after a failed allocation.
    EXPECT_EQ(call(test_handler, "where_sync", payload_of(R"({"tag":"t"})")).reply,
              R"(success json "t on the calling thread")");
}

} // namespace
} // namespace quorvel
