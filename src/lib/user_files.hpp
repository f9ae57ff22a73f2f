// Files outside the workspace that the user chose in a native dialog: reading one text or binary file,
// writing one text file, writing a tree of exported files below a folder, and listing a folder tree of
// importable documents (Markdown, PDF, Word) in one reply.
#pragma once

#include "base/result.hpp"
#include "lib/invocation.hpp"
#include "lib/records.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel {

// The most a file read for the web UI may hold. The web view takes a reply as one JavaScript string of at
// most 2^31 - 1 characters; 1 GiB, even base64-encoded, stays below that, and is far beyond any document
// a person writes or imports. A larger file is refused before any memory is taken for it.
inline constexpr std::uint64_t max_read_bytes = 1ull << 30;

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

// Lists "dir" recursively: folders and importable files sorted by name, with their contents. The reply
// holds every file, so the files together may hold no more than max_read_bytes.
Result<std::vector<MdTreeEntry>> read_md_tree(const std::string& dir);

} // namespace quorvel
