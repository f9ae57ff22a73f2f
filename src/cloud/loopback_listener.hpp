// The sockets the browser's redirect comes back to: TCP on 127.0.0.1 and ::1, on one port the system chose.
#pragma once

#include "base/file_descriptor.hpp"
#include "base/result.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace quorvel::cloud {

// A TCP listener bound to 127.0.0.1 on a port the system chose, and to ::1 on the same port. Owns its
// sockets; move-only.
class LoopbackListener {
public:
    static Result<LoopbackListener> bind();

    Result<std::uint16_t> port() const;
    // The listening sockets: 127.0.0.1, and ::1 on the same port where the system has IPv6.
    std::vector<int> descriptors() const;

private:
    explicit LoopbackListener(FileDescriptor fd) : m_fd(std::move(fd)) {}
    FileDescriptor m_fd;
    FileDescriptor m_fd6;
};

} // namespace quorvel::cloud
