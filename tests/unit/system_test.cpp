// The system call wrappers on real files, folders and sockets.
#include "base/system.hpp"

#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <netinet/in.h>

namespace {

using namespace quorvel;

TEST(System, FailuresAreTheSystemsTextsAndLeaveErrnoForTheCaller) {
    TempFolder temp;
    const auto folder = temp.path() / "made";
    ASSERT_TRUE(system::mkdir(folder, 0700));
    const struct {
        const char* description;
        Result<void> result;
        std::string text;
    } cases[] = {
        {"mkdir of a folder that exists", system::mkdir(folder, 0700), "File exists"},
        {"rename of a missing file", system::rename(temp.path() / "missing", folder / "b"),
         "No such file or directory"},
        {"unlink of a folder", system::unlink(folder), "Is a directory"},
        {"rmdir of a folder that is not empty", system::rmdir(temp.path()), "Directory not empty"},
        {"fsync of no descriptor", system::fsync(-1), "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.result) << c.description;
        EXPECT_EQ(c.result.error(), c.text) << c.description;
    }
    // The callers that tell one failure from another read errno right after the call.
    errno = 0;
    ASSERT_FALSE(system::mkdir(folder, 0700));
    EXPECT_EQ(errno, EEXIST);
}

TEST(System, OpenOwnsTheDescriptorAndStatDescribesTheFile) {
    TempFolder temp;
    const auto file = temp.path() / "a";
    {
        auto opened = system::open(file, O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_TRUE(opened) << opened.error();
        EXPECT_EQ(::fcntl(opened->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        ASSERT_EQ(system::write(opened->get(), "abc"), Result<std::size_t>(3));
        ASSERT_TRUE(system::fsync(opened->get()));
    }
    const auto status = system::stat(file);
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status->st_size, 3);
    EXPECT_EQ(status->st_mode & 0777, 0600);
    EXPECT_EQ(system::open(file, O_WRONLY | O_CREAT | O_EXCL, 0600).error(), "File exists");
    EXPECT_EQ(system::lstat(temp.path() / "missing").error(), "No such file or directory");
}

TEST(System, MkdtempMakesAPrivateFolderOfAFreshName) {
    TempFolder temp;
    const auto first = system::mkdtemp((temp.path() / "x-XXXXXX").string());
    const auto second = system::mkdtemp((temp.path() / "x-XXXXXX").string());
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(system::stat(*first)->st_mode & 0777, 0700);
    EXPECT_EQ(system::mkdtemp((temp.path() / "missing" / "x-XXXXXX").string()).error(), "No such file or directory");
}

TEST(System, SocketsListenAcceptAndCarryBytes) {
    auto listener = system::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_TRUE(listener) << listener.error();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_TRUE(system::bind(listener->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address));
    ASSERT_TRUE(system::listen(listener->get(), 1));
    socklen_t length = sizeof address;
    ASSERT_TRUE(system::getsockname(listener->get(), reinterpret_cast<sockaddr*>(&address), length));

    auto client = system::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_TRUE(client);
    ASSERT_TRUE(system::connect(client->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address));
    auto served = system::accept(listener->get());
    ASSERT_TRUE(served) << served.error();
    ASSERT_EQ(system::send(client->get(), "ping", MSG_NOSIGNAL), Result<std::size_t>(4));
    pollfd watched[] = {{served->get(), POLLIN, 0}};
    EXPECT_EQ(system::poll(watched, 5000), Result<int>(1));
    std::string buffer(16, '\0');
    const auto got = system::recv(served->get(), buffer, 0);
    ASSERT_EQ(got, Result<std::size_t>(4));
    EXPECT_EQ(buffer.substr(0, 4), "ping");
    EXPECT_EQ(system::bind(client->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address).error(),
              "Invalid argument");
}

} // namespace
