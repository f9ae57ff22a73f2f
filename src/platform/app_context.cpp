/*
 * Builds the AppContext by decoding the compiled-in PNG icon into 32×32 8-bit RGBA rows, and runs
 * that on a separate pthread while the caller blocks in pthread_join. The thread stores its Result
 * in a ContextJob on the caller's stack, which is read after the join; a failed thread start, a
 * missing result or a failed build stops the process.
 */
#include "platform/app_context.hpp"

#include "base/system_error.hpp"
#include "base/text.hpp"
#include "platform/glib_handles.hpp"
#include "platform/internal_error.hpp"
#include "platform/platform_texts.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pthread.h>

#include <optional>

namespace quorvel::platform {

namespace {

constexpr std::size_t context_stack_size = 8 * 1024 * 1024;
// pthread names are at most 15 bytes.
constexpr const char* context_thread_name = "create-context";

Result<Bytes> decode_window_icon(std::span<const std::uint8_t> png) {
    auto loader = GObjectHandle<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
    GErrorHandle error;
    // Writing the whole PNG and then closing the loader completes the decode; the GError text is
    // used when one is given, otherwise a fixed icon text.
    if (!loader || !gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), error.out()) ||
        !gdk_pixbuf_loader_close(loader.get(), error.out()))
        return fail(error ? error.text() : std::string(texts::bad_window_icon));
    GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader.get());
    // Only an exact 32×32, 4-channel, 8-bit image with alpha is accepted, so each row begins with
    // 32 × 4 = 128 pixel bytes.
    if (!image || gdk_pixbuf_get_width(image) != window_icon_edge || gdk_pixbuf_get_height(image) != window_icon_edge ||
        !gdk_pixbuf_get_has_alpha(image) || gdk_pixbuf_get_n_channels(image) != 4 ||
        gdk_pixbuf_get_bits_per_sample(image) != 8)
        return fail(std::string(texts::bad_window_icon));

    const auto row_bytes = static_cast<std::size_t>(window_icon_edge * 4);
    // The rowstride may exceed 128 because of padding, so rows are copied one at a time without
    // it; 32 rows of 128 bytes give 4,096.
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(image));
    const guint8* pixels = gdk_pixbuf_read_pixels(image);
    Bytes rgba;
    rgba.reserve(row_bytes * window_icon_edge);
    for (std::size_t row = 0; row < static_cast<std::size_t>(window_icon_edge); ++row)
        rgba.insert(rgba.end(), pixels + row * stride, pixels + row * stride + row_bytes);
    return rgba;
}

struct ContextJob {
    std::optional<Result<AppContext>> result;
};

void* run_context_job(void* data) {
    pthread_setname_np(pthread_self(), context_thread_name);
    static_cast<ContextJob*>(data)->result = build_app_context();
    return nullptr;
}

} // namespace

Result<AppContext> build_app_context() {
    AppContext context;
    context.window_icon = QUORVEL_TRY(decode_window_icon(window_icon_png()));
    return context;
}

AppContext build_app_context_on_its_thread() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_stack_size);
    ContextJob job;
    pthread_t thread;
    const int created = pthread_create(&thread, &attributes, &run_context_job, &job);
    pthread_attr_destroy(&attributes);
    if (created != 0)
        stop_on_internal_error(fill(texts::thread_creation_failed, {errno_text(created)}));
    // Joining before reading keeps the stack-held job alive for the thread's whole run.
    pthread_join(thread, nullptr);

    if (!job.result || !*job.result) {
        const std::string message = job.result ? job.result->error() : std::string();
        stop_after_context_failure(context_thread_name, message);
    }
    return std::move(**job.result);
}

} // namespace quorvel::platform
