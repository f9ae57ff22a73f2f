/*
 * Tests create_folders and list_folder on real temporary folders. Each returns a result holding
 * either the value or the operating system's error text, and the tests compare that text exactly.
 */
#include "base/folders.hpp"

#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using quorvel::create_folders;
using quorvel::list_folder;

TEST(CreateFolders, CreatesEveryMissingFolderAndAcceptsOnesThatExist) {
    TempFolder temp;
    const auto nested = temp.path() / "a" / "b" / "c";
    // Creating a/b/c in one call, then calling again, shows that missing parents are made and that
    // an existing folder counts as success.
    ASSERT_TRUE(create_folders(nested));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(create_folders(nested));
}

TEST(CreateFolders, FailsWithTheSystemsTextWhenAFileIsInTheWay) {
    TempFolder temp;
    write_whole_file(temp.path() / "file", "x");
    // A regular file in the middle of the path makes creation fail with the system's "Not a
    // directory".
    const auto created = create_folders(temp.path() / "file" / "below");
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(), "Not a directory");
}

TEST(ListFolder, GivesEveryNameButTheDotEntriesAsTheyAre) {
    TempFolder temp;
    write_whole_file(temp.path() / "page.md", "");
    write_whole_file(temp.path() / ".hidden", "");
    // A name that is not valid UTF-8 must come back byte for byte, and hidden names are listed
    // too.
    write_whole_file(temp.path() / "not \xFF utf-8", "");
    std::filesystem::create_directory(temp.path() / "folder");
    auto names = list_folder(temp.path());
    ASSERT_TRUE(names) << names.error();
    // The listing order is not relied on, so the names are sorted before the comparison.
    std::ranges::sort(*names);
    const std::vector<std::string> expected = {".hidden", "folder", "not \xFF utf-8", "page.md"};
    EXPECT_EQ(*names, expected);
}

TEST(ListFolder, IsEmptyForAnEmptyFolder) {
    TempFolder temp;
    const auto names = list_folder(temp.path());
    ASSERT_TRUE(names) << names.error();
    EXPECT_TRUE(names->empty());
}

TEST(ListFolder, FailsWithTheSystemsText) {
    TempFolder temp;
    write_whole_file(temp.path() / "file", "x");
    // A missing path and a regular file each fail with their own system text.
    const std::vector<std::pair<std::string, std::filesystem::path>> cases = {
        {"No such file or directory", temp.path() / "missing"},
        {"Not a directory", temp.path() / "file"},
    };
    for (const auto& [text, folder] : cases) {
        const auto names = list_folder(folder);
        ASSERT_FALSE(names) << folder;
        EXPECT_EQ(names.error(), text) << folder;
    }
}

} // namespace
