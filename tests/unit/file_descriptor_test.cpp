// The owning descriptor handle on real files.
#include "base/file_descriptor.hpp"

#include "base/system.hpp"

#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

namespace {

using namespace quorvel;

TEST(FileDescriptor, MovingHandsTheDescriptorOverOnce) {
    TempFolder temp;
    auto opened = system::open(temp.path() / "a", O_WRONLY | O_CREAT, 0600);
    ASSERT_TRUE(opened);
    const int fd = opened->get();
    // The move hands the descriptor over, leaving the source empty, so only the new handle closes
    // it.
    FileDescriptor moved = std::move(*opened);
    EXPECT_EQ(moved.get(), fd);
    EXPECT_FALSE(*opened);
    EXPECT_TRUE(moved.close());
    // fcntl failing on the old number shows that the descriptor really was closed.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

TEST(FileDescriptor, AFailedCloseCarriesItsCode) {
    // Closing -1 fails, and the error keeps both errno EBADF and the system's message for it.
    FileDescriptor none(-1);
    const auto closed = none.close();
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().code, EBADF);
    EXPECT_EQ(closed.error().text, "Bad file descriptor");
}

} // namespace
