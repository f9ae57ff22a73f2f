/*
 * Lists the entry names in a ZIP file's central directory, read through the descriptor. It finds
 * the end record near the file's end, switches to the ZIP64 end record when the 16- or 32-bit
 * fields are all ones, then reads the directory whole and walks its headers. Any short read, bad
 * signature or out-of-range field gives no list at all, never a partial one.
 */
#include "lib/zip_directory.hpp"

#include "base/system.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace quorvel {

namespace {

constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t zip64_end_signature = 0x06064b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
constexpr std::uint32_t central_signature = 0x02014b50;
constexpr std::size_t end_size = 22;
constexpr std::size_t largest_comment = 0xFFFF;

// Reads the value little-endian: bytes 50 4b 05 06 with width 4 give 0x06054b50. The caller must
// make sure at + width lies within the bytes.
std::uint64_t read_le(std::string_view bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Loops because pread may return fewer bytes than asked; a read error, or reaching the end of the
// file before size bytes, gives false.
bool read_at(int fd, std::uint64_t offset, std::size_t size, std::string& out) {
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const auto got =
            system::pread(fd, std::span(out.data() + done, size - done), static_cast<off_t>(offset + done));
        if (!got || *got == 0)
            return false;
        done += *got;
    }
    return true;
}

} // namespace

std::optional<std::vector<std::string>> central_directory_names(int fd) {
    const auto status = system::fstat(fd);
    if (!status || status->st_size < static_cast<off_t>(end_size))
        return std::nullopt;
    const auto file_size = static_cast<std::uint64_t>(status->st_size);
    // The end record is 22 bytes plus a comment of at most 65535, so it lies in this tail; a
    // 100000-byte file gives a 65557-byte tail at offset 34443.
    const auto tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(file_size, end_size + largest_comment));
    const std::uint64_t tail_offset = file_size - tail_size;
    std::string tail;
    if (!read_at(fd, tail_offset, tail_size, tail))
        return std::nullopt;

    // The end record is the last one whose comment reaches no further than the file.
    std::optional<std::size_t> end_at;
    // Scans backwards from the last offset where a whole 22-byte record fits. The comment-length
    // test rejects a signature whose declared comment would run past the file.
    for (std::size_t at = tail_size - end_size + 1; at-- > 0;) {
        if (read_le(tail, at, 4) == end_signature && at + end_size + read_le(tail, at + 20, 2) <= tail_size) {
            end_at = at;
            break;
        }
    }
    if (!end_at)
        return std::nullopt;
    // These are the end-record fields for total entries, directory size and directory offset; a
    // value of all ones means the real value sits in the ZIP64 end record.
    std::uint64_t count = read_le(tail, *end_at + 10, 2);
    std::uint64_t directory_size = read_le(tail, *end_at + 12, 4);
    std::uint64_t directory_offset = read_le(tail, *end_at + 16, 4);
    if (count == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
        const std::uint64_t end_offset = tail_offset + *end_at;
        std::string locator;
        // The ZIP64 locator is the 20 bytes just before the end record, and it holds the ZIP64 end
        // record's offset at byte 8.
        if (end_offset < 20 || !read_at(fd, end_offset - 20, 20, locator) ||
            read_le(locator, 0, 4) != zip64_locator_signature)
            return std::nullopt;
        std::string zip64_end;
        if (!read_at(fd, read_le(locator, 8, 8), 56, zip64_end) || read_le(zip64_end, 0, 4) != zip64_end_signature)
            return std::nullopt;
        count = read_le(zip64_end, 32, 8);
        directory_size = read_le(zip64_end, 40, 8);
        directory_offset = read_le(zip64_end, 48, 8);
    }
    // Written with a subtraction so that offset plus size cannot overflow; for example, offset 90
    // with size 20 in a 100-byte file is refused.
    if (directory_offset > file_size || directory_size > file_size - directory_offset)
        return std::nullopt;

    std::string directory;
    if (!read_at(fd, directory_offset, static_cast<std::size_t>(directory_size), directory))
        return std::nullopt;
    std::vector<std::string> names;
    std::size_t at = 0;
    // Each central header has 46 fixed bytes, with the name, extra and comment lengths at 28, 30
    // and 32. A count larger than the headers present runs off the end and gives no list.
    while (names.size() < count) {
        if (at + 46 > directory.size() || read_le(directory, at, 4) != central_signature)
            return std::nullopt;
        const auto name_length = static_cast<std::size_t>(read_le(directory, at + 28, 2));
        const auto extra_length = static_cast<std::size_t>(read_le(directory, at + 30, 2));
        const auto comment_length = static_cast<std::size_t>(read_le(directory, at + 32, 2));
        if (at + 46 + name_length > directory.size())
            return std::nullopt;
        names.push_back(directory.substr(at + 46, name_length));
        at += 46 + name_length + extra_length + comment_length;
    }
    return names;
}

} // namespace quorvel
