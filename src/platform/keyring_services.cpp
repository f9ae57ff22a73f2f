/*
 * Builds the desktop keyring store and the default-browser launcher, and hands both, owned, to the
 * cloud commands' service registration.
 */
#include "platform/keyring_services.hpp"

#include "cloud/cloud_commands.hpp"
#include "platform/browser_launcher.hpp"
#include "platform/keyring_credential_store.hpp"

#include <memory>

namespace quorvel::platform {

void install_desktop_cloud_services() {
    cloud::install_cloud_services(std::make_unique<KeyringCredentialStore>(),
                                  std::make_unique<DefaultBrowserLauncher>());
}

} // namespace quorvel::platform
