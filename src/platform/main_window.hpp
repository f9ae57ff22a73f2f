// The one window "main": a GTK window holding the web view that shows the packaged web UI.
#pragma once

#include "base/result.hpp"
#include "platform/app_context.hpp"
#include "platform/glib_handles.hpp"
#include "platform/uri_schemes.hpp"
#include "platform/window_state.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel::platform {

// Automation runs let WebKitWebDriver drive the real window; nothing else differs in the window.
enum class Automation { Off, On };

struct WebViewFolders {
    // Local storage and the rest of the web view's data; it must survive restarts.
    std::filesystem::path data;
    std::filesystem::path cache;
};

class MainWindow {
public:
    // Creates the web context with both schemes, the web view and the window with its saved state, and
    // shows it. `on_page_loaded` runs each time the page has loaded; `on_closed` runs once the window is gone
    // and the state is written.
    static Result<std::unique_ptr<MainWindow>> create(const AppContext& context, WindowStatePersistence& window_state,
                                                      const HostCallHandler& host_calls, const WebViewFolders& folders,
                                                      Automation automation, std::function<void()> on_page_loaded,
                                                      std::function<void()> on_closed);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    GtkWindow* window() const { return m_window; }

    // A second start: leave the minimized state, then take the focus.
    void bring_forward();
    // Moves the window with the pointer, from the last button press the web view saw.
    void start_dragging();
    void toggle_maximize();
    // A request to close (the title bar, the window manager, the end of the desktop session): the page is
    // asked to write what it still holds and the window goes once it answers, or after close_answer_limit_ms
    // when it does not.
    void request_close();

private:
    MainWindow() = default;

    struct ButtonPress {
        guint button = 0;
        gint x_root = 0;
        gint y_root = 0;
        guint32 time = 0;
    };

    void close();

    static void on_page_flushed(GObject* view, GAsyncResult* result, gpointer self);
    static gboolean on_flush_overdue(gpointer self);
    static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void on_web_view_close(WebKitWebView* view, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer self);
    static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_create_web_view(WebKitAutomationSession* session, gpointer self);

    GObjectHandle<WebKitWebContext> m_context;
    GtkWindow* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WindowStatePersistence* m_window_state = nullptr;
    std::function<void()> m_on_page_loaded;
    std::function<void()> m_on_closed;
    std::optional<ButtonPress> m_last_press;
    bool m_closed = false;
    // The page's answer to a close request, while one is awaited.
    GObjectHandle<GCancellable> m_flush_wait;
    guint m_flush_deadline = 0;
};

// How long a close request waits for the page to write what it holds.
inline constexpr guint close_answer_limit_ms = 8000;

} // namespace quorvel::platform
