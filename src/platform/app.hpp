// The process entry of the desktop host.
#pragma once

namespace quorvel {

// Builds the host in its fixed order (single instance, dialogs, window state, command dispatcher, the
// application context on its own thread) and runs the GTK main loop until the window closes. Returns
// the exit code: 0 after a normal end and for a start that handed over to the running instance. The
// only argument taken is "--automation" (driving by WebKitWebDriver); any other is ignored.
int run(int argc, char** argv);

} // namespace quorvel
