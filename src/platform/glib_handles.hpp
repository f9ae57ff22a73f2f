// Owning handles for the GLib, GObject and libsoup values the platform layer holds, so that every
// reference taken is released exactly once, on every path.
#pragma once

#include <glib-object.h>
#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <utility>

namespace quorvel::platform {

// A GObject reference. adopt() takes over a reference the caller already owns (a "transfer full"
// return value); retain() takes one of its own on an object someone else owns. Both sink a floating
// reference, so an object held here is owned by the handle and not by a container it is later put in.
template <typename T>
class GObjectHandle {
public:
    GObjectHandle() = default;
    GObjectHandle(const GObjectHandle& other) : m_object(other.m_object) { ref(); }
    GObjectHandle(GObjectHandle&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GObjectHandle& operator=(GObjectHandle other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GObjectHandle() { reset(); }

    static GObjectHandle adopt(T* object) {
        GObjectHandle handle;
        handle.m_object = object;
        if (object && g_object_is_floating(object))
            g_object_ref_sink(object);
        return handle;
    }
    static GObjectHandle retain(T* object) {
        GObjectHandle handle;
        handle.m_object = object;
        if (object)
            g_object_ref_sink(object);
        return handle;
    }

    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset() {
        if (auto* object = std::exchange(m_object, nullptr))
            g_object_unref(object);
    }
    // Gives the reference away, for APIs that take ownership ("transfer full" parameters).
    T* release() { return std::exchange(m_object, nullptr); }

private:
    void ref() {
        if (m_object)
            g_object_ref(m_object);
    }

    T* m_object = nullptr;
};

struct GFree {
    void operator()(void* memory) const { g_free(memory); }
};
struct GBytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct SoupHeadersUnref {
    void operator()(SoupMessageHeaders* headers) const { soup_message_headers_unref(headers); }
};

using GCharHandle = std::unique_ptr<char, GFree>;
using GBytesHandle = std::unique_ptr<GBytes, GBytesUnref>;
using SoupHeadersHandle = std::unique_ptr<SoupMessageHeaders, SoupHeadersUnref>;

// Receives a GError from a GLib call ("GError** error" parameters) and owns it afterwards.
class GErrorHandle {
public:
    GErrorHandle() = default;
    GErrorHandle(const GErrorHandle&) = delete;
    GErrorHandle& operator=(const GErrorHandle&) = delete;
    ~GErrorHandle() { g_clear_error(&m_error); }

    GError** out() {
        g_clear_error(&m_error);
        return &m_error;
    }
    explicit operator bool() const { return m_error != nullptr; }
    const GError* get() const { return m_error; }
    // The error's own message: what crosses into the core's error texts.
    std::string text() const { return m_error ? std::string(m_error->message) : std::string(); }

private:
    GError* m_error = nullptr;
};

} // namespace quorvel::platform
