#include "lib/records.hpp"

namespace quorvel {

std::string default_page_kind() { return "page"; }

} // namespace quorvel
