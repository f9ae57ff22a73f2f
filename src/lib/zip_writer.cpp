/*
 * Deflater wraps one libdeflate compressor and turns a whole buffer into a DeflatedEntry holding
 * its CRC-32, its size and its raw deflate stream; ZipWriter appends such entries to a temporary
 * file. Each add writes a local header and the data at the running offset m_offset, and adds the
 * matching central-directory record to m_central in memory. finish writes m_central after the last
 * entry, then the end records, with ZIP64 records when counts or offsets overflow their 16- or
 * 32-bit fields, and renames the file over the destination. Entries are added first and finish
 * comes last.
 */
#include "lib/zip_writer.hpp"

#include "base/bytes.hpp"
#include "base/system.hpp"

#include <libdeflate.h>

#include <cerrno>
#include <utility>

namespace quorvel {

namespace {

constexpr int deflate_level = 6;
constexpr std::uint16_t method_deflate = 8;
constexpr std::uint16_t dos_date_1980_01_01 = 0x0021;
constexpr std::uint16_t dos_time_midnight = 0;
constexpr std::uint16_t flag_utf8_name = 1u << 11;
constexpr std::uint16_t version_default = 20; // 2.0: deflate
constexpr std::uint16_t version_zip64 = 45;   // 4.5: ZIP64 records
constexpr std::uint16_t made_by_unix = 3u << 8;
// The Unix file type and mode bits (regular file, rw-r--r--) go in the upper 16 bits of the
// external attributes.
constexpr std::uint32_t unix_regular_0644 = 0100644u << 16;
constexpr std::uint32_t max32 = 0xFFFFFFFFu;
constexpr std::uint16_t max16 = 0xFFFFu;
// Entries under a quarter of this (256 KiB) gather in the buffer until it reaches 1 MiB; larger
// ones skip it.
constexpr std::size_t buffer_limit = 1u << 20;

// ZIP fields are little-endian, so the low byte goes first: put16(0x1234) appends 0x34, then 0x12.
void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_bytes(std::vector<std::uint8_t>& out, std::string_view bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Any byte of 0x80 or more makes the name count as non-ASCII, and add then sets the UTF-8 name
// flag.
bool is_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

struct Deflater::Compressor {
    libdeflate_compressor* handle;
};

Deflater::Deflater(Compressor* compressor) : m_compressor(compressor) {}

// The moved-from Deflater holds null, which its destructor skips.
Deflater::Deflater(Deflater&& other) noexcept : m_compressor(std::exchange(other.m_compressor, nullptr)) {}

// Swapping hands this object's old compressor to other, whose destructor frees it.
Deflater& Deflater::operator=(Deflater&& other) noexcept {
    std::swap(m_compressor, other.m_compressor);
    return *this;
}

Deflater::~Deflater() {
    if (m_compressor) {
        libdeflate_free_compressor(m_compressor->handle);
        delete m_compressor;
    }
}

Result<Deflater> Deflater::create() {
    // A null handle from libdeflate is reported as out of memory.
    libdeflate_compressor* handle = libdeflate_alloc_compressor(deflate_level);
    if (!handle)
        return fail(errno_text(ENOMEM));
    return Deflater(new Compressor{handle});
}

Result<DeflatedEntry> Deflater::deflate(std::string name, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > zip_entry_size_limit)
        return fail(std::string(zip_large_file_text));
    DeflatedEntry entry;
    entry.name = std::move(name);
    entry.size = bytes.size();
    entry.crc32 = libdeflate_crc32(0, bytes.data(), bytes.size());
    // Sizing the output to libdeflate's bound lets the whole stream come out of a single call.
    entry.data.resize(libdeflate_deflate_compress_bound(m_compressor->handle, bytes.size()));
    const std::size_t produced = libdeflate_deflate_compress(m_compressor->handle, bytes.data(), bytes.size(),
                                                             entry.data.data(), entry.data.size());
    // The bound leaves room for the worst case, so an empty result here is a broken promise, not data.
    if (produced == 0)
        return fail(errno_text(ENOBUFS));
    // The limit is checked again after compressing because deflate can make incompressible data
    // slightly larger than its input.
    if (produced > zip_entry_size_limit)
        return fail(std::string(zip_large_file_text));
    entry.data.resize(produced);
    return entry;
}

ZipWriter::ZipWriter(TemporaryFile file, std::filesystem::path dest, FileIdentity identity)
    : m_file(std::move(file)), m_dest(std::move(dest)), m_identity(identity) {}

// The moved-from writer is marked finished, so its destructor leaves in place the temporary file
// that this writer now owns.
ZipWriter::ZipWriter(ZipWriter&& other) noexcept
    : m_file(std::move(other.m_file)),
      m_dest(std::move(other.m_dest)),
      m_identity(other.m_identity),
      m_offset(other.m_offset),
      m_entries(other.m_entries),
      m_buffer(std::move(other.m_buffer)),
      m_central(std::move(other.m_central)),
      m_finished(std::exchange(other.m_finished, true)) {}

ZipWriter::~ZipWriter() {
    if (!m_finished)
        (void)system::unlink(m_file.path);
}

Result<ZipWriter> ZipWriter::create(const std::filesystem::path& dest) {
    // A destination that is a folder is refused; a failed stat, as when no file exists yet, lets
    // creation go on.
    if (const auto status = system::stat(dest); status && S_ISDIR(status->st_mode))
        return fail(errno_text(EISDIR));
    auto temporary = QUORVEL_TRY(create_temporary_beside(dest));
    // If fstat fails, the identity comes from a zeroed stat.
    struct stat created {};
    if (const auto status = system::fstat(temporary.fd.get()))
        created = *status;
    return ZipWriter(std::move(temporary), dest, identity_of(created));
}

Result<void> ZipWriter::write_out(std::span<const std::uint8_t> bytes) {
    return system::write_all(m_file.fd.get(), as_text(bytes));
}

Result<void> ZipWriter::flush() {
    QUORVEL_TRY(write_out(m_buffer));
    m_buffer.clear();
    return {};
}

Result<void> ZipWriter::add(const DeflatedEntry& entry) {
    // These checks keep the 32- and 16-bit casts below from truncating: a name of 70,000 bytes
    // fails with ENAMETOOLONG rather than being stored with a length of 4,464.
    if (entry.size > zip_entry_size_limit || entry.data.size() > zip_entry_size_limit)
        return fail(std::string(zip_large_file_text));
    if (entry.name.size() > max16)
        return fail(errno_text(ENAMETOOLONG));
    const std::uint16_t flags = is_ascii(entry.name) ? 0 : flag_utf8_name;
    const auto name_length = static_cast<std::uint16_t>(entry.name.size());
    const auto size = static_cast<std::uint32_t>(entry.size);
    const auto compressed = static_cast<std::uint32_t>(entry.data.size());
    const std::uint64_t header_offset = m_offset;
    // Only the header offset can need ZIP64, since sizes are already below 0xFFFFFFFF; an entry
    // starting at 4 GiB or later gets the 0xFFFFFFFF marker and its real offset in an extra field.
    const bool offset_needs_zip64 = header_offset >= max32;

    put32(m_buffer, 0x04034b50);
    put16(m_buffer, version_default);
    put16(m_buffer, flags);
    put16(m_buffer, method_deflate);
    put16(m_buffer, dos_time_midnight);
    put16(m_buffer, dos_date_1980_01_01);
    put32(m_buffer, entry.crc32);
    put32(m_buffer, compressed);
    put32(m_buffer, size);
    put16(m_buffer, name_length);
    put16(m_buffer, 0);
    put_bytes(m_buffer, entry.name);
    // The local header is a 4-byte signature plus ten fields totalling 26 bytes, then the name.
    // m_offset also counts bytes still in the buffer, so it is the file position once the buffer
    // is written.
    m_offset += 30 + entry.name.size() + entry.data.size();

    // Small entries gather in the buffer; large ones go straight to the file.
    if (entry.data.size() < buffer_limit / 4) {
        m_buffer.insert(m_buffer.end(), entry.data.begin(), entry.data.end());
        if (m_buffer.size() >= buffer_limit)
            QUORVEL_TRY(flush());
    } else {
        QUORVEL_TRY(flush());
        QUORVEL_TRY(write_out(entry.data));
    }

    put32(m_central, 0x02014b50);
    put16(m_central, made_by_unix | version_default);
    put16(m_central, offset_needs_zip64 ? version_zip64 : version_default);
    put16(m_central, flags);
    put16(m_central, method_deflate);
    put16(m_central, dos_time_midnight);
    put16(m_central, dos_date_1980_01_01);
    put32(m_central, entry.crc32);
    put32(m_central, compressed);
    put32(m_central, size);
    put16(m_central, name_length);
    // The extra field takes 12 bytes: a tag of 2, a length of 2 and the 8-byte offset.
    put16(m_central, offset_needs_zip64 ? 12 : 0);
    put16(m_central, 0); // comment
    put16(m_central, 0); // disk
    put16(m_central, 0); // internal attributes
    put32(m_central, unix_regular_0644);
    put32(m_central, offset_needs_zip64 ? max32 : static_cast<std::uint32_t>(header_offset));
    put_bytes(m_central, entry.name);
    if (offset_needs_zip64) {
        put16(m_central, 0x0001);
        put16(m_central, 8);
        put64(m_central, header_offset);
    }
    ++m_entries;
    return {};
}

Result<void> ZipWriter::finish() {
    // Only local headers and data have been counted so far, so the central directory starts at
    // m_offset.
    const std::uint64_t central_offset = m_offset;
    const std::uint64_t central_size = m_central.size();
    // For example, 65,535 entries, or an offset or size of 0xFFFFFFFF or more, cannot be stored in
    // the plain end record.
    const bool needs_zip64 = m_entries >= max16 || central_offset >= max32 || central_size >= max32;
    QUORVEL_TRY(flush());
    QUORVEL_TRY(write_out(m_central));
    // Frees the directory's memory once it is written.
    m_central = {};

    std::vector<std::uint8_t> end;
    if (needs_zip64) {
        // The ZIP64 end record sits right after the central directory, and the locator that
        // follows points back to it.
        const std::uint64_t record_offset = central_offset + central_size;
        // The 44 covers the fields after the size itself: 2+2+4+4+8+8+8+8.
        put32(end, 0x06064b50);
        put64(end, 44); // size of the rest of this record
        put16(end, made_by_unix | version_zip64);
        put16(end, version_zip64);
        put32(end, 0);
        put32(end, 0);
        put64(end, m_entries);
        put64(end, m_entries);
        put64(end, central_size);
        put64(end, central_offset);
        put32(end, 0x07064b50);
        put32(end, 0);
        put64(end, record_offset);
        put32(end, 1);
    }
    // A value that overflows gets the all-ones marker, which sends readers to the ZIP64 record.
    const auto entries16 = m_entries >= max16 ? max16 : static_cast<std::uint16_t>(m_entries);
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, entries16);
    put16(end, entries16);
    put32(end, central_size >= max32 ? max32 : static_cast<std::uint32_t>(central_size));
    put32(end, central_offset >= max32 ? max32 : static_cast<std::uint32_t>(central_offset));
    put16(end, 0);
    QUORVEL_TRY(write_out(end));

    // m_finished is set only after a successful rename, so a failed one still leaves the
    // destructor to remove the temporary file.
    QUORVEL_TRY(replace_with_temporary(m_file, m_dest));
    m_finished = true;
    return {};
}

} // namespace quorvel
