// The terms of a search query and the full-text match expression built from them.
//
// A query is split at Unicode white space; each piece keeps only its letters and digits (the Alphabetic
// property and the numeric categories Nd, Nl and No), is lower-cased with the full Unicode mapping, and is
// dropped when nothing is left or when it is one of the operator words "or", "and", "not" and "near".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The query's terms, in order, duplicates kept.
std::vector<std::string> search_terms(std::string_view query);

// Every term of `search_terms` followed by "*", so that it matches as a word prefix.
std::vector<std::string> collect_prefix_terms(std::string_view query);

// The match expression for a list of prefix terms: each term as a quoted prefix phrase ("term"*), joined
// with one space, so that FTS5 requires every one of them. Quoting keeps any text of the user from being
// read as query syntax.
std::string match_expression(const std::vector<std::string>& prefix_terms);

} // namespace quorvel
