// Errors are values: every fallible operation of the core returns Result<T>, whose error is the one text
// that reaches the web UI unchanged.
#pragma once

#include <expected>
#include <string>

namespace quorvel {

template <typename T>
using Result = std::expected<T, std::string>;

using Error = std::unexpected<std::string>;

inline Error fail(std::string text) { return Error(std::move(text)); }

} // namespace quorvel

// Propagates the error of a Result-returning expression (or of another std::expected whose error the
// function's own error type takes, such as a SystemError), or yields its value (a GNU statement
// expression, which both GCC and Clang accept).
#define QUORVEL_TRY(expression)                                                                                        \
    __extension__({                                                                                                    \
        auto quorvel_try_result = (expression);                                                                        \
        if (!quorvel_try_result) [[unlikely]]                                                                          \
            return ::std::unexpected(std::move(quorvel_try_result).error());                                           \
        std::move(quorvel_try_result).value();                                                                         \
    })
