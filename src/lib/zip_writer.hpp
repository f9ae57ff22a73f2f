// A small ZIP container writer: entries are deflated ahead (on any thread, one Deflater each) and then
// written in order. Every entry has the one form the workspace archive uses: deflate, dated
// 1980-01-01 00:00:00, Unix mode 0644, no extra fields in the local header, the UTF-8 flag for names
// that are not plain ASCII. Entries are never in the ZIP64 large-file form: one of 4 GiB - 1 or more fails.
// Only when the archive holds more than 65,534 entries or grows past 4 GiB does the central directory
// carry the ZIP64 records that common readers need to find everything.
//
// The archive is written to a temporary file beside the destination and renamed over it by finish(),
// so a failed or abandoned archive never replaces what was there before.
#pragma once

#include "base/atomic_file.hpp"
#include "base/folders.hpp"
#include "base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The largest entry (before and after compression) that the archive form can describe: 0xFFFFFFFF in a
// size field is the marker that sends readers to a ZIP64 field, which entries here never carry.
inline constexpr std::uint64_t zip_entry_size_limit = 0xFFFFFFFEu;

// The error of an entry past zip_entry_size_limit.
inline constexpr std::string_view zip_large_file_text = "Large file option has not been set";

struct DeflatedEntry {
    std::string name; // UTF-8, "/" separated
    std::uint32_t crc32 = 0;
    std::uint64_t size = 0;         // bytes before compression
    std::vector<std::uint8_t> data; // raw deflate stream
};

// Deflates whole buffers at level 6. Not shareable between threads.
class Deflater {
public:
    static Result<Deflater> create();
    Deflater(Deflater&&) noexcept;
    Deflater& operator=(Deflater&&) noexcept;
    ~Deflater();

    Result<DeflatedEntry> deflate(std::string name, std::span<const std::uint8_t> bytes);

private:
    struct Compressor;
    explicit Deflater(Compressor* compressor);
    Compressor* m_compressor = nullptr;
};

class ZipWriter {
public:
    // Creates the temporary file beside `dest`; a new archive keeps the mode of a file it replaces.
    static Result<ZipWriter> create(const std::filesystem::path& dest);
    ZipWriter(ZipWriter&&) noexcept;
    ZipWriter& operator=(ZipWriter&&) = delete;
    // Removes the temporary file unless finish() succeeded.
    ~ZipWriter();

    Result<void> add(const DeflatedEntry& entry);
    // Writes the central directory and the end records, flushes the file and renames it over `dest`.
    Result<void> finish();

    // The temporary file being written, so that a folder walk can leave it out.
    FileIdentity identity() const { return m_identity; }

private:
    ZipWriter(TemporaryFile file, std::filesystem::path dest, FileIdentity identity);
    Result<void> write_out(std::span<const std::uint8_t> bytes);
    Result<void> flush();

    TemporaryFile m_file;
    std::filesystem::path m_dest;
    FileIdentity m_identity;
    std::uint64_t m_offset = 0;
    std::uint64_t m_entries = 0;
    std::vector<std::uint8_t> m_buffer;
    std::vector<std::uint8_t> m_central;
    bool m_finished = false;
};

} // namespace quorvel
