/*
 * Keeps each window's geometry and flags as a JSON object keyed by window label. The constructor
 * reads the file once into m_saved. restore applies a saved entry to a new window and connects
 * signals that keep a Followed record in m_followed current. save lays the followed records over
 * m_saved and writes the whole map atomically. Size and position are each read, kept and written
 * only as complete pairs.
 */
#include "platform/window_state.hpp"

#include "base/atomic_file.hpp"
#include "platform/glib_handles.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace quorvel::platform {

namespace {

// Sizes and coordinates beyond what X11 can express are treated as broken.
constexpr int coordinate_limit = std::numeric_limits<std::int16_t>::max();

// Reads as int64 so that large values are range-checked before narrowing to int. A missing key, a
// non-integer or an out-of-range value gives nullopt, so a width of 0 or 40000 is rejected against
// 1..32767.
std::optional<int> read_int(const nlohmann::json& object, const char* key, int low, int high) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    const auto value = found->get<std::int64_t>();
    if (value < low || value > high)
        return std::nullopt;
    return static_cast<int>(value);
}

// A missing key or a value that is not a boolean gives the fallback.
bool read_bool(const nlohmann::json& object, const char* key, bool fallback) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

// True when the rectangle overlaps any monitor at all. For example, x=3000 on a single monitor
// 1920 wide meets none, and no display also gives false.
bool rectangle_on_a_monitor(int x, int y, int width, int height) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return false;
    const GdkRectangle window_area{x, y, width, height};
    for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
        GdkRectangle monitor_area;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, index), &monitor_area);
        if (gdk_rectangle_intersect(&window_area, &monitor_area, nullptr))
            return true;
    }
    return false;
}

} // namespace

std::map<std::string, WindowState> parse_window_states(std::string_view text) {
    std::map<std::string, WindowState> states;
    // With exceptions off, broken JSON yields a discarded value, which fails the is_object check
    // and so gives an empty map.
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object())
        return states;
    for (const auto& [label, entry] : document.items()) {
        if (!entry.is_object())
            continue;
        WindowState state;
        state.width = read_int(entry, "width", 1, coordinate_limit);
        state.height = read_int(entry, "height", 1, coordinate_limit);
        // A lone width or height is dropped, so that a half-known size is never applied; x and y
        // follow the same rule below.
        if (!state.width || !state.height)
            state.width = state.height = std::nullopt;
        state.x = read_int(entry, "x", -coordinate_limit, coordinate_limit);
        state.y = read_int(entry, "y", -coordinate_limit, coordinate_limit);
        if (!state.x || !state.y)
            state.x = state.y = std::nullopt;
        state.maximized = read_bool(entry, "maximized", false);
        state.visible = read_bool(entry, "visible", true);
        state.decorated = read_bool(entry, "decorated", true);
        state.fullscreen = read_bool(entry, "fullscreen", false);
        states.emplace(label, state);
    }
    return states;
}

std::string format_window_states(const std::map<std::string, WindowState>& states) {
    auto document = nlohmann::json::object();
    for (const auto& [label, state] : states) {
        auto entry = nlohmann::json::object();
        if (state.width && state.height) {
            entry["width"] = *state.width;
            entry["height"] = *state.height;
        }
        if (state.x && state.y) {
            entry["x"] = *state.x;
            entry["y"] = *state.y;
        }
        entry["maximized"] = state.maximized;
        entry["visible"] = state.visible;
        entry["decorated"] = state.decorated;
        entry["fullscreen"] = state.fullscreen;
        document[label] = std::move(entry);
    }
    // Written with an indent of two spaces per level.
    return document.dump(2);
}

WindowStatePersistence::WindowStatePersistence(std::filesystem::path file) : m_file(std::move(file)) {
    gchar* contents = nullptr;
    gsize size = 0;
    // A missing or unreadable file leaves m_saved empty, so nothing is restored.
    if (!g_file_get_contents(m_file.c_str(), &contents, &size, nullptr))
        return;
    // Owns the GLib buffer and frees it when the constructor returns.
    const GCharHandle owned(contents);
    m_saved = parse_window_states(std::string_view(contents, size));
}

void WindowStatePersistence::restore(GtkWindow* window, const std::string& label) {
    // operator[] creates the entry on first use. The record's address is then stable for the
    // signal handlers, because it is a map node.
    Followed& followed = m_followed[label];
    followed.window = window;
    if (const auto saved = m_saved.find(label); saved != m_saved.end()) {
        const WindowState& state = saved->second;
        // Starting from the saved state keeps that geometry if the window never changes before
        // save.
        followed.state = state;
        if (state.width && state.height)
            gtk_window_resize(window, *state.width, *state.height);
        // A position from a monitor that is gone would put the window out of reach.
        if (state.x && state.y &&
            rectangle_on_a_monitor(*state.x, *state.y, state.width.value_or(1), state.height.value_or(1)))
            gtk_window_move(window, *state.x, *state.y);
        gtk_window_set_decorated(window, state.decorated);
        if (state.maximized)
            gtk_window_maximize(window);
        if (state.fullscreen)
            gtk_window_fullscreen(window);
    }
    // The window is shown whatever the file says: the state is sampled while the window closes, when it
    // is always visible, and a hidden only window could never be brought back.
    followed.state.visible = true;

    g_signal_connect(window, "configure-event", G_CALLBACK(&WindowStatePersistence::on_configure), &followed);
    g_signal_connect(window, "window-state-event", G_CALLBACK(&WindowStatePersistence::on_window_state), &followed);
    g_signal_connect(window, "destroy",
                     G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<Followed*>(data)->window = nullptr; }),
                     &followed);
}

// While the window is maximized or in full screen, the last normal size and position are kept.
// on_window_state sets the flags that decide this.
gboolean WindowStatePersistence::on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
    auto& followed = *static_cast<Followed*>(data);
    // Only the normal geometry is kept, so that a window maximized at exit comes back maximized and
    // still restores to the size it had before.
    if (!followed.state.maximized && !followed.state.fullscreen) {
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
        gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
        gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
        followed.state.width = width;
        followed.state.height = height;
        followed.state.x = x;
        followed.state.y = y;
    }
    return FALSE;
}

gboolean WindowStatePersistence::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto& followed = *static_cast<Followed*>(data);
    // Each event replaces both flags from the window's new state bits.
    followed.state.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    followed.state.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
}

void WindowStatePersistence::save() {
    // Starting from m_saved keeps the entries of labels that were not restored in this run.
    std::map<std::string, WindowState> states = m_saved;
    for (auto& [label, followed] : m_followed) {
        // The window pointer is cleared on destroy, so a destroyed window keeps the decorated and
        // visible values it last recorded.
        if (followed.window) {
            followed.state.decorated = gtk_window_get_decorated(followed.window);
            followed.state.visible = gtk_widget_get_visible(GTK_WIDGET(followed.window));
        }
        states[label] = followed.state;
    }
    std::error_code ignored;
    // A folder that cannot be created, like a failed write, is ignored.
    std::filesystem::create_directories(m_file.parent_path(), ignored);
    (void)write_file_atomically(m_file, format_window_states(states));
}

} // namespace quorvel::platform
