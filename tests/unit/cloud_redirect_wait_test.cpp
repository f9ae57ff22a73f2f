// The wait for the browser's redirect, over real loopback sockets.
#include "cloud/loopback_listener.hpp"
#include "cloud/redirect_wait.hpp"

#include "sign_in_tools.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace quorvel::cloud {
namespace {
using testing_sign_in::browser_request;

// Builds the exact HTTP response the listener is expected to send for a page. Content-Length is
// the page's byte length, and the connection is closed after the body.
std::string page_answer(std::string_view page) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + std::string(page);
}

// Pins the byte lengths of both pages, so any change to either page's text has to be mirrored
// here.
TEST(SignInPages, HaveTheirByteLengths) {
    EXPECT_EQ(sign_in_success_page.size(), 182U);
    EXPECT_EQ(sign_in_failure_page.size(), 144U);
}

TEST(WaitForRedirect, TheRequestWithTheExpectedStateDecidesTheOutcome) {
    const std::string state = "S7aT3-_xyz";
    const std::string mismatch = "login redirect was invalid (state mismatch)";
    struct Case {
        std::string description;
        std::string request;
        Result<std::string> expected;
    };
    // Each case shows one parsing rule. A repeated code keeps its last value, and the code comes
    // back without percent-decoding. A denial's message comes from whichever of error and
    // error_description appears first, with + read as a space. A key without = gives an empty
    // code. Bytes that are not UTF-8 become U+FFFD. A state with neither code nor error is
    // reported as a mismatch.
    const std::vector<Case> cases = {
        {"code and state", "GET /?code=abc&state=" + state + " HTTP/1.1\r\nHost: localhost\r\n\r\n", "abc"},
        {"state first, later code wins", "GET /?state=" + state + "&code=1&code=2 HTTP/1.1\r\n\r\n", "2"},
        {"percent-encoded code stays raw", "GET /?code=a%2Fb&state=" + state + " HTTP/1.1\r\n\r\n", "a%2Fb"},
        {"request line without CR", "GET /?code=abc&state=" + state + " HTTP/1.1\n", "abc"},
        {"denied with both error keys",
         "GET /?state=" + state + "&error=access_denied&error_description=User+cancelled HTTP/1.1\r\n\r\n",
         fail("login was denied: access_denied")},
        {"description first", "GET /?error_description=User+cancelled&state=" + state + "&error=x HTTP/1.1\r\n\r\n",
         fail("login was denied: User cancelled")},
        {"state without code", "GET /?state=" + state + " HTTP/1.1\r\n\r\n", fail(mismatch)},
        {"key without value", "GET /?code&state=" + state + " HTTP/1.1\r\n\r\n", ""},
        {"invalid UTF-8 in the query", "GET /?code=\xff&state=" + state + " HTTP/1.1\r\n\r\n", "\uFFFD"},
    };
    for (const auto& test : cases) {
        // A fresh listener is bound for each case, because every wait closes the listener it was
        // given.
        auto listener = LoopbackListener::bind().value();
        // The port is read before the listener is moved into the wait, which owns it from then on.
        const auto port = listener.port().value();
        auto waiting = std::async(std::launch::async, [&listener, &state] {
            return wait_for_redirect(std::move(listener), state, std::chrono::seconds(10));
        });
        const auto answer = browser_request(port, test.request);
        EXPECT_EQ(waiting.get(), test.expected) << test.description;
        // Any successful outcome, even an empty code, gets the success page; every failure outcome
        // gets the failure page.
        EXPECT_EQ(answer, page_answer(test.expected ? sign_in_success_page : sign_in_failure_page)) << test.description;
        EXPECT_EQ(browser_request(port, "GET / HTTP/1.1\r\n\r\n"), "connect failed")
            << test.description << ": the listener is closed once the wait ends";
    }
}

// A browser's speculative connection, another program's probe or a forged redirect comes first: each gets
// the failure page and the wait goes on for the real redirect.
TEST(WaitForRedirect, RequestsWithoutTheExpectedStateAreAnsweredAndIgnored) {
    const std::string state = "S7aT3-_xyz";
    const std::vector<std::pair<std::string, std::string>> strays = {
        {"code without state", "GET /?code=abc HTTP/1.1\r\n\r\n"},
        {"other state", "GET /?code=evil&state=" + state + "x HTTP/1.1\r\n\r\n"},
        {"denied without state", "GET /?error=access_denied HTTP/1.1\r\n\r\n"},
        {"no question mark", "GET /favicon.ico HTTP/1.1\r\n\r\n"},
        {"only a method", "GET\r\n\r\n"},
    };
    auto listener = LoopbackListener::bind().value();
    const auto port = listener.port().value();
    auto waiting = std::async(std::launch::async, [&listener, &state] {
        return wait_for_redirect(std::move(listener), state, std::chrono::seconds(20));
    });
    // A connection that stays silent is still waiting for its read time-out while the others are served. It
    // connects before them, so that it is among the connections the wait has taken before the real redirect.
    const int silent_fd = testing_sign_in::connect_loopback(port);
    ASSERT_GE(silent_fd, 0);
    // Nothing is sent on this connection. Its answer is still expected to be the failure page,
    // given once its read time-out has run out.
    auto silent = std::async(std::launch::async, [silent_fd] { return testing_sign_in::exchange(silent_fd, ""); });
    for (const auto& [description, request] : strays)
        EXPECT_EQ(browser_request(port, request), page_answer(sign_in_failure_page)) << description;
    // Two hundred milliseconds without a result show that none of the strays ended the wait.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(browser_request(port, "GET /?code=real&state=" + state + " HTTP/1.1\r\n\r\n"),
              page_answer(sign_in_success_page));
    EXPECT_EQ(waiting.get(), Result<std::string>("real"));
    // The silent connection is answered too, not dropped, even though the wait ended before its
    // time-out did.
    EXPECT_EQ(silent.get(), page_answer(sign_in_failure_page));
}

// The redirect address says "localhost", which the browser may resolve to ::1.
TEST(WaitForRedirect, ListensOnBothLoopbackAddresses) {
    auto listener = LoopbackListener::bind().value();
    const auto port = listener.port().value();
    // On a machine without IPv6 on loopback the listener has one descriptor, and the test stops
    // here rather than failing later at connect.
    ASSERT_EQ(listener.descriptors().size(), 2U) << "this machine has IPv6 on its loopback interface";
    auto waiting = std::async(std::launch::async, [&listener] {
        return wait_for_redirect(std::move(listener), "state", std::chrono::seconds(10));
    });
    // Connects to ::1 directly, so only the IPv6 descriptor can take this redirect.
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_loopback;
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET /?code=six&state=state HTTP/1.1\r\n\r\n";
    // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE,
    // which would end the test program.
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    // The answer page is never read; the returned code alone shows that the redirect arrived over
    // IPv6.
    EXPECT_EQ(waiting.get(), Result<std::string>("six"));
    ::close(fd);
}

TEST(WaitForRedirect, TimesOutWithoutAConnectionAndClosesTheListener) {
    auto listener = LoopbackListener::bind().value();
    const auto port = listener.port().value();
    // With no connection at all, the wait ends after 400 ms with the time-out failure.
    EXPECT_EQ(wait_for_redirect(std::move(listener), "state", std::chrono::milliseconds(400)),
              Result<std::string>(fail("login timed out \u2014 no response from the browser")));
    // browser_request returns "connect failed" when nothing accepts, which shows the socket is
    // closed after a time-out too.
    EXPECT_EQ(browser_request(port, "GET /?code=a&state=state HTTP/1.1\r\n\r\n"), "connect failed");
}

} // namespace
} // namespace quorvel::cloud
