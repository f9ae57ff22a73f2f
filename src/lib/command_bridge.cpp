/*
 * Holds the static table of the web UI's workspace and file commands, each row naming its body,
 * how it runs and its argument keys in decoding order, and hands every invocation to dispatch over
 * that table. Every row here runs synchronously on the calling thread, and the table's static
 * storage lets it outlive any task a row starts.
 */
#include "lib/command_bridge.hpp"

#include "lib/search_index.hpp"
#include "lib/user_files.hpp"
#include "lib/workspace_archive.hpp"
#include "lib/workspace_store.hpp"

namespace quorvel {

namespace {

// Argument keys in decoding order. The cloud commands join the table with their bodies.
constexpr CommandRow commands[] = {
    command<&open_workspace>("open_workspace", Runs::Sync, text_key("path")),
    command<&read_page>("read_page", Runs::Sync, text_key("path"), text_key("id")),
    command<&save_page>("save_page", Runs::Sync, text_key("path"), text_key("id"), text_key("content"),
                        text_key("title"), text_key("text"), text_list_key("links")),
    command<&delete_page>("delete_page", Runs::Sync, text_key("path"), text_key("id")),
    command<&search_pages>("search_pages", Runs::Sync, text_key("path"), text_key("query")),
    command<&backlinks>("backlinks", Runs::Sync, text_key("path"), text_key("id")),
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
};

} // namespace

// Returns dispatch's answer as it is: false when no row has the invocation's name, leaving the
// reply to the host. The match is exact, so "Open_workspace" is unknown.
bool invoke_handler(Invocation invocation) { return dispatch(commands, std::move(invocation)); }


} // namespace quorvel
