// Reading the browser's redirect request: the code, the state and the provider's error message from the
// query of the request line's target.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::cloud {

struct RedirectQuery {
    std::optional<std::string> code;
    std::optional<std::string> state;
    // The first of "error" and "error_description", with "+" read as a space.
    std::optional<std::string> message;
};

// Nothing is found in a request whose first line has no target with a query.
RedirectQuery read_redirect_query(std::string_view request);

} // namespace quorvel::cloud
