#include "platform/app.hpp"

#include "base/text.hpp"
#include "lib/app_config.hpp"
#include "platform/app_context.hpp"
#include "platform/diagram_view.hpp"
#include "platform/dialogs.hpp"
#include "platform/host_calls.hpp"
#include "platform/internal_error.hpp"
#include "platform/keyring_services.hpp"
#include "platform/main_window.hpp"
#include "platform/platform_texts.hpp"
#include "platform/single_instance.hpp"
#include "platform/window_state.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace quorvel {

namespace {

using namespace platform;

constexpr std::string_view automation_flag = "--automation";
// Automation runs only: where the scripted dialogs read their answers and log their requests.
constexpr const char* dialog_answers_variable = "QUORVEL_DIALOG_ANSWERS";
constexpr const char* dialog_log_variable = "QUORVEL_DIALOG_LOG";

std::filesystem::path app_folder(const char* base) {
    return std::filesystem::path(base) / std::string(app_config::identifier);
}

std::optional<std::filesystem::path> path_from_environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::filesystem::path(value);
}

} // namespace

int run(int argc, char** argv) {
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    const Automation automation = std::ranges::any_of(arguments.subspan(std::min<std::size_t>(1, arguments.size())),
                                                      [](const char* argument) { return argument == automation_flag; })
                                      ? Automation::On
                                      : Automation::Off;
    g_set_prgname(std::string(app_config::package_name).c_str());
    g_set_application_name(std::string(app_config::product_name).c_str());

    // 1. Single instance, before anything else exists. Automation runs are told apart by their
    // configuration folder, so that test runs side by side never hand over to one another.
    const std::filesystem::path config_folder = app_folder(g_get_user_config_dir());
    SingleInstance::Outcome outcome = SingleInstance::Outcome::Primary;
    auto instance = SingleInstance::claim(
        single_instance_name(automation == Automation::On ? config_folder.string() : std::string()), outcome);
    if (!instance)
        stop_on_internal_error(instance.error());
    if (outcome == SingleInstance::Outcome::HandedOver)
        return 0;

    // 2. Native dialogs; a test's script answers them only in automation runs.
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<DialogLayer> dialogs = make_start_folder_dialogs(
        automation == Automation::On ? make_scripted_dialogs(path_from_environment(dialog_answers_variable),
                                                             path_from_environment(dialog_log_variable))
                                     : make_native_dialogs([&window] { return window ? window->window() : nullptr; }),
        g_get_home_dir());

    // 3. Window state.
    WindowStatePersistence window_state(config_folder / ".window-state.json");

    // 4. The command dispatcher, with the host's own calls beside the commands; the cloud commands get
    // the desktop's keyring and browser before any call can arrive.
    install_desktop_cloud_services();
    DiagramView diagrams;
    const HostCalls host_calls(*dialogs, diagrams, [&window] { return window.get(); });
    const HostCallHandler host_call_handler = std::cref(host_calls);

    // 5. The application context, on its own thread.
    const AppContext context = build_app_context_on_its_thread();

    // 6. The window and the main loop.
    if (!gtk_init_check(nullptr, nullptr))
        stop_on_internal_error(fill(texts::running_failed, {texts::no_display}));
    const WebViewFolders folders{app_folder(g_get_user_data_dir()), app_folder(g_get_user_cache_dir())};
    // The diagrams' view starts once the window's page is in, so that it is ready before a page shows a
    // diagram and takes nothing from the window's own start; it goes with the window.
    auto created = MainWindow::create(
        context, window_state, host_call_handler, folders, automation, [&diagrams] { diagrams.prepare(); },
        [&diagrams] {
            diagrams.close();
            gtk_main_quit();
        });
    if (!created)
        stop_on_internal_error(fill(texts::running_failed, {created.error()}));
    window = std::move(*created);
    (*instance)->listen([&window] {
        if (window)
            window->bring_forward();
    });
    // The end of the desktop session (and a plain kill) closes the window as its close button does, so
    // what the page still holds is written first.
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT})
        g_unix_signal_add(
            signal_number,
            +[](gpointer data) -> gboolean {
                if (auto& open = *static_cast<std::unique_ptr<MainWindow>*>(data))
                    open->request_close();
                return G_SOURCE_CONTINUE;
            },
            &window);
    gtk_main();
    window.reset();
    return 0;
}

} // namespace quorvel
