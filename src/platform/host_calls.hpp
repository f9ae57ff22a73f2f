// The host's own calls, reached by the page under names beginning "host/": the file dialogs, the
// application's version, moving or maximizing the window, and drawing a diagram in the diagrams' own view.
// Nothing else of the host is reachable.
#pragma once

#include "lib/invocation.hpp"
#include "platform/diagram_view.hpp"
#include "platform/dialogs.hpp"

#include <functional>
#include <string>

namespace quorvel::platform {

class MainWindow;

class HostCalls {
public:
    HostCalls(DialogLayer& dialogs, DiagramView& diagrams, std::function<MainWindow*()> window)
        : m_dialogs(dialogs), m_diagrams(diagrams), m_window(std::move(window)) {}

    // Answers a known host call through `resolve` and returns true; false for any other name.
    bool operator()(const std::string& name, const nlohmann::json& payload, Resolver resolve) const;

private:
    void show_dialog(DialogKind kind, const nlohmann::json& payload, Resolver resolve) const;

    DialogLayer& m_dialogs;
    DiagramView& m_diagrams;
    std::function<MainWindow*()> m_window;
};

} // namespace quorvel::platform
