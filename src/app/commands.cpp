/*
 * Builds one constant table of the commands the web UI may call and routes each invocation through
 * it. Each row ties a command name to its handler, says whether it runs synchronously or as a
 * task, and lists the payload keys its arguments are decoded from. Key order in a row must match
 * the handler's parameter order, so reordering keys changes which payload field reaches which
 * parameter. All workspace, page, index, file and archive commands run synchronously. The cloud
 * commands run as tasks, except cloud_logout, which is synchronous. The cloud commands take their
 * handlers from the cloud namespace.
 */
#include "app/commands.hpp"

#include "cloud/cloud_commands.hpp"
#include "lib/command_table.hpp"
#include "lib/search_index.hpp"
#include "lib/user_files.hpp"
#include "lib/workspace_archive.hpp"
#include "lib/workspace_store.hpp"

namespace quorvel {

namespace {

// Argument keys in decoding order.
constexpr CommandRow commands[] = {
    command<&open_workspace>("open_workspace", Runs::Sync, text_key("path")),
    command<&read_page>("read_page", Runs::Sync, text_key("path"), text_key("id")),
    command<&save_page>("save_page", Runs::Sync, text_key("path"), text_key("id"), text_key("content"),
                        text_key("title"), text_key("text"), text_list_key("links")),
    command<&delete_page>("delete_page", Runs::Sync, text_key("path"), text_key("id")),
    command<&search_pages>("search_pages", Runs::Sync, text_key("path"), text_key("query")),
    command<&backlinks>("backlinks", Runs::Sync, text_key("path"), text_key("id")),
    command<&index_state>("index_state", Runs::Sync, text_key("path")),
    command<&rebuild_index>("rebuild_index", Runs::Sync, text_key("path"), indexed_pages_key("pages")),
    command<&import_cover>("import_cover", Runs::Sync, text_key("path"), text_key("dest"), text_key("src")),
    command<&read_asset>("read_asset", Runs::Sync, text_key("path"), text_key("rel")),
    command<&read_text_file>("read_text_file", Runs::Sync, text_key("path")),
    command<&read_binary_file>("read_binary_file", Runs::Sync, text_key("path")),
    command<&write_text_file>("write_text_file", Runs::Sync, text_key("dest"), text_key("content")),
    command<&save_manifest>("save_manifest", Runs::Sync, text_key("path"), manifest_key("manifest")),
    command<&export_tree>("export_tree", Runs::Sync, text_key("dir"), export_files_key("files")),
    command<&read_md_tree>("read_md_tree", Runs::Sync, text_key("dir")),
    command<&export_workspace>("export_workspace", Runs::Sync, text_key("path"), text_key("dest")),
    command<&import_workspace>("import_workspace", Runs::Sync, text_key("zipPath"), text_key("parent")),
    command<&cloud::cloud_login_command>("cloud_login", Runs::Task),
    command<&cloud::cloud_logout_command>("cloud_logout", Runs::Sync),
    command<&cloud::cloud_account_command>("cloud_account", Runs::Task),
    command<&cloud::cloud_list_backups_command>("cloud_list_backups", Runs::Task),
    command<&cloud::cloud_backup_command>("cloud_backup", Runs::Task, text_key("path")),
    command<&cloud::cloud_restore_command>("cloud_restore", Runs::Task, text_key("blobName"), text_key("parent")),
    command<&cloud::cloud_delete_backup_command>("cloud_delete_backup", Runs::Task, text_key("blobName")),
};

} // namespace

// The invocation is moved into dispatch, so this call consumes it whether or not a row matches.
// After a false return the host can answer only through its own copy of the resolver.
bool invoke_handler(Invocation invocation) { return dispatch(commands, std::move(invocation)); }

} // namespace quorvel
