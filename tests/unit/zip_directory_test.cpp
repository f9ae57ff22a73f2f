/*
 * Checks central_directory_names against archives written by ZipWriter, or by Python's zipfile,
 * and read back through names_of. Names must come back as their exact stored bytes in writing
 * order, the directory must be found through ZIP64 end records and past a comment, and damaged or
 * foreign input must give no list.
 */
#include "lib/zip_directory.hpp"
#include "lib/zip_writer.hpp"

#include "archive_tools.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives nullopt when the file cannot be opened, else whatever central_directory_names returns; the
// descriptor is closed after reading whether or not names were found.
std::optional<std::vector<std::string>> names_of(const fs::path& archive) {
    const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    auto names = quorvel::central_directory_names(fd);
    ::close(fd);
    return names;
}

void write_archive(const fs::path& archive, const std::vector<std::string>& names) {
    auto writer = quorvel::ZipWriter::create(archive);
    ASSERT_TRUE(writer) << writer.error();
    auto deflater = quorvel::Deflater::create();
    for (const auto& name : names) {
        // Every entry is deflated from empty content, so only the names matter here.
        auto entry = deflater->deflate(name, {});
        ASSERT_TRUE(writer->add(*entry));
    }
    ASSERT_TRUE(writer->finish());
}

TEST(CentralDirectoryNames, GivesTheStoredBytesOfEveryName) {
    TempFolder folder;
    // The explicit length 7 keeps the embedded NUL in the first name; the list also holds
    // non-ASCII bytes and an empty name.
    const std::vector<std::string> names = {std::string("a\0b.txt", 7), "pages/\xC3\xBC.json", ""};
    write_archive(folder.path() / "names.zip", names);
    EXPECT_EQ(names_of(folder.path() / "names.zip"), names);
}

TEST(CentralDirectoryNames, FindsTheDirectoryThroughZip64RecordsAndPastAComment) {
    TempFolder folder;
    std::vector<std::string> many;
    // 66000 entries exceed the 16-bit entry count of the plain end record, so the directory has to
    // be reached through the ZIP64 records.
    for (int i = 0; i < 66000; ++i)
        many.push_back(std::to_string(i));
    write_archive(folder.path() / "many.zip", many);
    const auto names = names_of(folder.path() / "many.zip");
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, many);

    // Both the entry content and the archive comment contain the end-record signature bytes, so a
    // reader that takes any occurrence of the signature lands on a decoy.
    const auto run = run_tool({"python3", "-c",
                               "import zipfile\n"
                               "with zipfile.ZipFile('commented.zip', 'w') as z:\n"
                               "    z.writestr('x.txt', b'PK\\x05\\x06 looks like an end record')\n"
                               "    z.comment = b'a comment with PK\\x05\\x06 inside'\n"},
                              folder.path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(names_of(folder.path() / "commented.zip"), (std::vector<std::string>{"x.txt"}));
}

TEST(CentralDirectoryNames, GivesNothingForWhatIsNoReadableArchive) {
    TempFolder folder;
    write_archive(folder.path() / "good.zip", {"a.txt", "b.txt"});
    const auto good = read_whole_file(folder.path() / "good.zip");
    // Each case must give nullopt. The cut case drops the last ten bytes, which lie inside the end
    // record. The last case replaces the final six bytes so that, as its description says, the
    // directory offset lies beyond the file.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"text", "not an archive at all, only text that is long enough"},
        {"empty", ""},
        {"cut before the end record", good.substr(0, good.size() - 10)},
        {"directory offset past the end", good.substr(0, good.size() - 6) + std::string("\xff\xff\xff\x7f\0\0", 6)},
    };
    for (const auto& [description, bytes] : cases) {
        write_whole_file(folder.path() / "case.zip", bytes);
        EXPECT_EQ(names_of(folder.path() / "case.zip"), std::nullopt) << description;
    }
}

} // namespace
