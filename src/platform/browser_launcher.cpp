/*
 * Asks GIO to launch the default handler for an address and turns a failure into an error, with
 * GIO's message when it gives one.
 */
#include "platform/browser_launcher.hpp"

#include <gio/gio.h>

namespace quorvel::platform {

Result<void> DefaultBrowserLauncher::open(const std::string& url) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error))
        return {};
    std::string text = error ? error->message : "no application handles the address";
    if (error)
        g_error_free(error);
    return fail(std::move(text));
}

} // namespace quorvel::platform
