/*
 * Reads a dialog call's options from JSON and supplies three dialog layers: one that picks a start
 * folder per purpose and wraps another layer, one that shows GTK's native file chooser, and one
 * that answers from a file of JSON lines. The start-folder layer derives a purpose key from the
 * options, fills in `start_folder`, and hands its inner layer a wrapped answer that records the
 * parent folder of whatever path comes back. The native layer gives a heap `Pending` to the
 * "response" signal, whose handler takes ownership and frees it. The scripted layer answers from
 * an idle callback, so every answer arrives from the main loop after `show` has returned.
 */
#include "platform/dialogs.hpp"

#include "base/text.hpp"
#include "platform/glib_handles.hpp"
#include "platform/platform_texts.hpp"

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace quorvel::platform {

namespace {

// Builds the error naming the option `key` and the kind of value it wanted, filled into the shared
// text.
Error invalid_option(std::string_view key, std::string_view wanted) {
    return fail(fill(texts::invalid_dialog_option, {key, wanted}));
}

// A missing key and an explicit null both mean "not given". Any other non-string is an error
// rather than being converted, so {"title": 5} fails and names "title".
Result<std::optional<std::string>> optional_text(const nlohmann::json& options, const char* key) {
    const auto found = options.find(key);
    if (found == options.end() || found->is_null())
        return std::optional<std::string>();
    if (!found->is_string())
        return invalid_option(key, texts::wanted_string);
    return std::optional<std::string>(found->get<std::string>());
}

// Absent or null reads as false; a number such as 1 is rejected, not taken as true.
Result<bool> optional_flag(const nlohmann::json& options, const char* key) {
    const auto found = options.find(key);
    if (found == options.end() || found->is_null())
        return false;
    if (!found->is_boolean())
        return invalid_option(key, texts::wanted_boolean);
    return found->get<bool>();
}

// Each entry must be an object with a string "name" and an array "extensions" holding only
// strings. The first entry that breaks this fails the whole list, so no partial set of filters
// reaches a dialog. An empty "extensions" array is accepted.
Result<std::vector<DialogFilter>> read_filters(const nlohmann::json& options) {
    std::vector<DialogFilter> filters;
    const auto found = options.find("filters");
    if (found == options.end() || found->is_null())
        return filters;
    if (!found->is_array())
        return invalid_option("filters", texts::wanted_list);
    for (const auto& entry : *found) {
        // `find` is only called on objects; for anything else both iterators are `end()`, so the
        // check below rejects the entry.
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        const auto extensions = entry.is_object() ? entry.find("extensions") : entry.end();
        if (!entry.is_object() || name == entry.end() || !name->is_string() || extensions == entry.end() ||
            !extensions->is_array())
            return invalid_option("filters", texts::wanted_filters);
        DialogFilter filter{name->get<std::string>(), {}};
        for (const auto& extension : *extensions) {
            if (!extension.is_string())
                return invalid_option("filters", texts::wanted_filters);
            filter.extensions.push_back(extension.get<std::string>());
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

// GTK 3 matches patterns case-sensitively; "*.[mM][dD]" lets "NOTES.MD" through as well.
std::string pattern_for(std::string_view extension) {
    // A lone "*" means every file, so it becomes the bare pattern with no "*." in front.
    if (extension == "*")
        return "*";
    std::string pattern = "*.";
    // Traced: "tar.gz" gives "*.[tT][aA][rR].[gG][zZ]". Bytes that `isalpha` rejects, such as
    // digits and dots, are copied as they are.
    for (const char c : extension) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalpha(byte)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(byte));
            pattern += static_cast<char>(std::toupper(byte));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            // Taken literally: an extension names a file ending, never a wildcard of its own.
            pattern += '[';
            pattern += c;
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

// Absent optional strings become null rather than being left out, so every entry has the same
// keys. The same shape serves the scripted log and the purpose key.
nlohmann::json options_as_json(DialogKind kind, const DialogOptions& options) {
    auto filters = nlohmann::json::array();
    for (const auto& filter : options.filters)
        filters.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
    nlohmann::json entry = {
        {"kind", kind == DialogKind::Open ? "open" : "save"},
        {"filters", std::move(filters)},
        {"directory", options.directory},
        {"multiple", options.multiple},
    };
    entry["title"] = options.title ? nlohmann::json(*options.title) : nlohmann::json();
    entry["defaultPath"] = options.default_path ? nlohmann::json(*options.default_path) : nlohmann::json();
    entry["startFolder"] = options.start_folder ? nlohmann::json(options.start_folder->string()) : nlohmann::json();
    return entry;
}

// Dialogs of one purpose share a start folder: the page asks each with the same kind, title and filters.
std::string purpose_of(DialogKind kind, const DialogOptions& options) {
    // Dropping "defaultPath" lets dialogs that differ only in the suggested file share a folder.
    // "directory" and "multiple" stay in the key, so a folder dialog and a file dialog with the
    // same title keep separate folders.
    nlohmann::json purpose = options_as_json(kind, options);
    purpose.erase("defaultPath");
    purpose.erase("startFolder");
    // nlohmann's default object keeps its keys sorted, so equal options always dump to the same
    // text.
    return purpose.dump();
}

// The folder to start in next time: the one holding the chosen file or folder, so that a chosen folder shows
// among its neighbours.
std::optional<std::filesystem::path> folder_of_answer(const nlohmann::json& answer) {
    // For a list, only the first path counts. null, an empty list or any non-string gives no
    // folder, so a cancelled dialog leaves the remembered folder unchanged.
    const nlohmann::json* chosen = answer.is_array() && !answer.empty() ? &answer.front() : &answer;
    if (!chosen->is_string())
        return std::nullopt;
    // "/home/u/notes/a.md" gives "/home/u/notes"; a chosen folder "/home/u/notes" gives "/home/u".
    const std::filesystem::path folder = std::filesystem::path(chosen->get<std::string>()).parent_path();
    // A bare name such as "a.md" has an empty parent and is not remembered.
    if (folder.empty())
        return std::nullopt;
    return folder;
}

class StartFolderDialogs final : public DialogLayer {
public:
    StartFolderDialogs(std::unique_ptr<DialogLayer> inner, std::filesystem::path home)
        : m_inner(std::move(inner)), m_home(std::move(home)) {}

    void show(DialogKind kind, const DialogOptions& options, DialogAnswer answer) override {
        std::string purpose = purpose_of(kind, options);
        DialogOptions started = options;
        started.start_folder = start_for(purpose);
        // The answer captures `this`, so the layer must outlive every dialog it has shown. The
        // folder is recorded before the page receives the answer.
        m_inner->show(kind, started,
                      [this, purpose = std::move(purpose), answer = std::move(answer)](nlohmann::json result) {
                          if (const auto folder = folder_of_answer(result))
                              m_last[purpose] = *folder;
                          answer(std::move(result));
                      });
    }

private:
    // A remembered folder that no longer is a directory falls back to `m_home`. The `error_code`
    // overload keeps `is_directory` from throwing; a failed check counts as "not a directory".
    std::filesystem::path start_for(const std::string& purpose) const {
        const auto found = m_last.find(purpose);
        std::error_code error;
        if (found != m_last.end() && std::filesystem::is_directory(found->second, error))
            return found->second;
        return m_home;
    }

    std::unique_ptr<DialogLayer> m_inner;
    std::filesystem::path m_home;
    // Kept only in memory, keyed by the text from `purpose_of`.
    std::map<std::string, std::filesystem::path> m_last;
};

class NativeDialogs final : public DialogLayer {
public:
    explicit NativeDialogs(std::function<GtkWindow*()> parent) : m_parent(std::move(parent)) {}

    void show(DialogKind kind, const DialogOptions& options, DialogAnswer answer) override {
        // Save wins over `directory`: a save dialog with `directory` set still saves a file.
        const GtkFileChooserAction action = kind == DialogKind::Save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                            : options.directory      ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                     : GTK_FILE_CHOOSER_ACTION_OPEN;
        // Heap-allocated because it must outlive `show`; `on_response` takes it over. The dialog
        // handle adopts the chooser's reference.
        auto* pending = new Pending{
            GObjectHandle<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
                options.title ? options.title->c_str() : nullptr, m_parent(), action, nullptr, nullptr)),
            options.multiple && kind == DialogKind::Open,
            std::move(answer),
        };
        auto* chooser = GTK_FILE_CHOOSER(pending->dialog.get());
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pending->dialog.get()), TRUE);
        gtk_file_chooser_set_select_multiple(chooser, pending->multiple);
        if (kind == DialogKind::Save)
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        for (const auto& filter : options.filters) {
            GtkFileFilter* file_filter = gtk_file_filter_new();
            gtk_file_filter_set_name(file_filter, filter.name.c_str());
            for (const auto& extension : filter.extensions)
                gtk_file_filter_add_pattern(file_filter, pattern_for(extension).c_str());
            gtk_file_chooser_add_filter(chooser, file_filter);
        }
        // Opened on its list of recent files instead, GTK's own chooser hands a key that opens its location
        // field to that field before the field is realized (the Gtk-CRITICAL "WIDGET_REALIZED_FOR_EVENT"),
        // and nothing there can be chosen.
        if (options.start_folder)
            gtk_file_chooser_set_current_folder(chooser, options.start_folder->c_str());
        // Applied after the start folder, so an absolute default path overrides it.
        if (options.default_path)
            apply_default_path(chooser, kind, options, *options.default_path);

        g_signal_connect(pending->dialog.get(), "response", G_CALLBACK(&NativeDialogs::on_response), pending);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(pending->dialog.get()));
    }

private:
    struct Pending {
        GObjectHandle<GtkFileChooserNative> dialog;
        bool multiple = false;
        DialogAnswer answer;
    };

    // A relative path in a save dialog becomes the suggested name; in an open dialog it is
    // ignored, and the start folder stays. For an absolute path, a save dialog splits it:
    // "/home/u/doc.md" opens "/home/u" with the name "doc.md". A folder dialog opens the path
    // itself, and a file dialog selects that file.
    static void apply_default_path(GtkFileChooser* chooser, DialogKind kind, const DialogOptions& options,
                                   const std::string& default_path) {
        const std::filesystem::path path(default_path);
        if (!path.is_absolute()) {
            if (kind == DialogKind::Save)
                gtk_file_chooser_set_current_name(chooser, default_path.c_str());
            return;
        }
        if (kind == DialogKind::Save) {
            gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
            gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
        } else if (options.directory) {
            gtk_file_chooser_set_current_folder(chooser, path.c_str());
        } else {
            gtk_file_chooser_set_filename(chooser, path.c_str());
        }
    }

    static void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
        // Owned from here, so the `Pending` and its dialog handle are released when the handler
        // returns.
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        nlohmann::json result;
        // Any response other than accept, such as cancel or closing the dialog, leaves `result`
        // null.
        if (response == GTK_RESPONSE_ACCEPT) {
            GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
            auto paths = nlohmann::json::array();
            for (GSList* item = files; item; item = item->next)
                paths.push_back(static_cast<const char*>(item->data));
            // The names are copied into the JSON first, so the list and its strings can be freed
            // here.
            g_slist_free_full(files, g_free);
            // With `multiple` the answer is always a list, possibly empty; otherwise it is the
            // first path, or null if there is none.
            if (pending->multiple)
                result = std::move(paths);
            else if (!paths.empty())
                result = paths.front();
        }
        pending->answer(std::move(result));
    }

    std::function<GtkWindow*()> m_parent;
};

class ScriptedDialogs final : public DialogLayer {
public:
    ScriptedDialogs(std::optional<std::filesystem::path> answers, std::optional<std::filesystem::path> log)
        : m_answers(std::move(answers)), m_log(std::move(log)) {}

    void show(DialogKind kind, const DialogOptions& options, DialogAnswer answer) override {
        if (m_log) {
            // Opened in append mode for each request, so each line is written out before the
            // dialog is answered. The replace handler turns bytes that are not UTF-8 into
            // replacement characters instead of throwing.
            std::ofstream log(*m_log, std::ios::app | std::ios::binary);
            log << options_as_json(kind, options).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                << '\n';
        }
        // The answer is picked now, so the n-th call to `show` takes the n-th line, whenever its
        // idle callback runs.
        auto* pending = new Pending{next_answer(), std::move(answer)};
        // Answered from the main loop, as a real dialog would be.
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            +[](gpointer data) -> gboolean {
                std::unique_ptr<Pending> owned(static_cast<Pending*>(data));
                owned->answer(std::move(owned->result));
                return G_SOURCE_REMOVE;
            },
            pending, nullptr);
    }

private:
    struct Pending {
        nlohmann::json result;
        DialogAnswer answer;
    };

    nlohmann::json next_answer() {
        // The counter rises even when there is no answers file, so every call uses up one index.
        const std::size_t index = m_used++;
        if (!m_answers)
            return nullptr;
        // Reopened and read from the top for every dialog, so lines added while the program runs
        // are seen.
        std::ifstream stream(*m_answers, std::ios::binary);
        std::string line;
        for (std::size_t current = 0; std::getline(stream, line); ++current) {
            if (current == index) {
                // Parsed without exceptions; a line that is not JSON gives null and cancels, just
                // as a missing line does.
                auto value = nlohmann::json::parse(line, nullptr, false);
                return value.is_discarded() ? nlohmann::json() : value;
            }
        }
        return nullptr;
    }

    std::optional<std::filesystem::path> m_answers;
    std::optional<std::filesystem::path> m_log;
    std::size_t m_used = 0;
};

} // namespace

// The payload must be an object. A missing or null "options" gives all defaults: no title, no
// filters, and both flags false. `start_folder` is never read from the payload.
Result<DialogOptions> read_dialog_options(const nlohmann::json& payload) {
    DialogOptions options;
    if (!payload.is_object())
        return fail(std::string(texts::dialog_arguments_not_object));
    const auto found = payload.find("options");
    if (found == payload.end() || found->is_null())
        return options;
    if (!found->is_object())
        return invalid_option("options", texts::wanted_object);
    const nlohmann::json& given = *found;
    options.title = QUORVEL_TRY(optional_text(given, "title"));
    options.default_path = QUORVEL_TRY(optional_text(given, "defaultPath"));
    options.directory = QUORVEL_TRY(optional_flag(given, "directory"));
    options.multiple = QUORVEL_TRY(optional_flag(given, "multiple"));
    options.filters = QUORVEL_TRY(read_filters(given));
    return options;
}

std::unique_ptr<DialogLayer> make_start_folder_dialogs(std::unique_ptr<DialogLayer> inner, std::filesystem::path home) {
    return std::make_unique<StartFolderDialogs>(std::move(inner), std::move(home));
}

std::unique_ptr<DialogLayer> make_native_dialogs(std::function<GtkWindow*()> parent) {
    return std::make_unique<NativeDialogs>(std::move(parent));
}

std::unique_ptr<DialogLayer> make_scripted_dialogs(std::optional<std::filesystem::path> answers,
                                                   std::optional<std::filesystem::path> log) {
    return std::make_unique<ScriptedDialogs>(std::move(answers), std::move(log));
}

} // namespace quorvel::platform
