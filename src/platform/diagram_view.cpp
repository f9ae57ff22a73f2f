#include "platform/diagram_view.hpp"

#include "platform/main_window.hpp"
#include "platform/platform_texts.hpp"
#include "platform/uri_schemes.hpp"

#include <utility>

namespace quorvel::platform {

namespace {

constexpr std::string_view drawer_page = "diagram-drawer.html";
// Mermaid lays its drawings out at their own size; the view's size only has to hold the widest of them.
constexpr int view_width = 1200;
constexpr int view_height = 900;

// The page's drawer answers an object; the call hands it back as JSON text.
constexpr std::string_view draw_call = "return await window.diagramDrawer.draw(JSON.parse(request));";

} // namespace

void DiagramView::draw(std::string request, Done done) {
    prepare();
    if (!m_loaded) {
        m_waiting.push_back({std::move(request), std::move(done)});
        return;
    }
    run(std::move(request), std::move(done));
}

void DiagramView::prepare() {
    if (m_view)
        return;
    m_context = GObjectHandle<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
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

void DiagramView::close() { stop(std::string(texts::diagram_view_closed)); }

// Ends the waiting calls with `reason` and lets the view go; the calls it was drawing end cancelled.
void DiagramView::stop(const std::string& reason) {
    if (m_cancellable)
        g_cancellable_cancel(m_cancellable.get());
    for (auto& waiting : std::exchange(m_waiting, {}))
        waiting.done(fail(reason));
    if (m_window) {
        g_signal_handlers_disconnect_by_data(m_view, this);
        gtk_widget_destroy(std::exchange(m_window, nullptr));
    }
    m_view = nullptr;
    m_loaded = false;
    m_cancellable.reset();
    m_context.reset();
}

void DiagramView::run(std::string request, Done done) {
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&arguments, "{sv}", "request", g_variant_new_string(request.c_str()));
    const std::string body(draw_call);
    webkit_web_view_call_async_javascript_function(
        m_view, body.c_str(), static_cast<gssize>(body.size()), g_variant_builder_end(&arguments), nullptr, nullptr,
        m_cancellable.get(), &DiagramView::on_drawn, new Done(std::move(done)));
}

void DiagramView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& self = *static_cast<DiagramView*>(data);
    if (event != WEBKIT_LOAD_FINISHED || self.m_loaded || !self.m_view)
        return;
    self.m_loaded = true;
    for (auto& waiting : std::exchange(self.m_waiting, {}))
        self.run(std::move(waiting.request), std::move(waiting.done));
}

gboolean DiagramView::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    static_cast<DiagramView*>(data)->stop(error ? std::string(error->message)
                                                : std::string(texts::diagram_view_closed));
    return TRUE;
}

void DiagramView::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    static_cast<DiagramView*>(data)->stop(std::string(texts::diagram_view_ended));
}

void DiagramView::on_drawn(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    GErrorHandle error;
    auto value = GObjectHandle<JSCValue>::adopt(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
    if (!value) {
        (*done)(fail(error.text()));
        return;
    }
    GCharHandle json(jsc_value_to_json(value.get(), 0));
    if (!json) {
        (*done)(fail(std::string(texts::diagram_not_answered)));
        return;
    }
    (*done)(std::string(json.get()));
}

} // namespace quorvel::platform
