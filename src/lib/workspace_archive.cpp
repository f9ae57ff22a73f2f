#include "lib/workspace_archive.hpp"

#include "base/atomic_file.hpp"
#include "base/folders.hpp"
#include "base/path_names.hpp"
#include "base/system.hpp"
#include "base/utf8.hpp"
#include "base/whole_file.hpp"
#include "lib/search_index.hpp"
#include "lib/user_files.hpp"
#include "lib/workspace_paths.hpp"
#include "lib/zip_directory.hpp"
#include "lib/zip_names.hpp"
#include "lib/zip_writer.hpp"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <optional>
#include <sched.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorvel {

namespace {

constexpr std::string_view fallback_folder_name = "workspace";

std::string no_room_text(std::uint64_t needed, std::uint64_t free_bytes) {
    return "not enough free space to unpack the archive (" + std::to_string(needed) + " bytes needed, " +
           std::to_string(free_bytes) + " free)";
}

std::string entry_too_long_text(std::string_view name) {
    return "archive entry " + lossy_utf8(name) + " holds more data than it declares";
}

// Files read and deflated ahead of the writer hold at most this much memory together; a single larger
// file is admitted alone.
constexpr std::uint64_t memory_budget = 256ull << 20;
constexpr std::size_t copy_chunk = 256u << 10;

std::string zip_message(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// One file of the archive, in walk order.
struct Source {
    std::string name;
    std::filesystem::path path;
    std::uint64_t size = 0;
};

// The files met by the walk, and the failure that ended it early (reported once every file met before
// it has been written, as a walk that writes as it goes would).
struct Walk {
    std::vector<Source> files;
    std::optional<std::string> error;
};

bool contains(const std::vector<FileIdentity>& identities, FileIdentity identity) {
    return std::ranges::find(identities, identity) != identities.end();
}

// What the walk leaves out: the archive being written, and whatever lies outside the workspace folder
// (reached through a link), which is the user's other files and must not travel with the workspace.
struct WalkScope {
    std::vector<FileIdentity> excluded;
    std::optional<std::filesystem::path> resolved_root;
};

bool leads_outside(const std::filesystem::path& path, const WalkScope& scope) {
    if (const auto status = system::lstat(path); !status || !S_ISLNK(status->st_mode))
        return false;
    // A link to nothing is reported by the walk like any entry it cannot describe.
    const auto target = resolved_path(path);
    return target && !(scope.resolved_root && lies_within(*target, *scope.resolved_root));
}

// Lists `folder` and walks into its subfolders; false once the walk has ended with an error.
bool walk_folder(const std::filesystem::path& folder, const std::string& prefix, const WalkScope& scope,
                 FolderTrail& trail, Walk& walk) {
    auto names = list_folder(folder);
    if (!names) {
        walk.error = std::move(names).error();
        return false;
    }

    for (const auto& raw : *names) {
        const auto path = folder / raw;
        std::string name = prefix.empty() ? lossy_utf8(raw) : prefix + "/" + lossy_utf8(raw);
        std::ranges::replace(name, '\\', '/');
        // The index at the top is left out whatever stands at its path (a folder there is moved aside only
        // when the workspace is next opened), and so is a damaged index moved aside: the index as it was.
        if (leads_outside(path, scope) || (prefix.empty() && (is_index_name(raw) || is_damaged_index_name(raw))))
            continue;
        const auto described = system::stat(path);
        if (described && S_ISDIR(described->st_mode)) {
            // Links to folders are followed; one that leads back to a folder above would never end.
            if (auto entered = trail.enter(path, *described); !entered) {
                walk.error = std::move(entered).error();
                return false;
            }
            const bool went_on = walk_folder(path, name, scope, trail, walk);
            trail.leave();
            if (!went_on)
                return false;
            continue;
        }
        // The temporary files of saves (running now, or killed before their rename) are no workspace files;
        // one may be renamed away before it is looked at.
        if (is_temporary_name(raw))
            continue;
        if (!described) {
            walk.error = described.error();
            return false;
        }
        const struct stat& status = *described;
        // Pipes, sockets and devices hold no file content (and reading a pipe would wait forever); the
        // archive being written, when it lies inside the folder, must not hold itself.
        if (!S_ISREG(status.st_mode) || contains(scope.excluded, identity_of(status)))
            continue;
        const auto size = static_cast<std::uint64_t>(status.st_size);
        if (size > zip_entry_size_limit) {
            walk.error = std::string(zip_large_file_text);
            return false;
        }
        walk.files.push_back({std::move(name), path, size});
    }
    return true;
}

Walk walk_workspace(const std::filesystem::path& root, std::vector<FileIdentity> excluded) {
    Walk walk;
    FolderTrail trail;
    if (const auto status = system::stat(root))
        (void)trail.enter(root, *status); // The first folder entered: never a cycle.
    const WalkScope scope{std::move(excluded), resolved_path(root)};
    walk_folder(root, "", scope, trail, walk);
    return walk;
}

Result<DeflatedEntry> read_and_deflate(Deflater& deflater, const Source& source) {
    try {
        // Bounded by what an entry may hold, not by what the web UI can take: the archive never goes there.
        const auto bytes = QUORVEL_TRY(read_file_bytes(source.path, zip_entry_size_limit));
        return deflater.deflate(source.name, bytes);
    } catch (const std::bad_alloc&) {
        return fail(errno_text(ENOMEM));
    }
}

// The cores this process may run on (fewer than the machine has under an affinity mask or a container).
std::size_t usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::uint64_t memory_cost(const Source& source) { return 2 * source.size + 65536; }

// Reads and deflates the files on worker threads and writes them in order. Workers are admitted to the
// next file strictly in order and only while the budget allows, so the oldest unwritten file always
// gets its memory and the writer never waits on a file that cannot start.
Result<void> write_entries(ZipWriter& writer, const std::vector<Source>& files) {
    if (files.empty())
        return {};
    const auto worker_count = std::min(usable_cores(), files.size());
    std::vector<Deflater> deflaters;
    for (std::size_t i = 0; i < worker_count; ++i)
        deflaters.push_back(QUORVEL_TRY(Deflater::create()));

    std::mutex mutex;
    std::condition_variable admitted;
    std::condition_variable finished;
    std::vector<std::optional<Result<DeflatedEntry>>> slots(files.size());
    std::size_t next = 0;
    std::uint64_t in_flight = 0;
    bool stop = false;

    auto work = [&](Deflater& deflater) {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex);
                admitted.wait(lock, [&] {
                    return stop || next >= files.size() || in_flight == 0 ||
                           in_flight + memory_cost(files[next]) <= memory_budget;
                });
                if (stop || next >= files.size())
                    return;
                index = next++;
                in_flight += memory_cost(files[index]);
            }
            auto result = read_and_deflate(deflater, files[index]);
            {
                std::lock_guard lock(mutex);
                slots[index] = std::move(result);
            }
            finished.notify_all();
        }
    };

    std::vector<std::jthread> workers;
    // Declared after the workers, so it runs first on every way out and lets them end before they join.
    struct StopWorkers {
        std::mutex& mutex;
        bool& stop;
        std::condition_variable& admitted;
        ~StopWorkers() {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            admitted.notify_all();
        }
    } stop_workers{mutex, stop, admitted};
    for (auto& deflater : deflaters)
        workers.emplace_back(work, std::ref(deflater));

    for (std::size_t index = 0; index < files.size(); ++index) {
        Result<DeflatedEntry> entry = fail("");
        {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return slots[index].has_value(); });
            entry = std::move(*slots[index]);
            slots[index].reset();
        }
        if (!entry)
            return fail(std::move(entry).error());
        QUORVEL_TRY(writer.add(*entry));
        {
            std::lock_guard lock(mutex);
            in_flight -= memory_cost(files[index]);
        }
        admitted.notify_all();
    }
    return {};
}

// The final component of the archive's path less its last extension, or "workspace" when there is no
// final component or the stem is not valid text.
std::string import_folder_name(std::string_view zip_path) {
    const std::string_view last = last_path_component(zip_path);
    if (last.empty() || last == "..")
        return std::string(fallback_folder_name);
    std::string_view stem = last;
    if (const auto dot = last.rfind('.'); dot != std::string_view::npos && dot != 0)
        stem = last.substr(0, dot);
    if (!is_valid_utf8(stem))
        return std::string(fallback_folder_name);
    return std::string(stem);
}

// Makes a folder that did not exist before: "name", else "name-1", "name-2" and so on. Creating it is
// the test, so a folder that appears meanwhile is never written into.
Result<std::filesystem::path> make_new_folder(const std::filesystem::path& parent, const std::string& name) {
    QUORVEL_TRY(create_folders(parent));
    for (std::uint64_t n = 0;; ++n) {
        auto target = parent / (n == 0 ? name : name + "-" + std::to_string(n));
        auto made = system::mkdir(target, 0777);
        if (made)
            return target;
        if (made.error().code != EEXIST)
            return fail(std::move(made).error());
    }
}

// Streams the open entry into the file at `output`, replacing an earlier file of the same name. An entry
// that yields more than its declared size stops before the surplus is written: the declared sizes are
// what the free space was checked against.
Result<void> extract_entry(zip_file_t* entry, std::string_view name, std::uint64_t declared,
                           const std::filesystem::path& output, std::vector<char>& buffer) {
    FileDescriptor file = QUORVEL_TRY(system::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666));
    std::uint64_t extracted = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(entry, buffer.data(), buffer.size());
        if (got < 0)
            return fail(zip_file_strerror(entry));
        if (got == 0)
            break;
        extracted += static_cast<std::uint64_t>(got);
        if (extracted > declared)
            return fail(entry_too_long_text(name));
        QUORVEL_TRY(system::write_all(file.get(), std::string_view(buffer.data(), static_cast<std::size_t>(got))));
    }
    return file.close();
}

// The reader shows a NUL in a name as a space, so the name as stored decides; it counts only when it is
// the very name the reader read, NUL bytes aside.
bool holds_nul(zip_t* archive, zip_uint64_t index, std::string stored) {
    if (stored.find('\0') == std::string::npos)
        return false;
    const char* read = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    std::ranges::replace(stored, '\0', ' ');
    return read && stored == read;
}

// The index, its side files, and anything below a folder of one of their names: unpacked, a folder there
// would stand where the new workspace creates its index.
bool is_at_or_under_index(const std::filesystem::path& relative) {
    return !relative.empty() && is_index_name(relative.begin()->native());
}

Result<zip_stat_t> entry_status(zip_t* archive, zip_uint64_t index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        return fail(zip_strerror(archive));
    return stat;
}

struct ArchiveHandle {
    zip_t* archive;
    ~ArchiveHandle() { zip_discard(archive); }
};

struct EntryHandle {
    zip_file_t* entry;
    ~EntryHandle() { zip_fclose(entry); }
};

Result<void> extract_archive(const std::filesystem::path& zip_path, const std::filesystem::path& target) {
    FileDescriptor file = QUORVEL_TRY(system::open(zip_path, O_RDONLY));
    // The reader takes an empty file for a new, empty archive; for an import it is not an archive at all.
    if (const auto status = system::fstat(file.get()); status && S_ISREG(status->st_mode) && status->st_size == 0)
        return fail(zip_message(ZIP_ER_NOZIP));
    const auto raw_names = central_directory_names(file.get());
    int code = 0;
    zip_t* opened = zip_fdopen(file.get(), ZIP_RDONLY, &code);
    if (!opened)
        return fail(zip_message(code));
    // The archive owns the descriptor from here on.
    (void)file.release();
    const ArchiveHandle archive{opened};

    const zip_int64_t count = zip_get_num_entries(archive.archive, 0);
    const bool names_agree = raw_names && raw_names->size() == static_cast<std::size_t>(count);
    // Where an entry goes below the target; none for one that is skipped: a name that would land
    // outside, or the archive's own index, which the unpacked workspace must not trust (it starts
    // without one and builds its own as pages are saved).
    auto destination = [&](zip_uint64_t index, std::string_view name) -> std::optional<std::filesystem::path> {
        if (names_agree && holds_nul(archive.archive, index, (*raw_names)[index]))
            return std::nullopt;
        auto relative = enclosed_entry_path(name);
        if (!relative || is_at_or_under_index(*relative))
            return std::nullopt;
        return relative;
    };

    // The declared sizes must fit before anything is written, so that a small archive cannot fill the disk.
    std::uint64_t needed = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const zip_stat_t stat = QUORVEL_TRY(entry_status(archive.archive, index));
        if ((stat.valid & ZIP_STAT_NAME) && (stat.valid & ZIP_STAT_SIZE) && destination(index, stat.name))
            needed = stat.size > UINT64_MAX - needed ? UINT64_MAX : needed + stat.size;
    }
    const struct statvfs space = QUORVEL_TRY(system::statvfs(target));
    const std::uint64_t free_bytes = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
    if (needed > free_bytes)
        return fail(no_room_text(needed, free_bytes));

    std::vector<char> buffer(copy_chunk);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const zip_stat_t stat = QUORVEL_TRY(entry_status(archive.archive, index));
        // The reader knows more methods than stored and deflate; the archive form allows only those two.
        if ((stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method != ZIP_CM_STORE &&
            stat.comp_method != ZIP_CM_DEFLATE)
            return fail(zip_message(ZIP_ER_COMPNOTSUPP));
        zip_file_t* opened_entry = zip_fopen_index(archive.archive, index, 0);
        if (!opened_entry)
            return fail(zip_strerror(archive.archive));
        const EntryHandle entry{opened_entry};

        const char* raw_name = zip_get_name(archive.archive, index, 0);
        if (!raw_name)
            return fail(zip_strerror(archive.archive));
        const std::string_view name = raw_name;
        const auto relative = destination(index, name);
        if (!relative)
            continue;
        const auto output = target / *relative;
        if (names_folder_entry(name)) {
            QUORVEL_TRY(create_folders(output));
            continue;
        }
        QUORVEL_TRY(create_folders(output.parent_path()));
        const std::uint64_t declared = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        QUORVEL_TRY(extract_entry(entry.entry, name, declared, output, buffer));
    }
    return {};
}

} // namespace

Result<void> export_workspace(const std::string& path, const std::string& dest) {
    QUORVEL_TRY(check_path_text(path));
    QUORVEL_TRY(check_path_text(dest));
    const auto target = linked_destination(dest);
    auto writer = QUORVEL_TRY(ZipWriter::create(target));
    std::vector<FileIdentity> excluded{writer.identity()};
    if (const auto status = system::stat(target))
        excluded.push_back(identity_of(*status));
    const auto walk = walk_workspace(path, std::move(excluded));
    QUORVEL_TRY(write_entries(writer, walk.files));
    if (walk.error)
        return fail(*walk.error);
    return writer.finish();
}

Result<std::string> import_workspace(const std::string& zip_path, const std::string& parent) {
    QUORVEL_TRY(check_path_text(zip_path));
    QUORVEL_TRY(check_path_text(parent));
    const auto target = QUORVEL_TRY(make_new_folder(parent, import_folder_name(zip_path)));
    QUORVEL_TRY(extract_archive(zip_path, target));
    return path_text(target);
}

} // namespace quorvel
