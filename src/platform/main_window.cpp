/*
 * Builds and runs the application's single GTK window around a WebKit view. create wires the
 * context, view and window signals to static trampolines that cast their user data back to the
 * MainWindow, so the object must outlive those widgets. Closing takes two steps: request_close
 * asks the page to flush and starts a timer, and whichever finishes first calls close, which
 * cancels the other, saves the window state, destroys the window and runs on_closed once.
 */
#include "platform/main_window.hpp"

#include "lib/app_config.hpp"
#include "platform/navigation_policy.hpp"
#include "platform/platform_texts.hpp"

#include <charconv>
#include <string>

namespace quorvel::platform {

namespace {

// Copies the icon onto the heap and lets the GBytes free it, so the pixbuf's pixels stay valid.
// The bytes are read as 8-bit RGBA rows of window_icon_edge pixels, 4 bytes each.
GObjectHandle<GdkPixbuf> icon_image(const AppContext& context) {
    auto* copy = new Bytes(context.window_icon);
    GBytesHandle bytes(g_bytes_new_with_free_func(
        copy->data(), copy->size(), +[](gpointer data) { delete static_cast<Bytes*>(data); }, copy));
    return GObjectHandle<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, window_icon_edge, window_icon_edge, window_icon_edge * 4));
}

// The version "major.minor.patch" as the automation session reports it.
void set_application_info(WebKitAutomationSession* session) {
    // Parts that cannot be parsed stay 0: for "2.5", the loop reads 2 and 5, then from_chars fails
    // on the empty rest and the patch stays 0.
    unsigned parts[3] = {0, 0, 0};
    std::string_view rest = app_config::version;
    for (unsigned& part : parts) {
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), part);
        if (error != std::errc())
            break;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        if (rest.starts_with('.'))
            rest.remove_prefix(1);
    }
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(app_config::product_name).c_str());
    webkit_application_info_set_version(info, static_cast<guint64>(parts[0]), static_cast<guint64>(parts[1]),
                                        static_cast<guint64>(parts[2]));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
}

// The page draws its own tooltips from the titles of its controls; the web view's would show the same text a
// second time, and keep it after a click or after the title changed.
gboolean no_native_tooltip(GtkWidget* view, gint, gint, gboolean, GtkTooltip*, gpointer) {
    // Stopping the emission keeps the web view's own handler from filling the tooltip; FALSE means
    // no tooltip is shown.
    g_signal_stop_emission_by_name(view, "query-tooltip");
    return FALSE;
}

} // namespace

Result<std::unique_ptr<MainWindow>> MainWindow::create(const AppContext& context, WindowStatePersistence& window_state,
                                                       const HostCallHandler& host_calls, const WebViewFolders& folders,
                                                       Automation automation, std::function<void()> on_page_loaded,
                                                       std::function<void()> on_closed) {
    // The private constructor makes every MainWindow go through create; self.get() stays valid for
    // the signals because the object lives on the heap.
    std::unique_ptr<MainWindow> self(new MainWindow());
    self->m_window_state = &window_state;
    self->m_on_page_loaded = std::move(on_page_loaded);
    self->m_on_closed = std::move(on_closed);

    auto data_manager = GObjectHandle<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr));
    self->m_context =
        GObjectHandle<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    if (!self->m_context)
        return fail(std::string(texts::web_context_failed));
    register_uri_schemes(self->m_context.get(), host_calls);
    if (automation == Automation::On) {
        webkit_web_context_set_automation_allowed(self->m_context.get(), TRUE);
        g_signal_connect(self->m_context.get(), "automation-started", G_CALLBACK(&MainWindow::on_automation_started),
                         self.get());
    }

    // WebKitGTK itself binds no zoom keys and no Ctrl+wheel zoom: those events reach the page, which
    // implements its own zoom setting.
    self->m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", self->m_context.get(),
                                                "is-controlled-by-automation", automation == Automation::On, nullptr));
    g_signal_connect(self->m_view, "decide-policy", G_CALLBACK(&refuse_foreign_navigation), nullptr);
    g_signal_connect(self->m_view, "close", G_CALLBACK(&MainWindow::on_web_view_close), self.get());
    g_signal_connect(self->m_view, "load-changed", G_CALLBACK(&MainWindow::on_load_changed), self.get());
    // Presses are recorded for start_dragging, which needs the button, root position and time of a
    // real event.
    g_signal_connect(self->m_view, "button-press-event", G_CALLBACK(&MainWindow::on_button_press), self.get());
    g_signal_connect(self->m_view, "query-tooltip", G_CALLBACK(&no_native_tooltip), nullptr);

    const auto& config = app_config::main_window;
    self->m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(self->m_window, std::string(config.title).c_str());
    gtk_window_set_default_size(self->m_window, config.width, config.height);
    GdkGeometry limits{};
    limits.min_width = config.min_width;
    limits.min_height = config.min_height;
    gtk_window_set_geometry_hints(self->m_window, nullptr, &limits, GDK_HINT_MIN_SIZE);
    if (const auto icon = icon_image(context))
        gtk_window_set_icon(self->m_window, icon.get());
    gtk_container_add(GTK_CONTAINER(self->m_window), GTK_WIDGET(self->m_view));
    g_signal_connect(self->m_window, "delete-event", G_CALLBACK(&MainWindow::on_delete), self.get());

    // Restored before gtk_widget_show_all, so the window is first shown with the saved state.
    window_state.restore(self->m_window, std::string(config.label));
    webkit_web_view_load_uri(self->m_view, (std::string(app_start_url) + std::string(config.page)).c_str());
    gtk_widget_show_all(GTK_WIDGET(self->m_window));
    return self;
}

MainWindow::~MainWindow() {
    if (m_window)
        gtk_widget_destroy(GTK_WIDGET(m_window));
}

void MainWindow::close() {
    // The page's answer, the deadline and the view's close signal may each arrive; only the first
    // one acts.
    if (m_closed)
        return;
    m_closed = true;
    // Cancelling makes on_page_flushed see G_IO_ERROR_CANCELLED and return without touching the
    // window again.
    if (m_flush_wait)
        g_cancellable_cancel(m_flush_wait.get());
    // The timer is removed so it cannot fire into a closed window; std::exchange zeroes the stored
    // id at the same time.
    if (m_flush_deadline != 0)
        g_source_remove(std::exchange(m_flush_deadline, 0));
    m_window_state->save();
    // m_window is nulled here, so bring_forward, start_dragging, toggle_maximize and the
    // destructor treat the window as gone; the view is destroyed with its container.
    gtk_widget_destroy(GTK_WIDGET(std::exchange(m_window, nullptr)));
    m_view = nullptr;
    if (m_on_closed)
        m_on_closed();
}

void MainWindow::request_close() {
    // A second request while an answer is awaited does nothing, so repeated delete-events start
    // one wait and one timer.
    if (m_closed || m_flush_wait)
        return;
    // The page answers once its pending saves have reached the core; a page without the hook (still
    // loading, or failed) answers at once.
    static constexpr const char* flush_script =
        "const flush = globalThis.quorvelFlushBeforeClose; if (flush) await flush(); return null;";
    m_flush_wait = GObjectHandle<GCancellable>::adopt(g_cancellable_new());
    // The deadline and the script start together; the first to finish calls close, which stops the
    // other.
    m_flush_deadline = g_timeout_add(close_answer_limit_ms, &MainWindow::on_flush_overdue, this);
    // Length -1 reads the script as a NUL-terminated string; the nulls pass no arguments, no world
    // name and no source URI.
    webkit_web_view_call_async_javascript_function(m_view, flush_script, -1, nullptr, nullptr, nullptr,
                                                   m_flush_wait.get(), &MainWindow::on_page_flushed, this);
}

void MainWindow::on_page_flushed(GObject* view, GAsyncResult* result, gpointer data) {
    GErrorHandle error;
    auto* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, error.out());
    if (value)
        g_object_unref(value);
    // A cancelled wait belongs to a window that is gone already.
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    // A script error still ends the wait: the window closes as asked.
    static_cast<MainWindow*>(data)->close();
}

gboolean MainWindow::on_flush_overdue(gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    // Zeroed first, because returning G_SOURCE_REMOVE already removes the source and close must
    // not remove it again.
    self.m_flush_deadline = 0;
    self.close();
    return G_SOURCE_REMOVE;
}

void MainWindow::bring_forward() {
    if (!m_window)
        return;
    gtk_window_deiconify(m_window);
    // Focus without showing: a hidden window stays hidden.
    if (gtk_widget_get_visible(GTK_WIDGET(m_window)))
        gtk_window_present(m_window);
}

void MainWindow::start_dragging() {
    // Without a recorded press there is no event to start the drag from, so nothing happens.
    if (!m_window || !m_last_press)
        return;
    gtk_window_begin_move_drag(m_window, static_cast<gint>(m_last_press->button), m_last_press->x_root,
                               m_last_press->y_root, m_last_press->time);
}

void MainWindow::toggle_maximize() {
    if (!m_window)
        return;
    if (gtk_window_is_maximized(m_window))
        gtk_window_unmaximize(m_window);
    else
        gtk_window_maximize(m_window);
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    // A load that finishes after close is ignored.
    if (event == WEBKIT_LOAD_FINISHED && !self.m_closed && self.m_on_page_loaded)
        self.m_on_page_loaded();
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<MainWindow*>(self)->request_close();
    // TRUE stops GTK's default handler from destroying the window, leaving that to close.
    return TRUE;
}

// The page itself, or an automation session ending, closes the view: that closing is already decided, and the
// automation waits for the window to be gone at once.
void MainWindow::on_web_view_close(WebKitWebView*, gpointer self) { static_cast<MainWindow*>(self)->close(); }

gboolean MainWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    // Only single presses are kept: double and triple clicks arrive as other event types and leave
    // the last press unchanged.
    if (event->type == GDK_BUTTON_PRESS)
        self.m_last_press =
            ButtonPress{event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time};
    return FALSE;
}

void MainWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    set_application_info(session);
    // Every automation request for a new view gets the one existing view, so the driver works on
    // the real window.
    g_signal_connect(session, "create-web-view", G_CALLBACK(&MainWindow::on_create_web_view), self);
}

WebKitWebView* MainWindow::on_create_web_view(WebKitAutomationSession*, gpointer self) {
    return static_cast<MainWindow*>(self)->m_view;
}

} // namespace quorvel::platform
