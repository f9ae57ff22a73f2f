#include "platform/diagram_view.hpp"

#include "base/text.hpp"
#include "platform/navigation_policy.hpp"
#include "platform/platform_texts.hpp"
#include "platform/uri_schemes.hpp"

#include <utility>

namespace quorvel::platform {

namespace {

constexpr std::string_view drawer_page = "diagram-drawer.html";
// Mermaid lays its drawings out at their own size; the view's size only has to hold the widest of them.
constexpr int view_width = 1200;
constexpr int view_height = 900;

// The bounds of one drawing. Every template draws within a second and a diagram of some hundred nodes in a
// few; past these the drawing is taken for one that would hold the drawer for good.
constexpr guint drawing_seconds = 20;
constexpr guint drawer_memory_megabytes = 768;
// How often the drawer's memory is looked at, in seconds.
constexpr double memory_poll_seconds = 0.5;
// A drawing the drawer died in more often than this ends with the drawer's error.
constexpr unsigned drawer_deaths_per_drawing = 3;

// The page's drawer answers an object; the call hands it back as JSON text. The page's load ends before its
// module has run to its end, where it sets up the drawer, so a call may have to wait for that.
constexpr std::string_view draw_call =
    "const drawer = window.diagramDrawer ?? await new Promise((ready) => "
    "addEventListener('diagramdrawerready', () => ready(window.diagramDrawer), { once: true }));"
    "return await drawer.draw(JSON.parse(request));";

// What a drawing's answer is delivered to: the view's owner while it lives, and the view it was sent to.
struct Answer {
    std::weak_ptr<DiagramView*> owner;
    unsigned generation = 0;
};

// A web context of its own, whose web process is ended once it holds more than the drawer's memory.
GObjectHandle<WebKitWebContext> bounded_context() {
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, drawer_memory_megabytes);
    webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(memory, memory_poll_seconds);
    auto data = GObjectHandle<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
    auto context = GObjectHandle<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(g_object_new(
        WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(), "memory-pressure-settings", memory, nullptr)));
    webkit_memory_pressure_settings_free(memory);
    return context;
}

} // namespace

void DiagramView::draw(std::string request, Done done) {
    if (m_closed) {
        done(fail(std::string(texts::diagram_view_closed)));
        return;
    }
    m_waiting.push_back({std::move(request), std::move(done)});
    prepare();
    send_next();
}

void DiagramView::prepare() {
    if (m_view || m_replace || m_closed)
        return;
    ++m_generation;
    m_context = bounded_context();
    register_app_scheme(m_context.get());
    m_cancellable = GObjectHandle<GCancellable>::adopt(g_cancellable_new());
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), nullptr));
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(&refuse_foreign_navigation), nullptr);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(&DiagramView::on_load_changed), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(&DiagramView::on_load_failed), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(&DiagramView::on_terminated), this);
    m_window = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(m_window), view_width, view_height);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    gtk_widget_show_all(m_window);
    webkit_web_view_load_uri(m_view, (std::string(app_start_url) + std::string(drawer_page)).c_str());
}

void DiagramView::close() {
    m_closed = true;
    if (m_replace)
        g_source_remove(std::exchange(m_replace, 0));
    drop_view();
    const std::string reason(texts::diagram_view_closed);
    if (auto drawing = std::exchange(m_drawing, std::nullopt))
        drawing->done(fail(reason));
    for (auto& waiting : std::exchange(m_waiting, {}))
        waiting.done(fail(reason));
}

void DiagramView::drop_view() {
    if (m_time_bound)
        g_source_remove(std::exchange(m_time_bound, 0));
    if (m_cancellable)
        g_cancellable_cancel(m_cancellable.get());
    if (m_window) {
        g_signal_handlers_disconnect_by_data(m_view, this);
        gtk_widget_destroy(std::exchange(m_window, nullptr));
    }
    m_view = nullptr;
    m_loaded = false;
    m_cancellable.reset();
    m_context.reset();
}

// One drawing at a time, so that the bounds hold for that one drawing and, past them, the drawings behind
// it are not lost with the drawer.
void DiagramView::send_next() {
    if (!m_loaded || m_drawing || m_waiting.empty())
        return;
    m_drawing = std::move(m_waiting.front());
    m_waiting.pop_front();
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&arguments, "{sv}", "request", g_variant_new_string(m_drawing->request.c_str()));
    const std::string body(draw_call);
    webkit_web_view_call_async_javascript_function(
        m_view, body.c_str(), static_cast<gssize>(body.size()), g_variant_builder_end(&arguments), nullptr, nullptr,
        m_cancellable.get(), &DiagramView::on_drawn, new Answer{m_alive, m_generation});
    m_time_bound = g_timeout_add_seconds(drawing_seconds, &DiagramView::on_time_bound, this);
}

void DiagramView::finish(Result<std::string> answer) {
    if (m_time_bound)
        g_source_remove(std::exchange(m_time_bound, 0));
    if (auto drawing = std::exchange(m_drawing, std::nullopt))
        drawing->done(std::move(answer));
    send_next();
}

void DiagramView::end_drawer(Ending ending, std::string reason) {
    const bool was_loaded = std::exchange(m_loaded, false);
    if (m_time_bound)
        g_source_remove(std::exchange(m_time_bound, 0));
    // The first cause stays: a drawer ended for taking too long also reports that its process ended.
    if (!m_ending) {
        m_ending = ending;
        m_ending_reason = std::move(reason);
        m_ended_unloaded = !was_loaded;
    }
    if (!m_replace)
        m_replace = g_idle_add(&DiagramView::on_replace, this);
}

void DiagramView::replace_drawer() {
    const Ending ending = m_ending.value_or(Ending::Died);
    const std::string reason = std::exchange(m_ending_reason, {});
    m_ending.reset();
    drop_view();
    // A drawer that cannot even load its page (it dies at once, or the page fails) is not started again
    // and again: the drawings waiting end, and the next drawing tries anew.
    if (ending == Ending::LoadFailed ||
        (ending == Ending::Died && m_ended_unloaded && ++m_deaths_unloaded >= drawer_deaths_per_drawing)) {
        m_deaths_unloaded = 0;
        const std::string text = ending == Ending::LoadFailed ? reason : std::string(texts::diagram_view_ended);
        for (auto& waiting : std::exchange(m_waiting, {}))
            waiting.done(fail(text));
        return;
    }
    if (auto drawing = std::exchange(m_drawing, std::nullopt)) {
        if (ending == Ending::TookTooLong)
            drawing->done(fail(fill(texts::diagram_took_too_long, {std::to_string(drawing_seconds)})));
        else if (ending == Ending::TookTooMuchMemory)
            drawing->done(fail(fill(texts::diagram_took_too_much_memory, {std::to_string(drawer_memory_megabytes)})));
        else if (++drawing->deaths >= drawer_deaths_per_drawing)
            drawing->done(fail(std::string(texts::diagram_view_ended)));
        else
            m_waiting.push_front(std::move(*drawing));
    }
    // The new drawer is ready before the next diagram asks for it.
    prepare();
}

void DiagramView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& self = *static_cast<DiagramView*>(data);
    if (event != WEBKIT_LOAD_FINISHED || self.m_loaded)
        return;
    self.m_loaded = true;
    self.m_deaths_unloaded = 0;
    self.send_next();
}

gboolean DiagramView::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    static_cast<DiagramView*>(data)->end_drawer(Ending::LoadFailed, error ? std::string(error->message)
                                                                          : std::string(texts::diagram_view_closed));
    return TRUE;
}

void DiagramView::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    static_cast<DiagramView*>(data)->end_drawer(
        reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? Ending::TookTooMuchMemory : Ending::Died);
}

gboolean DiagramView::on_time_bound(gpointer data) {
    auto& self = *static_cast<DiagramView*>(data);
    self.m_time_bound = 0;
    self.end_drawer(Ending::TookTooLong);
    // Ends the drawer's process at once; its end is then reported like any other.
    webkit_web_view_terminate_web_process(self.m_view);
    return G_SOURCE_REMOVE;
}

gboolean DiagramView::on_replace(gpointer data) {
    auto& self = *static_cast<DiagramView*>(data);
    self.m_replace = 0;
    self.replace_drawer();
    return G_SOURCE_REMOVE;
}

void DiagramView::on_drawn(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    GErrorHandle error;
    auto value = GObjectHandle<JSCValue>::adopt(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
    const auto owner = answer->owner.lock();
    if (!owner)
        return;
    auto& self = **owner;
    // An answer from a drawer already replaced (or being replaced) belongs to no drawing any more: the
    // drawing it held was handed on or ended when the drawer went.
    if (answer->generation != self.m_generation || !self.m_loaded)
        return;
    // The drawer's page answers every drawing with an object, its errors included: no answer means the
    // drawer failed (its process ended before the view has noticed, say), and it is replaced like one that died.
    if (!value) {
        self.end_drawer(Ending::Died);
        return;
    }
    GCharHandle json(jsc_value_to_json(value.get(), 0));
    if (!json) {
        self.finish(fail(std::string(texts::diagram_not_answered)));
        return;
    }
    self.finish(std::string(json.get()));
}

} // namespace quorvel::platform
