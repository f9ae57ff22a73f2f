/*
 * Pins the rules of the workspace path helpers with table-driven cases. check_page_id takes only
 * ASCII letters, digits and dashes, of any length, and refuses everything else with one fixed
 * message. page_path places an id under the pages folder with a .json suffix. join_checked tidies
 * repeated slashes and inner or trailing dot components, but refuses absolute paths, a leading dot
 * component and any dot-dot component; when both apply, the absolute-path refusal wins.
 */
#include "lib/workspace_paths.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using quorvel::check_page_id;
using quorvel::join_checked;
using quorvel::page_path;

TEST(CheckPageId, AcceptsAsciiLettersDigitsAndDashes) {
    // A lone dash and a digit-only id both count as valid, so the rule is on characters alone, not
    // on the shape of the id.
    const std::vector<std::string> accepted = {
        "a",
        "Z",
        "0",
        "-",
        "ABC-123",
        "0f8fad5b-d9cb-469f-a165-70867728950e",
        std::string(5000, 'x'), // There is no length limit.
    };
    for (const auto& id : accepted)
        EXPECT_TRUE(check_page_id(id).has_value()) << "id: " << id;
}

TEST(CheckPageId, RefusesEverythingElse) {
    // The NUL case is built with an explicit length of 5, because a string literal would stop at
    // the NUL and test only "ab".
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"", "the empty id"},
        {"a_b", "an underscore"},
        {"1.json", "a dot"},
        {".", "a lone dot"},
        {"..", "two dots"},
        {"a/b", "a slash"},
        {"a\\b", "a backslash"},
        {"a b", "a space"},
        {"é", "a non-ASCII letter"},
        {"abc\n", "a trailing line break"},
        {std::string("ab\0cd", 5), "a NUL byte"},
    };
    for (const auto& [id, description] : refused) {
        const auto result = check_page_id(id);
        ASSERT_FALSE(result.has_value()) << description;
        // Every refusal carries the same text, so a caller cannot tell which character broke the
        // rule.
        EXPECT_EQ(result.error(), "invalid page id") << description;
    }
}

TEST(PagePath, IsThePagesFolderWithTheIdAndJson) {
    // A trailing slash on the base does not double up: "/a/b/" and "x" give "/a/b/pages/x.json".
    EXPECT_EQ(page_path("/ws", "ABC-123"), std::filesystem::path("/ws/pages/ABC-123.json"));
    EXPECT_EQ(page_path("/a/b/", "x"), std::filesystem::path("/a/b/pages/x.json"));
}

TEST(JoinChecked, AcceptsPlainRelativePaths) {
    struct Case {
        std::string relative;
        std::string expected;
    };
    // A "." component inside the path or at its end is dropped, as are empty components; only a
    // leading "." is refused, as the next test shows. The empty path joins to the base itself.
    const std::vector<Case> cases = {
        {"assets/x.png", "/ws/assets/x.png"},
        {"assets//x.png", "/ws/assets/x.png"},
        {"assets/./x.png", "/ws/assets/x.png"},
        {"assets/x.png/", "/ws/assets/x.png"},
        {"assets/x.png/.", "/ws/assets/x.png"},
        {"a///b//c", "/ws/a/b/c"},
        {".hidden", "/ws/.hidden"},
        {"a/.hidden/..x", "/ws/a/.hidden/..x"},
        {"...", "/ws/..."},
        {"a\\..\\b", "/ws/a\\..\\b"}, // A backslash is an ordinary character of a name here.
        {"C:/x", "/ws/C:/x"},         // So is a drive letter's colon.
        {"", "/ws"},
    };
    for (const auto& [relative, expected] : cases) {
        const auto joined = join_checked("/ws", relative);
        ASSERT_TRUE(joined.has_value()) << relative << ": " << joined.error();
        // Compared as strings, because path equality compares component by component and would
        // treat "a//b" and "a/b" as equal.
        EXPECT_EQ(joined->string(), expected) << relative;
    }
}

TEST(JoinChecked, RefusesPathsLeavingTheBase) {
    struct Case {
        std::string relative;
        std::string error;
    };
    // A ".." is refused even where the result would stay inside the base, as in "a/b/../c", so no
    // component is ever resolved against another.
    const std::vector<Case> cases = {
        {"/etc/passwd", "absolute paths are not allowed"},
        {"/", "absolute paths are not allowed"},
        {"//server/share/x", "absolute paths are not allowed"},
        {"/a/../b", "absolute paths are not allowed"}, // Absolute wins over "..".
        {"../x.png", "invalid path component"},
        {"..", "invalid path component"},
        {"assets/../../x", "invalid path component"},
        {"assets/..", "invalid path component"},
        {"a/b/../c", "invalid path component"},
        {"./x.png", "invalid path component"},
        {".", "invalid path component"},
        {"./", "invalid path component"},
        {".//x", "invalid path component"},
    };
    for (const auto& [relative, error] : cases) {
        const auto joined = join_checked("/ws", relative);
        // The streamed message is evaluated only when the assertion fails, so joined->string()
        // runs only on an unexpected success.
        ASSERT_FALSE(joined.has_value()) << relative << " was accepted as " << joined->string();
        EXPECT_EQ(joined.error(), error) << relative;
    }
}

} // namespace
