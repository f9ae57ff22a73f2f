// One running instance per user: the first start claims an abstract Unix socket named after the
// application identifier and the user id, and every later start hands over to it and ends.
#pragma once

#include "base/file_descriptor.hpp"
#include "base/result.hpp"

#include <glib.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel::platform {

class SingleInstance {
public:
    enum class Outcome { Primary, HandedOver };

    // `name` is the socket's name in the abstract namespace (without the leading NUL byte). A second
    // start connects, sends its note and gets Outcome::HandedOver; the caller then exits with code 0.
    static Result<std::unique_ptr<SingleInstance>> claim(const std::string& name, Outcome& outcome);

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // Serves notes on the default main context; `on_second_instance` runs there for each later start.
    void listen(std::function<void()> on_second_instance);

private:
    explicit SingleInstance(FileDescriptor socket) : m_socket(std::move(socket)) {}
    static gboolean on_readable(gint socket, GIOCondition condition, gpointer self);

    FileDescriptor m_socket;
    unsigned m_source = 0;
    std::function<void()> m_on_second_instance;
};

// "<identifier>-<uid>", plus a discriminator when one is given (automation runs name their folders).
std::string single_instance_name(std::string_view discriminator);

} // namespace quorvel::platform
