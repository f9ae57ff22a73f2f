// Whole files read on real files, kernel files, folders and pipes.
#include "base/whole_file.hpp"

#include "base/system.hpp"

#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace quorvel;

TEST(WholeFile, ReadsWhatWriteAllWroteAcrossManyCalls) {
    TempFolder temp;
    const auto file = temp.path() / "data.bin";
    std::string bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += static_cast<char>(i * 7);
    {
        auto opened = system::open(file, O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_TRUE(opened) << opened.error().text;
        ASSERT_TRUE(system::write_all(opened->get(), bytes));
        ASSERT_TRUE(opened->close());
        EXPECT_FALSE(*opened);
    }
    const auto text = read_file_text(file);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, bytes);
    const auto raw = read_file_bytes(file);
    ASSERT_TRUE(raw) << raw.error();
    EXPECT_EQ(as_text(*raw), bytes);
}

TEST(WholeFile, ReadsAFileWhoseSizeSaysNothingToItsEnd) {
    // The kernel's files report a size of zero and are longer.
    const auto status = read_file_text("/proc/self/status");
    ASSERT_TRUE(status) << status.error();
    EXPECT_TRUE(status->starts_with("Name:")) << *status;
    EXPECT_NE(status->find("\nPid:"), std::string::npos);
}

TEST(WholeFile, ErrorsAreTheSystemsTexts) {
    TempFolder temp;
    const auto missing = read_file_text(temp.path() / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");
    const auto folder = read_file_bytes(temp.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "Is a directory");
}

TEST(WholeFile, AFileLargerThanTheLimitIsRefusedBeforeItIsRead) {
    TempFolder temp;
    const auto file = temp.path() / "ten.bin";
    write_whole_file(file, "0123456789");
    EXPECT_EQ(read_file_bytes(file, 10).value(), Bytes(std::begin("0123456789"), std::end("0123456789") - 1));
    EXPECT_EQ(read_file_text(file, 9),
              Result<std::string>(fail(file.string() + " is too large to read (10 bytes; the limit is 9 bytes)")));
    // Sparse: no room on the disk, and reading it whole would need 32 GiB of memory.
    std::filesystem::resize_file(file, 32ull << 30);
    EXPECT_EQ(read_file_bytes(file, 1ull << 30),
              Result<Bytes>(
                  fail(file.string() + " is too large to read (34359738368 bytes; the limit is 1073741824 bytes)")));
}

// A pipe has no end to read up to: it is refused at once rather than waited for.
TEST(WholeFile, AFifoIsRefusedWithoutWaiting) {
    TempFolder temp;
    const auto fifo = temp.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read_file_text(fifo), Result<std::string>(fail("not a regular file")));
}

} // namespace
