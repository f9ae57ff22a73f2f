/*
 * Dispatches the page's host calls by name to file dialogs, the app version, window dragging and
 * maximizing, and diagram drawing, answering each through its resolver. An unknown name returns
 * false and leaves `resolve` unused. A known name returns true, after answering at once or after
 * passing `resolve` on to the dialog layer or the diagram view, which answer later from their own
 * callbacks.
 */
#include "platform/host_calls.hpp"

#include "lib/app_config.hpp"
#include "lib/command_table.hpp"
#include "platform/main_window.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace quorvel::platform {

namespace {

enum class HostCall { DialogOpen, DialogSave, AppVersion, StartDragging, ToggleMaximize, DrawDiagram };

struct HostCallName {
    std::string_view name;
    HostCall call;
};

// Searched in order by exact name on every call.
constexpr HostCallName host_call_names[] = {
    {"host/dialog_open", HostCall::DialogOpen},         {"host/dialog_save", HostCall::DialogSave},
    {"host/app_version", HostCall::AppVersion},         {"host/start_dragging", HostCall::StartDragging},
    {"host/toggle_maximize", HostCall::ToggleMaximize}, {"host/draw_diagram", HostCall::DrawDiagram},
};

// Paths that are not UTF-8 have their stray bytes replaced rather than failing the answer.
Reply success(const nlohmann::json& value) {
    // Compact output with no indent, and non-ASCII characters are not escaped.
    return json_reply(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace

bool HostCalls::operator()(const std::string& name, const nlohmann::json& payload, Resolver resolve) const {
    const auto* found = std::find_if(std::begin(host_call_names), std::end(host_call_names),
                                     [&](const HostCallName& entry) { return entry.name == name; });
    if (found == std::end(host_call_names))
        return false;
    // Looked up on every call. With no window, dragging and maximizing do nothing but are still
    // answered with null, so the page's call never stays unanswered.
    MainWindow* window = m_window();
    switch (found->call) {
    case HostCall::DialogOpen: show_dialog(DialogKind::Open, payload, std::move(resolve)); return true;
    case HostCall::DialogSave: show_dialog(DialogKind::Save, payload, std::move(resolve)); return true;
    case HostCall::AppVersion: resolve(success(app_config::version)); return true;
    case HostCall::StartDragging:
        if (window)
            window->start_dragging();
        resolve(success(nullptr));
        return true;
    case HostCall::ToggleMaximize:
        if (window)
            window->toggle_maximize();
        resolve(success(nullptr));
        return true;
    case HostCall::DrawDiagram:
        // The whole payload is sent as JSON text. The drawer's answer is already JSON text, so it
        // is passed to the reply without being parsed again, and an error becomes a failure reply.
        m_diagrams.draw(payload.dump(), [resolve = std::move(resolve)](Result<std::string> drawn) {
            resolve(drawn ? json_reply(std::move(*drawn)) : failure_reply(drawn.error()));
        });
        return true;
    }
    // Reached only for a table entry whose kind has no case above.
    return false;
}

void HostCalls::show_dialog(DialogKind kind, const nlohmann::json& payload, Resolver resolve) const {
    // Bad options are answered at once with the failure, and no dialog is shown; otherwise the
    // answer (null, a path or a list) is serialized as a success.
    auto options = read_dialog_options(payload);
    if (!options) {
        resolve(failure_reply(options.error()));
        return;
    }
    m_dialogs.show(kind, *options, [resolve = std::move(resolve)](nlohmann::json answer) { resolve(success(answer)); });
}

} // namespace quorvel::platform
