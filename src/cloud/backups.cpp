#include "cloud/backups.hpp"

#include "base/path_names.hpp"
#include "base/system.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "base/whole_file.hpp"
#include "cloud/cloud_encoding.hpp"
#include "cloud/http_client.hpp"
#include "cloud/secret_store.hpp"
#include "cloud/temporary_folder.hpp"
#include "cloud/token_refresh.hpp"
#include "lib/records.hpp"
#include "lib/workspace_archive.hpp"

namespace quorvel::cloud {

namespace texts {
constexpr std::string_view service_status = "backup service: HTTP {}";
constexpr std::string_view no_upload_url = "no upload url";
constexpr std::string_view upload_status = "upload failed: HTTP {}";
constexpr std::string_view no_download_url = "no download url";
constexpr std::string_view download_status = "download failed: HTTP {}";
constexpr std::string_view fallback_workspace_name = "workspace";
constexpr std::string_view fallback_restore_stem = "backup";
} // namespace texts

namespace {

bool is_success(long status) { return status >= 200 && status <= 299; }

std::string bearer(const std::string& token) { return "Bearer " + token; }

Result<nlohmann::json> decode_answer(const std::string& body) {
    try {
        return nlohmann::json::parse(body);
    } catch (const nlohmann::json::exception& error) {
        return fail(undecodable_body_text(error.what()));
    }
}

std::string string_or_empty(const nlohmann::json& object, const char* key) {
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Reads the list answer as the parser walks it, into entries alone: a list of 100,000 backups never becomes a
// parsed value of the whole answer. It keeps what reading the parsed value would: the top object's last
// "backups" member, when that is an array, gives one entry per element, and an element's last member of each
// known name counts, the defaults standing for members missing or of another type.
class BackupListReader {
public:
    using Json = nlohmann::json;

    bool null() { return value(Kind::Other); }
    bool boolean(bool) { return value(Kind::Other); }
    bool number_integer(Json::number_integer_t) { return value(Kind::Other); }
    bool number_unsigned(Json::number_unsigned_t number) {
        value(Kind::Other);
        if (in_entry() && m_field == Field::Size)
            m_entries.back().size = number;
        return true;
    }
    bool number_float(Json::number_float_t, const Json::string_t&) { return value(Kind::Other); }
    bool string(Json::string_t& text) {
        value(Kind::Other);
        if (in_entry() && m_field == Field::Name)
            m_entries.back().name = std::move(text);
        else if (in_entry() && m_field == Field::LastModified)
            m_entries.back().last_modified = std::move(text);
        return true;
    }
    bool binary(Json::binary_t&) { return value(Kind::Other); }
    bool start_object(std::size_t) {
        value(Kind::Object);
        ++m_depth;
        return true;
    }
    bool start_array(std::size_t) {
        value(Kind::Array);
        ++m_depth;
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& name) {
        if (m_depth == 1)
            m_backups_key = name == "backups";
        else if (in_entry())
            m_field = name == "name"           ? Field::Name
                      : name == "size"         ? Field::Size
                      : name == "lastModified" ? Field::LastModified
                                               : Field::Other;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        m_error = error.what();
        return false;
    }

    const std::string& error() const { return m_error; }
    std::vector<BackupEntry> take_entries() { return m_have_list ? std::move(m_entries) : std::vector<BackupEntry>{}; }

private:
    enum class Kind { Object, Array, Other };
    enum class Field { Name, Size, LastModified, Other };

    // Depth 1 is inside the top object, 2 inside the list, 3 inside one of its elements.
    bool in_entry() const { return m_in_list && m_depth == 3 && m_element_object; }

    // Called at the start of every value, before a container opens; true, for the parser to go on.
    bool value(Kind kind) {
        if (m_depth == 0) {
            m_top_object = kind == Kind::Object;
        } else if (m_depth == 1 && m_top_object && m_backups_key) {
            m_entries.clear();
            m_have_list = kind == Kind::Array;
            m_in_list = m_have_list;
        } else if (m_depth == 2 && m_in_list) {
            m_entries.emplace_back();
            m_element_object = kind == Kind::Object;
        } else if (in_entry()) {
            // A later member of the same name replaces an earlier one, also with a value of another type.
            BackupEntry& entry = m_entries.back();
            if (m_field == Field::Name)
                entry.name.clear();
            else if (m_field == Field::Size)
                entry.size = 0;
            else if (m_field == Field::LastModified)
                entry.last_modified.clear();
        }
        return true;
    }
    bool close() {
        if (--m_depth == 1)
            m_in_list = false;
        return true;
    }

    std::vector<BackupEntry> m_entries;
    std::string m_error;
    int m_depth = 0;
    bool m_top_object = false;
    bool m_backups_key = false;
    bool m_have_list = false; // the last "backups" member is an array
    bool m_in_list = false;   // inside that array now
    bool m_element_object = false;
    Field m_field = Field::Other;
};

// Removes the temporary archive whatever way the command leaves; errors of the removal are ignored.
// The folder it lies in goes with it when the folder was made for it alone.
class TemporaryArchive {
public:
    explicit TemporaryArchive(std::filesystem::path path, std::filesystem::path own_folder = {})
        : m_path(std::move(path)), m_own_folder(std::move(own_folder)) {}
    TemporaryArchive(const TemporaryArchive&) = delete;
    TemporaryArchive& operator=(const TemporaryArchive&) = delete;
    ~TemporaryArchive() {
        (void)system::unlink(m_path);
        if (!m_own_folder.empty())
            (void)system::rmdir(m_own_folder);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_own_folder;
};

// A new folder of a unique name, open to the user alone.
Result<std::filesystem::path> make_private_folder(const std::filesystem::path& parent, std::string_view prefix) {
    return system::mkdtemp((parent / (std::string(prefix) + "XXXXXX")).string());
}

// Creates the file exclusively, readable by the user alone, and writes the bytes; a link under the name
// is never followed. A file that cannot be written whole is removed again.
Result<void> create_private_file(const std::filesystem::path& path, std::string_view bytes) {
    FileDescriptor file = QUORVEL_TRY(system::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
    Result<void> written = system::write_all(file.get(), bytes);
    if (auto closed = file.close(); written && !closed)
        written = std::move(closed);
    if (!written)
        (void)system::unlink(path);
    return written;
}

} // namespace

void write_backup_list(std::string& out, const BackupList& list) {
    const auto column = [&](std::string_view name, auto write_field) {
        out += '"';
        out += name;
        out += "\":[";
        for (std::size_t i = 0; i < list.entries.size(); ++i) {
            if (i > 0)
                out += ',';
            write_field(list.entries[i]);
        }
        out += ']';
    };
    out += '{';
    column("names", [&](const BackupEntry& entry) { write_json_string(out, entry.name); });
    out += ',';
    column("sizes", [&](const BackupEntry& entry) { out += std::to_string(entry.size); });
    out += ',';
    column("lastModified", [&](const BackupEntry& entry) { write_json_string(out, entry.last_modified); });
    out += '}';
}

Result<std::vector<BackupEntry>> backups_from_answer(std::string_view body) {
    BackupListReader reader;
    if (!nlohmann::json::sax_parse(body.begin(), body.end(), &reader))
        return fail(undecodable_body_text(reader.error()));
    return reader.take_entries();
}

Result<nlohmann::json> api_post(const CloudEnv& env, const std::string& token, const std::string& path,
                                const nlohmann::json& body) {
    const HttpRequest request{
        .method = "POST",
        .url = env.config.api_base + "/" + path,
        .headers = {{"Authorization", bearer(token)}, {"Content-Type", "application/json"}},
        .body = body.dump(),
    };
    const auto response = QUORVEL_TRY(send_request(env.config, request));
    if (!is_success(response.status))
        return fail(fill(texts::service_status, {status_text(response.status)}));
    return decode_answer(response.body);
}

std::string backup_workspace_name(std::string_view path) {
    // The last component; empty ones (trailing or doubled separators) and "." do not count.
    const std::string_view last = last_path_component(path);
    if (last.empty() || last == "..")
        return std::string(texts::fallback_workspace_name);
    return lossy_utf8(last);
}

std::string restore_stem(std::string_view blob_name) {
    std::string_view stem = blob_name.substr(blob_name.rfind('/') + 1);
    while (stem.ends_with(".zip"))
        stem.remove_suffix(4);
    // The temporary file must lie directly in the temporary folder.
    if (stem.empty() || stem == "." || stem == ".." || stem.find('\0') != std::string_view::npos)
        return std::string(texts::fallback_restore_stem);
    return std::string(stem);
}

Result<std::optional<CloudAccount>> cloud_account(const CloudEnv& env) {
    auto stored = QUORVEL_TRY(await_blocking(env, [&env] { return read_secret(*env.store, "account"); }));
    const auto text = QUORVEL_TRY(std::move(stored));
    if (!text)
        return std::optional<CloudAccount>{};
    auto account = cloud_account_from_json(*text);
    if (!account)
        return std::optional<CloudAccount>{};
    return std::optional<CloudAccount>{std::move(*account)};
}

Result<std::vector<BackupEntry>> cloud_list_backups(const CloudEnv& env) {
    const auto token = QUORVEL_TRY(get_access_token(env));
    const HttpRequest request{
        .method = "GET",
        .url = env.config.api_base + "/backups",
        .headers = {{"Authorization", bearer(token)}},
        .body = {},
    };
    const auto response = QUORVEL_TRY(send_request(env.config, request));
    if (!is_success(response.status))
        return fail(fill(texts::service_status, {status_text(response.status)}));
    return backups_from_answer(response.body);
}

Result<std::string> cloud_backup(const CloudEnv& env, const std::string& path) {
    const auto token = QUORVEL_TRY(get_access_token(env));
    const std::string workspace_name = backup_workspace_name(path);
    const auto random = QUORVEL_TRY(random_bytes(32));
    const auto zip_path = QUORVEL_TRY(user_temporary_folder()) / ("quorvel-backup-" + std::to_string(::getpid()) + "-" +
                                                                  base64url_encode(random).substr(0, 8) + ".zip");
    // The archive writer keeps the mode of the file it replaces: creating it first keeps it private.
    QUORVEL_TRY(create_private_file(zip_path, {}));
    const TemporaryArchive archive(zip_path);

    auto exported = QUORVEL_TRY(await_blocking(env, [&] { return export_workspace(path, zip_path.string()); }));
    QUORVEL_TRY(std::move(exported));

    const auto answer = QUORVEL_TRY(api_post(env, token, "backups/upload-url", {{"workspaceName", workspace_name}}));
    if (!answer.is_object() || !answer.contains("uploadUrl") || !answer["uploadUrl"].is_string())
        return fail(std::string(texts::no_upload_url));
    const std::string blob_name = string_or_empty(answer, "blobName");

    const HttpRequest upload{
        .method = "PUT",
        .url = answer["uploadUrl"].get<std::string>(),
        .headers = {{"x-ms-blob-type", "BlockBlob"}, {"content-type", "application/zip"}},
        .body = QUORVEL_TRY(read_file_text(archive.path())),
    };
    const auto response = QUORVEL_TRY(send_request(env.config, upload));
    if (!is_success(response.status))
        return fail(fill(texts::upload_status, {status_text(response.status)}));
    return blob_name;
}

Result<std::string> cloud_restore(const CloudEnv& env, const std::string& blob_name, const std::string& parent) {
    const auto token = QUORVEL_TRY(get_access_token(env));
    const auto answer = QUORVEL_TRY(api_post(env, token, "backups/download-url", {{"blobName", blob_name}}));
    if (!answer.is_object() || !answer.contains("downloadUrl") || !answer["downloadUrl"].is_string())
        return fail(std::string(texts::no_download_url));

    const HttpRequest download{
        .method = "GET",
        .url = answer["downloadUrl"].get<std::string>(),
        .headers = {},
        .body = {},
    };
    const auto response = QUORVEL_TRY(send_request(env.config, download));
    if (!is_success(response.status))
        return fail(fill(texts::download_status, {status_text(response.status)}));

    // The archive keeps the blob's stem, which names the restored folder, inside a folder made for it
    // alone: nothing that already has the name (another user's file, a link) is replaced or followed.
    const auto temporary = QUORVEL_TRY(user_temporary_folder());
    const auto folder = QUORVEL_TRY(make_private_folder(temporary, "quorvel-restore-"));
    const auto zip_path = folder / (restore_stem(blob_name) + ".zip");
    auto written = create_private_file(zip_path, response.body);
    const TemporaryArchive archive(zip_path, folder);
    QUORVEL_TRY(std::move(written));
    return import_workspace(zip_path.string(), parent);
}

void cloud_sign_out(const CloudEnv& env) {
    // At once: a refresh under way stores nothing once it sees the sign-in gone.
    const auto lock = lock_stored_sign_in();
    cloud_logout(*env.store);
}

Result<void> cloud_delete_backup(const CloudEnv& env, const std::string& blob_name) {
    const auto token = QUORVEL_TRY(get_access_token(env));
    QUORVEL_TRY(api_post(env, token, "backups/delete", {{"blobName", blob_name}}));
    return {};
}

} // namespace quorvel::cloud
