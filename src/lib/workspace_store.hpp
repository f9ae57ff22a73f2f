// The workspace folder: "manifest.json", one JSON file per page in "pages", files copied in (covers) and
// the index ".lvindex.db". Nothing is kept in memory between commands; every command receives the
// workspace folder's path and opens and closes what it needs.
//
// Files are replaced atomically (a temporary file in the same folder, flushed, then renamed), so a crash
// or a full disk never leaves a shortened manifest, page or cover.
#pragma once

#include "base/result.hpp"
#include "lib/records.hpp"

#include <string>
#include <vector>

namespace quorvel {

// Creates what is missing ("pages", the index, a new manifest) and reads the manifest.
Result<Manifest> open_workspace(const std::string& path);

// Writes the manifest as indented JSON; the workspace folder must exist.
Result<void> save_manifest(const std::string& path, const Manifest& manifest);

// The page file's text, or the empty text when the page has no file.
Result<std::string> read_page(const std::string& path, const std::string& id);

// Writes the page file with `content` unchanged, then updates the page's index row and links.
Result<void> save_page(const std::string& path, const std::string& id, const std::string& content,
                       const std::string& title, const std::string& text, const std::vector<std::string>& links);

// Removes the page file (a missing one is no error), then the page's index row and every link to or from it.
Result<void> delete_page(const std::string& path, const std::string& id);

// The file at the checked relative path `rel` as a data URL.
Result<std::string> read_asset(const std::string& path, const std::string& rel);

// Copies the file `src` (chosen by the user, used as given) to the checked relative path `dest`, creating
// its folders; answers `dest` as received.
Result<std::string> import_cover(const std::string& path, const std::string& dest, const std::string& src);

} // namespace quorvel
