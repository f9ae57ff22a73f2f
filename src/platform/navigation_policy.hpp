// Where the app's web views may go: the application origin only. The window's view and the diagrams' view
// both take this policy.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace quorvel::platform {

// Whether a navigation may happen: only the application origin, and the empty documents of frames.
bool navigation_allowed(std::string_view uri);

// A web view's "decide-policy" handler that refuses new windows and every navigation navigation_allowed refuses.
gboolean refuse_foreign_navigation(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer);

} // namespace quorvel::platform
