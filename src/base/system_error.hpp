// The failure of a system call as a value: its errno code, for the callers that tell one failure from
// another (EEXIST, EAGAIN, EADDRINUSE ...), and the system's text for it, which is what every other caller
// passes on. It becomes a Result's error text wherever it is returned as one.
#pragma once

#include <expected>
#include <string>

namespace quorvel {

// The system's text for an errno value.
std::string errno_text(int code);

struct SystemError {
    explicit SystemError(int error_code) : code(error_code), text(errno_text(error_code)) {}

    operator std::string() const& { return text; }
    operator std::string() && { return std::move(text); }
    bool operator==(const SystemError&) const = default;

    int code;
    std::string text;
};

template <typename T>
using SystemResult = std::expected<T, SystemError>;

} // namespace quorvel
