// The entry names of a ZIP file exactly as its central directory stores them. The archive reader hands
// names out as C strings with any NUL byte turned into a space, which would make a name that holds a NUL
// look harmless; these raw names let the import refuse such entries.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The names in central-directory order, or nothing when the directory cannot be found or read (the
// archive reader then reports what is wrong, or reads what it can).
std::optional<std::vector<std::string>> central_directory_names(int fd);

} // namespace quorvel
