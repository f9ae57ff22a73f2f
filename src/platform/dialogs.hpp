// The native file dialogs behind a small interface: the page asks through the host calls
// "host/dialog_open" and "host/dialog_save"; automation runs answer from a script instead.
#pragma once

#include "base/result.hpp"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::platform {

struct DialogFilter {
    std::string name;
    // Without the dot; "*" stands for every file.
    std::vector<std::string> extensions;
};

struct DialogOptions {
    std::optional<std::string> title;
    std::vector<DialogFilter> filters;
    bool directory = false;
    bool multiple = false;
    // A file name, or a path whose folder the dialog starts in.
    std::optional<std::string> default_path;
    // Where the dialog opens unless `default_path` names a folder: chosen by the layer of start folders, never
    // by the page.
    std::optional<std::filesystem::path> start_folder;
};

enum class DialogKind { Open, Save };

// Reads the "options" object of a dialog call; the error names the option that is wrong.
Result<DialogOptions> read_dialog_options(const nlohmann::json& payload);

// null when cancelled, a path, or a list of paths when `multiple` was asked for.
using DialogAnswer = std::function<void(nlohmann::json)>;

class DialogLayer {
public:
    virtual ~DialogLayer() = default;
    // Answers exactly once, on the main thread, never before returning the main loop control.
    virtual void show(DialogKind kind, const DialogOptions& options, DialogAnswer answer) = 0;
};

// Gives every dialog a start folder before `inner` shows it: the folder last used by a dialog of the same
// purpose (the same kind, title and filters), as long as it exists, else `home`. Without one GTK's chooser
// opens on its list of recent files, where a typed path does nothing and nothing can be chosen.
std::unique_ptr<DialogLayer> make_start_folder_dialogs(std::unique_ptr<DialogLayer> inner, std::filesystem::path home);

// GtkFileChooserNative (the desktop portal when there is one), modal for `parent`.
std::unique_ptr<DialogLayer> make_native_dialogs(std::function<GtkWindow*()> parent);

// Automation runs only: the n-th dialog takes the n-th line of `answers` (one JSON value per line: null,
// a path, or a list of paths), read afresh for every dialog so that a test may add lines while the program
// runs; a missing line cancels. Each request is appended to `log` as one JSON line when a log is given, with
// the folder a real dialog would have started in.
std::unique_ptr<DialogLayer> make_scripted_dialogs(std::optional<std::filesystem::path> answers,
                                                   std::optional<std::filesystem::path> log);

} // namespace quorvel::platform
