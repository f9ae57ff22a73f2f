// Where the cloud lives: the identity provider's authority, the public client's identifier and the backup
// service's base address. The program's values are fixed when it is built (CMake cache values
// QUORVEL_CLOUD_AUTHORITY, QUORVEL_CLOUD_CLIENT_ID, QUORVEL_CLOUD_API_BASE); tests make their own to reach
// peers on the loopback interface. A build of the whole program for the end-to-end cloud test also fixes
// a CA file and a shorter wait for the browser (QUORVEL_CLOUD_CA_FILE, QUORVEL_CLOUD_REDIRECT_TIMEOUT_SECONDS);
// a normal build trusts the system's store and waits 300 seconds.
#pragma once

#include <chrono>
#include <string>

namespace quorvel::cloud {

struct CloudConfig {
    // HTTPS address with the tenant path, no trailing "/"; the endpoints "/oauth2/v2.0/..." lie below it.
    std::string authority;
    // The public client's identifier, a GUID in its 36-character form.
    std::string client_id;
    // HTTPS address whose path is "/api", no trailing "/".
    std::string api_base;
    // A file of trusted CA certificates used instead of the system's store; empty for the system's store.
    std::string ca_file;
    // How long the sign-in waits for the browser to come back.
    std::chrono::milliseconds redirect_timeout = std::chrono::seconds(300);
    // A request gives up when its connection (the TLS handshake included) is not up within this time...
    std::chrono::milliseconds connect_timeout = std::chrono::seconds(20);
    // ...or when fewer than one byte a second arrives for this long (whole seconds).
    std::chrono::seconds stall_timeout = std::chrono::seconds(30);
    // How long a refresh waits for another process of the user to release the lock file.
    std::chrono::milliseconds lock_timeout = std::chrono::seconds(90);
};

// The values the program was built with.
CloudConfig built_in_cloud_config();

// "api://<client id>/Backups.ReadWrite openid profile offline_access".
std::string cloud_scope(const CloudConfig& config);

} // namespace quorvel::cloud
