// The system call wrappers on real files, folders and sockets.
#include "base/system.hpp"

#include "base/result.hpp"

#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <netinet/in.h>

namespace {

using namespace quorvel;

// Each wrapper is called while the table is built, in row order, and the checks run afterwards.
// Order matters: "made" exists from above, so mkdir fails with EEXIST, and rmdir of the temporary
// folder fails because "made" is still inside it. Each failure must carry the errno value and the
// same system text that errno_text gives for that code.
TEST(System, FailuresCarryTheCallsCodeAndTheSystemsText) {
    TempFolder temp;
    const auto folder = temp.path() / "made";
    ASSERT_TRUE(system::mkdir(folder, 0700));
    const struct {
        const char* description;
        SystemResult<void> result;
        int code;
        std::string text;
    } cases[] = {
        {"mkdir of a folder that exists", system::mkdir(folder, 0700), EEXIST, "File exists"},
        {"rename of a missing file", system::rename(temp.path() / "missing", folder / "b"), ENOENT,
         "No such file or directory"},
        {"unlink of a folder", system::unlink(folder), EISDIR, "Is a directory"},
        {"rmdir of a folder that is not empty", system::rmdir(temp.path()), ENOTEMPTY, "Directory not empty"},
        {"fsync of no descriptor", system::fsync(-1), EBADF, "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.result) << c.description;
        EXPECT_EQ(c.result.error().code, c.code) << c.description;
        EXPECT_EQ(c.result.error().text, c.text) << c.description;
        EXPECT_EQ(errno_text(c.code), c.text) << c.description;
    }
}

// The code stays with the failure, whatever calls come after it (a close on the way out, for one).
TEST(System, TheCodeOutlivesLaterCalls) {
    // The failed mkdir is kept while later calls succeed or fail with other codes. Reading EEXIST
    // afterwards shows the code was captured when the call failed, not read from errno later.
    TempFolder temp;
    const auto failed = system::mkdir(temp.path(), 0700);
    ASSERT_TRUE(system::mkdir(temp.path() / "other", 0700));
    (void)system::fsync(-1);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, EEXIST);
    // Passed on as a Result, the failure is its text.
    const Result<void> passed = failed;
    EXPECT_EQ(passed, Result<void>(fail("File exists")));
}

// The descriptor is opened close-on-exec even though the flags do not ask for it. Its owner closes
// it when the inner block ends, before stat inspects the file.
TEST(System, OpenOwnsTheDescriptorAndStatDescribesTheFile) {
    TempFolder temp;
    const auto file = temp.path() / "a";
    {
        auto opened = system::open(file, O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_TRUE(opened) << opened.error().text;
        EXPECT_EQ(::fcntl(opened->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        ASSERT_EQ(system::write(opened->get(), "abc"), SystemResult<std::size_t>(3));
        ASSERT_TRUE(system::fsync(opened->get()));
    }
    const auto status = system::stat(file);
    ASSERT_TRUE(status) << status.error().text;
    EXPECT_EQ(status->st_size, 3);
    EXPECT_EQ(status->st_mode & 0777, 0600);
    // O_EXCL makes the second open fail because the first one created the file.
    EXPECT_EQ(system::open(file, O_WRONLY | O_CREAT | O_EXCL, 0600).error().text, "File exists");
    EXPECT_EQ(system::lstat(temp.path() / "missing").error().text, "No such file or directory");
}

// mkdtemp replaces the XXXXXX on each call, so two calls give distinct folders, each with mode
// 0700. A missing parent fails with ENOENT's text.
TEST(System, MkdtempMakesAPrivateFolderOfAFreshName) {
    TempFolder temp;
    const auto first = system::mkdtemp((temp.path() / "x-XXXXXX").string());
    const auto second = system::mkdtemp((temp.path() / "x-XXXXXX").string());
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(system::stat(*first)->st_mode & 0777, 0700);
    EXPECT_EQ(system::mkdtemp((temp.path() / "missing" / "x-XXXXXX").string()).error().text,
              "No such file or directory");
}

// The zeroed address has port 0, so bind lets the system choose a port. getsockname writes the
// chosen port back into address, and the client connects there.
TEST(System, SocketsListenAcceptAndCarryBytes) {
    auto listener = system::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_TRUE(listener) << listener.error().text;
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
    ASSERT_TRUE(served) << served.error().text;
    ASSERT_EQ(system::send(client->get(), "ping", MSG_NOSIGNAL), SystemResult<std::size_t>(4));
    pollfd watched[] = {{served->get(), POLLIN, 0}};
    // poll waits up to 5000 ms and reports the one watched descriptor as readable once "ping"
    // arrives.
    EXPECT_EQ(system::poll(watched, 5000), SystemResult<int>(1));
    std::string buffer(16, '\0');
    const auto got = system::recv(served->get(), buffer, 0);
    ASSERT_EQ(got, SystemResult<std::size_t>(4));
    EXPECT_EQ(buffer.substr(0, 4), "ping");
    // The connected client already has an address, so binding it again fails with EINVAL's text.
    EXPECT_EQ(system::bind(client->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address).error().text,
              "Invalid argument");
}

} // namespace
