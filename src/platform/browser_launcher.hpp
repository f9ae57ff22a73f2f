// Opens addresses in the user's default browser (the desktop's handler for the address's scheme).
#pragma once

#include "cloud/cloud_env.hpp"

namespace quorvel::platform {

class DefaultBrowserLauncher final : public cloud::BrowserLauncher {
public:
    Result<void> open(const std::string& url) override;
};

} // namespace quorvel::platform
