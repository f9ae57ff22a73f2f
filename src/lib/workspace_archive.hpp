// The workspace archive: a whole workspace folder as one ZIP file, for export, import and cloud backups.
//
// Export writes one deflated entry per regular file below the folder (links to folders followed, the
// index ".lvindex.db" at the top left out, whatever stands at its path), in the order the folder listings
// yield, compressing files in parallel within a bounded memory budget. Links that lead outside the folder and the temporary files of
// saves are left out. The archive replaces "dest" only once it is complete.
// Import reads any ZIP file of stored or deflated entries into a new folder named after the archive,
// skipping entries whose names would land outside it and the archive's own index. The declared sizes
// must fit in the free space before anything is written, and no entry may yield more than it declares.
#pragma once

#include "base/result.hpp"

#include <string>

namespace quorvel {

Result<void> export_workspace(const std::string& path, const std::string& dest);

// Replies with the path of the new workspace folder made below "parent".
Result<std::string> import_workspace(const std::string& zip_path, const std::string& parent);

} // namespace quorvel
