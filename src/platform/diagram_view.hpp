// The diagrams' own web view: hidden, in a web context of its own and so in a web process of its own, where
// Mermaid draws the page's diagrams. In a frame of the editor's page, Mermaid ran on the window's thread, and
// each of its text measurements first laid out the whole editor page that the frame sits in.
//
// The drawer is a process that can die (killed, crashed) or be caught in one drawing for good (a source so
// large that Mermaid never ends, or fills the memory). Drawings go to it one at a time, each bound in time
// and memory; a drawer that dies or passes a bound is replaced, and the drawings waiting for it go to the
// new one. The drawing that passed a bound ends with its error; one the drawer died in is tried again a few
// times before it ends with its own.
#pragma once

#include "base/result.hpp"
#include "platform/glib_handles.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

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
    // Queues `request` (JSON text: the source and Mermaid's configuration) for the drawer's page. The view
    // and its page are made at the first call unless prepared.
    void draw(std::string request, Done done);
    // Lets the view go for good; calls still waiting or drawing, and every later one, end with an error.
    void close();

private:
    struct Drawing {
        std::string request;
        Done done;
        // How many drawers died while drawing it.
        unsigned deaths = 0;
    };

    // Why the drawer in use is being replaced, and so how the drawing it held ends.
    enum class Ending { Died, TookTooLong, TookTooMuchMemory, LoadFailed };

    void send_next();
    void finish(Result<std::string> answer);
    // Called from the view's own signals: the view is let go on the next turn of the main loop, never
    // inside its own signal emission.
    void end_drawer(Ending ending, std::string reason = {});
    void replace_drawer();
    void drop_view();

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error,
                                   gpointer self);
    static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static void on_drawn(GObject* view, GAsyncResult* result, gpointer answer);
    static gboolean on_time_bound(gpointer self);
    static gboolean on_replace(gpointer self);

    GObjectHandle<WebKitWebContext> m_context;
    GObjectHandle<GCancellable> m_cancellable;
    // An offscreen window: the view lays out and measures text at a size, and is never shown.
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    bool m_loaded = false;
    bool m_closed = false;
    std::deque<Drawing> m_waiting;
    std::optional<Drawing> m_drawing;
    // Rises with every view: an answer from a view that was replaced is dropped.
    unsigned m_generation = 0;
    // Drawers that died in a row before their page was in.
    unsigned m_deaths_unloaded = 0;
    guint m_time_bound = 0;
    guint m_replace = 0;
    std::optional<Ending> m_ending;
    std::string m_ending_reason;
    bool m_ended_unloaded = false;
    // Answers hold it weakly, so that one arriving after the view's owner is gone finds nothing.
    std::shared_ptr<DiagramView*> m_alive = std::make_shared<DiagramView*>(this);
};

} // namespace quorvel::platform
