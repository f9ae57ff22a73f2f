// Files outside the workspace that the user chose in a native dialog: reading one text or binary file,
// writing one text file, writing a tree of exported files below a folder, and listing a folder tree of
// importable documents (Markdown, PDF, Word) in one reply.
#pragma once

#include "base/result.hpp"
#include "lib/invocation.hpp"
#include "lib/records.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace quorvel {

// The whole file as UTF-8 text; text that is not UTF-8 fails like any other read.
Result<std::string> read_text_file(const std::string& path);

Result<Bytes> read_binary_file(const std::string& path);

// The file that a destination the user chose stands for: a link is followed to the file it points to,
// so that replacing the file whole updates what the link points to and keeps the link.
std::filesystem::path linked_destination(const std::filesystem::path& dest);

// Creates the missing parent folders, then replaces "dest" whole (through a link, see linked_destination).
Result<void> write_text_file(const std::string& dest, const std::string& content);

// Writes each file below "dir" in the order given; the first refused name or failed write ends it.
Result<void> export_tree(const std::string& dir, const std::vector<ExportFile>& files);

// Lists "dir" recursively: folders and importable files sorted by name, with their contents.
Result<std::vector<MdTreeEntry>> read_md_tree(const std::string& dir);

} // namespace quorvel
