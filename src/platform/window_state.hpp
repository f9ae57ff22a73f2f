// The window's geometry and flags, kept in ".window-state.json" between starts: restored when a window is
// created and written when the application ends. A missing, unreadable or broken file only means that no
// state is restored.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::platform {

struct WindowState {
    // The size and position the window has when it is neither maximized nor in full screen.
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> x;
    std::optional<int> y;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
};

// Reads the states by window label from the file's text; anything unreadable is left out.
std::map<std::string, WindowState> parse_window_states(std::string_view text);
std::string format_window_states(const std::map<std::string, WindowState>& states);

class WindowStatePersistence {
public:
    explicit WindowStatePersistence(std::filesystem::path file);
    WindowStatePersistence(const WindowStatePersistence&) = delete;
    WindowStatePersistence& operator=(const WindowStatePersistence&) = delete;

    // Applies the saved state of `label` to a window that is not shown yet, then follows its changes.
    void restore(GtkWindow* window, const std::string& label);
    // Writes the states of every followed window. A failure is ignored: the application ends all the same.
    void save();

private:
    struct Followed {
        GtkWindow* window = nullptr;
        WindowState state;
    };
    static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer followed);
    static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer followed);

    std::filesystem::path m_file;
    std::map<std::string, WindowState> m_saved;
    // Node-based, so the pointers handed to the signal handlers stay valid.
    std::map<std::string, Followed> m_followed;
};

} // namespace quorvel::platform
