// What the host's command channel hands to the dispatcher, and what the dispatcher answers.
#pragma once

#include "base/bytes.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

// The payload of a call: normally the parsed JSON argument object; a page may also send raw bytes.
using Payload = std::variant<nlohmann::json, Bytes>;

struct Reply {
    enum class Status { Success, Failure };
    Status status = Status::Success;
    // Success: JSON text or raw bytes. Failure: always JSON text (the error as a JSON string).
    std::variant<std::string, Bytes> body;
};

// Called exactly once per invocation, possibly from a worker thread: the channel marshals the answer
// back to its own thread.
using Resolver = std::function<void(Reply)>;

struct Invocation {
    std::string name;
    Payload payload;
    Resolver resolve;
};

} // namespace quorvel
