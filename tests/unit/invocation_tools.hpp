// Helpers of the command tests: calling a handler the way the host does and showing its answers.
#pragma once

#include "lib/invocation.hpp"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quorvel::testing_invocation {

inline std::string show(const Reply& reply) {
    std::string out = reply.status == Reply::Status::Success ? "success " : "failure ";
    if (const auto* text = std::get_if<std::string>(&reply.body))
        return out + "json " + *text;
    const Bytes& bytes = std::get<Bytes>(reply.body);
    return out + "bytes " + std::string(bytes.begin(), bytes.end());
}

// Calls the handler and returns whether it handled the name and, for a handled sync command, the answer.
struct Outcome {
    bool handled = false;
    int answers = 0;
    std::string reply;
};

template <typename Handler>
Outcome call(Handler handler, std::string name, Payload payload) {
    auto answers = std::make_shared<std::vector<Reply>>();
    Outcome outcome;
    outcome.handled = handler(Invocation{std::move(name), std::move(payload),
                                         [answers](Reply reply) { answers->push_back(std::move(reply)); }});
    outcome.answers = static_cast<int>(answers->size());
    if (!answers->empty())
        outcome.reply = show(answers->front());
    return outcome;
}

} // namespace quorvel::testing_invocation
