/*
 * Checks two path helpers with tables of cases. path_components splits on any character in the
 * given separator set, drops empty pieces and keeps '.' and '..'. last_path_component returns the
 * last component that is neither empty nor '.', and keeps '..'.
 */
#include "base/path_names.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using quorvel::last_path_component;
using quorvel::path_components;

TEST(PathComponents, LeaveOutEmptyComponents) {
    struct Case {
        std::string_view description;
        std::string_view path;
        std::string_view separators;
        std::vector<std::string_view> components;
    };
    const Case cases[] = {
        {"empty", "", "/", {}},
        {"a lone separator", "/", "/", {}},
        {"plain", "a/b/c", "/", {"a", "b", "c"}},
        {"leading, doubled and trailing separators", "//a//b/", "/", {"a", "b"}},
        {"dot components are kept", "./a/../b", "/", {".", "a", "..", "b"}},
        {"a backslash is a character unless named", "a\\b/c", "/", {"a\\b", "c"}},
        {"either separator", "a\\b/c", "/\\", {"a", "b", "c"}},
    };
    // The separators argument is a set of characters, so "/\\" splits on either one.
    for (const auto& c : cases)
        EXPECT_EQ(path_components(c.path, c.separators), c.components) << c.description;
}

// A path made only of separators or dots yields an empty string, not an error.
TEST(LastPathComponent, SkipsEmptyAndDotComponents) {
    struct Case {
        std::string_view path;
        std::string_view last;
    };
    const Case cases[] = {
        {"", ""},       {"/", ""},       {".", ""},        {"a", "a"},      {"/x/a.zip", "a.zip"},
        {"/x/a/", "a"}, {"/x/a/.", "a"}, {"/x/a/./", "a"}, {"/x/..", ".."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(last_path_component(c.path), c.last) << c.path;
}

} // namespace
