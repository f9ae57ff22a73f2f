#include "platform/navigation_policy.hpp"

#include "platform/uri_schemes.hpp"

namespace quorvel::platform {

bool navigation_allowed(std::string_view uri) {
    return uri.starts_with(app_start_url) || uri == "about:blank" || uri == "about:srcdoc";
}

gboolean refuse_foreign_navigation(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    // The page never opens windows, and its view never leaves the application origin: a dropped file
    // the page does not take, a link or a script navigation elsewhere is refused.
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !uri || !navigation_allowed(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

} // namespace quorvel::platform
