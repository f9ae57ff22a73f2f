/*
 * Takes the request's first line and its second whitespace-separated word as the target. It then
 * splits the part after the first '?' into '&'-separated key=value pairs. Values are kept as they
 * stand, apart from '+' in the message, and keys other than code, state, error and
 * error_description are skipped.
 */
#include "cloud/redirect_query.hpp"

#include <cstddef>

namespace quorvel::cloud {

namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The second whitespace-separated word of the line, if any.
std::optional<std::string_view> second_word(std::string_view line) {
    // Words are counted as they end; the first word is the method, so the second is the target.
    int word = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_ascii_space(line[i]))
            ++i;
        if (i == line.size())
            break;
        const std::size_t start = i;
        while (i < line.size() && !is_ascii_space(line[i]))
            ++i;
        if (++word == 2)
            return line.substr(start, i - start);
    }
    return std::nullopt;
}

} // namespace

RedirectQuery read_redirect_query(std::string_view request) {
    RedirectQuery result;
    const auto line = request.substr(0, request.find('\n'));
    const auto target = second_word(line);
    if (!target)
        return result;
    const auto question = target->find('?');
    if (question == std::string_view::npos)
        return result;
    std::string_view query = target->substr(question + 1);
    while (true) {
        const auto amp = query.find('&');
        const auto piece = query.substr(0, amp);
        const auto equals = piece.find('=');
        const auto key = piece.substr(0, equals);
        // A piece without '=' gives an empty value, so "code" alone sets code to "".
        const auto value = equals == std::string_view::npos ? std::string_view{} : piece.substr(equals + 1);
        // A repeated code or state overwrites the earlier one, while message keeps the first error
        // key seen.
        if (key == "code") {
            result.code = std::string(value);
        } else if (key == "state") {
            result.state = std::string(value);
        } else if ((key == "error" || key == "error_description") && !result.message) {
            std::string message(value);
            for (auto& c : message)
                if (c == '+')
                    c = ' ';
            result.message = std::move(message);
        }
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return result;
}

} // namespace quorvel::cloud
