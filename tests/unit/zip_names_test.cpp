/*
 * Table tests for enclosed_entry_path, which turns an archive entry name into a relative path
 * inside the extraction folder or refuses it, and for names_folder_entry, which tells folder
 * entries by their trailing separator.
 */
#include "lib/zip_names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Backslashes count as separators, '.' and '..' are resolved lexically and empty steps are
// dropped; a result of '' is the folder itself. Names climbing above the folder, rooted or UNC
// names, a letter followed by a colon, and embedded NULs are refused, while '1:b.txt', '...' and
// '..md' stay ordinary names.
TEST(EnclosedEntryPath, KeepsNamesInsideTheFolderAndRefusesTheRest) {
    struct Case {
        std::string name;
        std::optional<std::string> path; // nothing: refused
    };
    const std::vector<Case> cases = {
        {"a/b.txt", "a/b.txt"},
        {"a/../b.txt", "b.txt"},
        {"a/./b.txt", "a/b.txt"},
        {"a//b.txt", "a/b.txt"},
        {"a\\b.txt", "a/b.txt"},
        {"docs/", "docs"},
        {"...", "..."},
        {"..md", "..md"},
        {"1:b.txt", "1:b.txt"},
        {"", ""},
        {".", ""},
        {"a/..", ""},
        {"../evil.txt", std::nullopt},
        {"..\\evil.txt", std::nullopt},
        {"a/../../x", std::nullopt},
        {"a/b/../../../x", std::nullopt},
        {"..", std::nullopt},
        {"/abs.txt", std::nullopt},
        {"\\abs.txt", std::nullopt},
        {"\\\\server\\share\\x.txt", std::nullopt},
        {"C:/x.txt", std::nullopt},
        {"c:x.txt", std::nullopt},
        {std::string("a\0b.txt", 7), std::nullopt},
    };
    for (const auto& [name, path] : cases) {
        const auto enclosed = quorvel::enclosed_entry_path(name);
        if (!path) {
            EXPECT_EQ(enclosed, std::nullopt) << "'" << name << "'";
            continue;
        }
        ASSERT_TRUE(enclosed) << "'" << name << "'";
        EXPECT_EQ(enclosed->string(), *path) << "'" << name << "'";
    }
}

TEST(NamesFolderEntry, IsTrueForATrailingSeparatorOfEitherKind) {
    EXPECT_TRUE(quorvel::names_folder_entry("docs/"));
    EXPECT_TRUE(quorvel::names_folder_entry("docs\\"));
    EXPECT_FALSE(quorvel::names_folder_entry("docs"));
    EXPECT_FALSE(quorvel::names_folder_entry(""));
}

} // namespace
