/*
 * Tests ZipWriter and Deflater end to end: helpers deflate named contents and add them to an
 * archive, which Python's zipfile, unzip and bsdtar then check. Also covered are ZIP64 end records
 * for many entries, the refusal of entries at or past the 32-bit size limit, that the destination
 * is untouched until finish() succeeds, that a replaced file's mode is kept, and that creation
 * errors carry the system's message.
 */
#include "lib/zip_writer.hpp"

#include "archive_tools.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>

namespace {

using quorvel::Deflater;
using quorvel::ZipWriter;

// A view over the string's own bytes, valid only while that string lives; nothing is copied.
std::span<const std::uint8_t> as_bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Writes the files, in map order, into an archive at `dest`.
void write_archive(const std::filesystem::path& dest, const std::vector<std::pair<std::string, std::string>>& files) {
    auto writer = ZipWriter::create(dest);
    ASSERT_TRUE(writer) << writer.error();
    auto deflater = Deflater::create();
    ASSERT_TRUE(deflater) << deflater.error();
    for (const auto& [name, content] : files) {
        auto entry = deflater->deflate(name, as_bytes(content));
        ASSERT_TRUE(entry) << entry.error();
        auto added = writer->add(*entry);
        ASSERT_TRUE(added) << added.error();
    }
    auto finished = writer->finish();
    ASSERT_TRUE(finished) << finished.error();
}

// Contents that compress differently: a short JSON text, 20000 repeated bytes plus a tail, 300000
// bytes from random_bytes, and an empty file; one name has non-ASCII bytes.
const std::vector<std::pair<std::string, std::string>> sample_files = {
    {"manifest.json", "{\n  \"version\": 1,\n  \"pages\": []\n}"},
    {"pages/a.json", std::string(20000, 'a') + "[{\"type\":\"paragraph\"}]"},
    {"assets/Bild \xC3\xBC.png", random_bytes(300000, 7)},
    {"empty.txt", ""},
};

TEST(ZipWriter, EntriesHaveTheFixedFormAsPythonReadsThem) {
    TempFolder folder;
    const auto archive = folder.path() / "out.zip";
    write_archive(archive, sample_files);
    write_whole_file(folder.path() / "describe.py", describe_zip_script);
    const auto run = run_tool({"python3", "describe.py", archive.string()}, folder.path());
    EXPECT_EQ(run.status, 0) << run.output;
    // All entries share one method, timestamp and mode as describe.py prints them. Only the name
    // with non-ASCII bytes shows flag 0x800, the ZIP flag that marks a UTF-8 name.
    EXPECT_EQ(run.output, "'manifest.json' 8 (1980, 1, 1, 0, 0, 0) 0o100644 3 0x0\n"
                          "'pages/a.json' 8 (1980, 1, 1, 0, 0, 0) 0o100644 3 0x0\n"
                          "'assets/Bild ü.png' 8 (1980, 1, 1, 0, 0, 0) 0o100644 3 0x800\n"
                          "'empty.txt' 8 (1980, 1, 1, 0, 0, 0) 0o100644 3 0x0\n"
                          "ok\n");
}

TEST(ZipWriter, CommonReadersExtractTheSameBytes) {
    TempFolder folder;
    const auto archive = folder.path() / "out.zip";
    write_archive(archive, sample_files);
    const std::map<std::string, std::string> expected(sample_files.begin(), sample_files.end());

    // Each reader extracts into a subfolder named after it, which tree_of then compares with the
    // sample files. bsdtar goes through sh because its target folder must exist first, with the
    // archive path passed as $0.
    const std::vector<std::pair<std::string, std::vector<std::string>>> readers = {
        {"python", {"python3", "-m", "zipfile", "-e", archive.string(), "python"}},
        {"unzip", {"unzip", "-q", archive.string(), "-d", "unzip"}},
        {"bsdtar", {"sh", "-c", "mkdir bsdtar && bsdtar -xf \"$0\" -C bsdtar", archive.string()}},
    };
    for (const auto& [reader, argv] : readers) {
        const auto run = run_tool(argv, folder.path());
        EXPECT_EQ(run.status, 0) << reader << ": " << run.output;
        EXPECT_EQ(tree_of(folder.path() / reader), expected) << reader;
    }
    // unzip -t re-reads every entry and checks its data; its exact quiet output is expected.
    const auto test = run_tool({"unzip", "-tq", archive.string()}, folder.path());
    EXPECT_EQ(test.status, 0) << test.output;
    EXPECT_EQ(test.output, "No errors detected in compressed data of " + archive.string() + ".\n");
}

TEST(ZipWriter, ArchivesOfMoreThan65534EntriesCarryTheZip64EndRecords) {
    TempFolder folder;
    const auto archive = folder.path() / "many.zip";
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 70000; ++i)
        files.emplace_back("f/" + std::to_string(i), i % 1000 == 0 ? "x" : "");
    write_archive(archive, files);

    const auto python = run_tool({"python3", "-c",
                                  "import sys, zipfile\n"
                                  "a = zipfile.ZipFile(sys.argv[1])\n"
                                  "print(len(a.infolist()), a.infolist()[-1].filename, a.testzip())",
                                  archive.string()},
                                 folder.path());
    // Python prints the entry count, the last name and testzip's result, which is None when no
    // entry fails its check.
    EXPECT_EQ(python.output, "70000 f/69999 None\n");
    const auto test = run_tool({"unzip", "-tq", archive.string()}, folder.path());
    EXPECT_EQ(test.status, 0) << test.output;
    const auto listing = run_tool({"sh", "-c", "bsdtar -tf \"$0\" | wc -l", archive.string()}, folder.path());
    EXPECT_EQ(listing.output, "70000\n");
}

TEST(ZipWriter, EntriesPastTheSizeLimitFail) {
    // Address space only: nothing of the mapping is ever touched, since the size is checked first.
    const std::size_t size = std::size_t{1} << 32;
    // Read-only with MAP_NORESERVE, this reserves 4 GiB of address space without committing
    // memory, so the span can claim a size of 1 << 32 bytes.
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto deflater = Deflater::create();
    ASSERT_TRUE(deflater);
    const auto deflated = deflater->deflate("big.bin", {static_cast<const std::uint8_t*>(mapping), size});
    ::munmap(mapping, size);
    ASSERT_FALSE(deflated);
    EXPECT_EQ(deflated.error(), "Large file option has not been set");

    TempFolder folder;
    auto writer = ZipWriter::create(folder.path() / "big.zip");
    ASSERT_TRUE(writer);
    // 4,294,967,295 itself is the marker that sends readers to a ZIP64 field: it cannot be a plain size.
    for (const std::uint64_t entry_size : {std::uint64_t{4'294'967'295}, std::uint64_t{4'294'967'296}}) {
        // add() has to refuse these sizes by itself, with no stream bytes behind them.
        quorvel::DeflatedEntry entry{"big.bin", 0, entry_size, {}};
        const auto added = writer->add(entry);
        ASSERT_FALSE(added) << entry_size;
        EXPECT_EQ(added.error(), "Large file option has not been set") << entry_size;
    }
}

// The writer is dropped without finish(): the earlier file must keep its content, and nothing else
// may remain in the folder.
TEST(ZipWriter, AnUnfinishedArchiveLeavesTheDestinationAsItWas) {
    TempFolder folder;
    const auto dest = folder.path() / "out.zip";
    write_whole_file(dest, "earlier export");
    {
        auto writer = ZipWriter::create(dest);
        ASSERT_TRUE(writer);
        auto deflater = Deflater::create();
        auto entry = deflater->deflate("a.txt", as_bytes("text"));
        ASSERT_TRUE(writer->add(*entry));
    }
    EXPECT_EQ(tree_of(folder.path()), (std::map<std::string, std::string>{{"out.zip", "earlier export"}}));
}

TEST(ZipWriter, AFinishedArchiveKeepsTheModeOfTheFileItReplaces) {
    TempFolder folder;
    const auto dest = folder.path() / "backup.zip";
    write_whole_file(dest, "");
    std::filesystem::permissions(dest, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // write_archive replaces the 0600 file; afterwards the mode must still be 0600, and the first
    // entry the folder lists must be the archive itself.
    write_archive(dest, {{"a.txt", "text"}});
    struct stat status {};
    ASSERT_EQ(::stat(dest.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(std::filesystem::directory_iterator(folder.path())->path(), dest);
}

TEST(ZipWriter, CreatingFailsWithTheSystemsMessage) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "folder");
    // The expected texts are the strerror messages for a missing parent folder and for a
    // destination that is a directory.
    const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
        {folder.path() / "missing" / "out.zip", "No such file or directory"},
        {folder.path() / "folder", "Is a directory"},
    };
    for (const auto& [dest, message] : cases) {
        const auto writer = ZipWriter::create(dest);
        ASSERT_FALSE(writer) << dest;
        EXPECT_EQ(writer.error(), message) << dest;
    }
}

} // namespace
