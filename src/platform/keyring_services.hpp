// Hands the cloud commands the desktop's services: the Secret Service keyring and the default browser.
#pragma once

namespace quorvel::platform {

// Called once at start, before the first command arrives.
void install_desktop_cloud_services();

} // namespace quorvel::platform
