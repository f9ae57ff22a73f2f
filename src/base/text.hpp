// Building texts from the fixed texts of a module: fill("login service: {}", {detail}) puts the values in
// the "{}" placeholders in order (the standard library of the toolchain has no std::format yet).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quorvel {

inline std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    auto next = values.begin();
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern.compare(i, 2, "{}") == 0 && next != values.end()) {
            out += *next++;
            i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

} // namespace quorvel
