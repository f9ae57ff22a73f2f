// The diagrams' own web view: hidden, in a web context of its own and so in a web process of its own, where
// Mermaid draws the page's diagrams. In a frame of the editor's page, Mermaid ran on the window's thread, and
// each of its text measurements first laid out the whole editor page that the frame sits in.
#pragma once

#include "base/result.hpp"
#include "platform/glib_handles.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvel::platform {

class DiagramView {
public:
    // The drawing as the drawer's page answers it, JSON text ({"svg"} or {"error"}), or why it has no answer.
    using Done = std::function<void(Result<std::string>)>;

    DiagramView() = default;
    DiagramView(const DiagramView&) = delete;
    DiagramView& operator=(const DiagramView&) = delete;
    ~DiagramView() { close(); }

    // Makes the view and loads the drawer's page, unless they are there.
    void prepare();
    // Hands `request` (JSON text: the source and Mermaid's configuration) to the drawer's page. The view and
    // its page are made at the first call unless prepared, and made again after their web process ended.
    void draw(std::string request, Done done);
    // Lets the view go; calls still waiting or drawing end with an error.
    void close();

private:
    struct Waiting {
        std::string request;
        Done done;
    };

    void stop(const std::string& reason);
    void run(std::string request, Done done);

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error,
                                   gpointer self);
    static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static void on_drawn(GObject* view, GAsyncResult* result, gpointer done);

    GObjectHandle<WebKitWebContext> m_context;
    GObjectHandle<GCancellable> m_cancellable;
    // An offscreen window: the view lays out and measures text at a size, and is never shown.
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    bool m_loaded = false;
    std::vector<Waiting> m_waiting;
};

} // namespace quorvel::platform
