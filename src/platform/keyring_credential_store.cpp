/*
 * Stores, reads and deletes credential secrets in the desktop keyring through libsecret's
 * synchronous calls. Every call names its item by the same schema and the two attributes service
 * and entry, so get_secret and delete_entry find the item set_secret stored for that name. Each
 * call takes ownership of the GError it may fill and turns it into a failed Result carrying the
 * error's message.
 */
#include "platform/keyring_credential_store.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace quorvel::platform {

namespace {

// Built once, on first use; the nullptr-named attribute ends the attribute list for libsecret.
const SecretSchema& credential_schema() {
    static const SecretSchema schema = {
        "com.quorvel.docs.Credential",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"entry", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return schema;
}

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHandle = std::unique_ptr<GError, ErrorDeleter>;

struct PasswordDeleter {
    void operator()(gchar* password) const { secret_password_free(password); }
};

// Kept as a std::string so each call can pass it as a C string.
const std::string service(cloud::credential_service);

std::string error_text(const ErrorHandle& error) { return error->message; }

} // namespace

Result<void> KeyringCredentialStore::check_entry(const std::string& name) {
    // The Secret Service carries attributes as UTF-8 text.
    if (name.empty() || !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
        return fail("invalid credential entry name");
    return {};
}

Result<void> KeyringCredentialStore::set_secret(const std::string& name, const std::string& text) {
    GError* raw = nullptr;
    const std::string label = "Quorvel Docs: " + name;
    secret_password_store_sync(&credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(), nullptr,
                               &raw, "service", service.c_str(), "entry", name.c_str(), nullptr);
    // Wrapped right after the call, so the error is freed on every return path.
    const ErrorHandle error(raw);
    if (error)
        return fail(error_text(error));
    return {};
}

Result<std::optional<std::string>> KeyringCredentialStore::get_secret(const std::string& name) {
    GError* raw = nullptr;
    std::unique_ptr<gchar, PasswordDeleter> password(secret_password_lookup_sync(
        &credential_schema(), nullptr, &raw, "service", service.c_str(), "entry", name.c_str(), nullptr));
    const ErrorHandle error(raw);
    if (error)
        return fail(error_text(error));
    // No error and no password means no matching item, which is an empty optional rather than a
    // failure.
    if (!password)
        return std::optional<std::string>{};
    return std::optional<std::string>{std::string(password.get())};
}

Result<cloud::EntryRemoval> KeyringCredentialStore::delete_entry(const std::string& name) {
    GError* raw = nullptr;
    const gboolean removed = secret_password_clear_sync(&credential_schema(), nullptr, &raw, "service", service.c_str(),
                                                        "entry", name.c_str(), nullptr);
    const ErrorHandle error(raw);
    if (error)
        return fail(error_text(error));
    // secret_password_clear_sync returns false when no item matched, which is reported as Missing
    // rather than as an error.
    return removed ? cloud::EntryRemoval::Deleted : cloud::EntryRemoval::Missing;
}

} // namespace quorvel::platform
