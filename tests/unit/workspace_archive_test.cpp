/*
 * Exercises export_workspace and import_workspace end to end on real folders inside a TempFolder:
 * export packs a workspace into a zip, and import unpacks a zip into a new folder named after the
 * archive. Helpers build crafted archives with an embedded Python script (make_zip), list an
 * archive's entries with another script (describe), and export then import a workspace
 * (round_trip), so that results compare as tree_of's name-to-content maps. The tests cover what
 * export leaves out, how a failure leaves the destination, how import names its folder, and how
 * import treats hostile names, links, sizes and indexes.
 */
#include "base/atomic_file.hpp"
#include "lib/search_index.hpp"
#include "lib/workspace_archive.hpp"
#include "lib/workspace_store.hpp"
#include "lib/zip_directory.hpp"
#include "lib/zip_writer.hpp"

#include "archive_tools.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Names may hold subfolders, such as pages/a.json, which land below folder.
void write_files(const fs::path& folder, const Files& files) {
    for (const auto& [name, content] : files)
        write_whole_file(folder / name, content);
}

// Runs the describe script from archive_tools under python3 in scratch and returns its output as
// lines. The tests expect one line per entry in archive order, then a final "ok". The script is
// written into scratch itself, so a workspace rooted at scratch only meets describe.py if it is
// exported after this call.
std::vector<std::string> describe(const TempFolder& scratch, const fs::path& archive) {
    write_whole_file(scratch.path() / "describe.py", describe_zip_script);
    const auto run = run_tool({"python3", "describe.py", archive.string()}, scratch.path());
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each piece between two newlines becomes one element, so output ending in a newline yields no
    // empty last element.
    while (start < run.output.size()) {
        const auto end = run.output.find('\n', start);
        lines.push_back(run.output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The names a walk in listing order meets below `folder`, as the archive names them.
void listing_order(const fs::path& root, const fs::path& folder, std::vector<std::string>& names) {
    // Recurses into each folder where the iterator meets it, so names come out in the order a
    // directory walk sees them. Folders add no name of their own, since the export test expects no
    // folder entries.
    for (const auto& item : fs::directory_iterator(folder)) {
        if (item.is_directory()) {
            listing_order(root, item.path(), names);
            continue;
        }
        const auto name = fs::relative(item.path(), root).string();
        // Only the top-level index is dropped: sub/.lvindex.db has a different relative name and
        // is kept.
        if (name != ".lvindex.db")
            names.push_back(name);
    }
}

// The line describe prints for one entry: the name, compression method 8 (deflate), a fixed
// timestamp, regular-file mode 0o100644, then two more fields. The last field is the flag bits,
// which the non-ASCII test expects to be 0x800.
std::string entry_line(const std::string& name) { return "'" + name + "' 8 (1980, 1, 1, 0, 0, 0) 0o100644 3 0x0"; }

// Builds archives with Python's zipfile: argv[1] is the archive, argv[2] the kind.
constexpr const char* make_zip_script = R"PY(
import stat, sys, zipfile
path, kind = sys.argv[1], sys.argv[2]

def entry(name, mode=0o100644):
    info = zipfile.ZipInfo(name)
    info.external_attr = mode << 16
    return info

if kind in ("stored-folders", "deflated-plain"):
    method = zipfile.ZIP_STORED if kind == "stored-folders" else zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(path, "w", method) as z:
        if kind == "stored-folders":
            z.writestr(entry("pages/", 0o40755), b"")
            z.writestr(entry("assets/", 0o40755), b"")
            z.writestr(entry("empty/", 0o40755), b"")
        z.writestr("manifest.json", b'{"version": 1}')
        z.writestr("pages/a.json", b"[]" * 5000)
        z.writestr("assets/c.png", bytes(range(256)) * 40)
elif kind == "malicious":
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name in ["../evil.txt", "/abs.txt", "a/../../x", "..\\evil2.txt", "C:/drive.txt", "\\root.txt",
                     "a/b/../../../y"]:
            z.writestr(name, b"evil")
        z.writestr("a/../b.txt", b"kept")
        z.writestr(entry("link", 0o120777), b"../../outside-target")
        z.writestr("ok/./c.txt", b"kept too")
elif kind == "link-then-write":
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(entry("link", 0o120777), b"/tmp")
        z.writestr("link/pwned.txt", b"evil")
elif kind == "folder-only":
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(entry("docs/", 0o40755), b"")
elif kind == "duplicates":
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("a.txt", b"first, and longer than the second")
        z.writestr("a.txt", b"second")
elif kind == "bzip2":
    with zipfile.ZipFile(path, "w", zipfile.ZIP_BZIP2) as z:
        z.writestr("a.txt", b"text")
elif kind == "own-index":
    import os, sqlite3
    db = path + ".db"
    connection = sqlite3.connect(db)
    connection.executescript(
        "CREATE VIRTUAL TABLE pages_fts USING fts5(id UNINDEXED, title, body);"
        "CREATE TABLE links (src_id TEXT NOT NULL, dst_id TEXT NOT NULL);"
        "INSERT INTO pages_fts VALUES ('planted', 'Planted', 'planted words');"
        "CREATE TRIGGER refuse BEFORE INSERT ON links BEGIN SELECT RAISE(ABORT, 'saving is broken'); END;")
    connection.close()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("manifest.json", b'{"version": 1, "pages": []}')
        z.write(db, ".lvindex.db")
        for companion in ["-journal", "-wal", "-shm"]:
            z.writestr(".lvindex.db" + companion, b"companion")
        z.writestr("./.lvindex.db-wal", b"companion")
        z.writestr(".lvindex.db/x", b"under the index's name")
        z.writestr(entry(".lvindex.db-shm/", 0o40755), b"")
        z.writestr("a/../.lvindex.db-journal/y", b"under a side file's name")
        z.writestr("sub/.lvindex.db", b"a file of the user's")
        z.writestr("other/.lvindex.db/z", b"a file of the user's")
        z.writestr(".lvindex.db.txt", b"a file of the user's")
    os.remove(db)
elif kind in ("ratio-bomb", "lying-size"):
    # Written by hand, since the point is headers that zipfile would never write.
    import os, struct, zlib
    def deflated(data):
        compressor = zlib.compressobj(1, zlib.DEFLATED, -15)
        return compressor.compress(data) + compressor.flush()
    def local(name, crc, packed, size):
        return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0x21, crc, packed, size, len(name), 0) + name
    def central(name, crc, packed, size, at):
        return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x031E, 20, 0, 8, 0, 0x21, crc, packed, size,
                           len(name), 0, 0, 0, 0, 0o100644 << 16, at) + name
    if kind == "ratio-bomb":
        # One entry of zeros that every record of the directory points at: far more than the disk holds.
        zeros = bytes(16 << 20)
        data = deflated(zeros)
        crc = zlib.crc32(zeros)
        disk = os.statvfs(sys.argv[3])
        # Four times the free space, so that space freed meanwhile by other programs cannot let it through.
        count = 4 * disk.f_bavail * disk.f_frsize // len(zeros) + 2
        head = local(b"zeros-0", crc, len(data), len(zeros)) + data
        records = b"".join(central(b"zeros-%d" % i, crc, len(data), len(zeros), 0) for i in range(count))
    else:
        # An entry that declares 1,000 bytes and inflates to a mebibyte.
        text = b"A" * (1 << 20)
        data = deflated(text)
        head = local(b"big.txt", zlib.crc32(text[:1000]), len(data), 1000) + data
        records = central(b"big.txt", zlib.crc32(text[:1000]), len(data), 1000, 0)
        count = 1
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, min(count, 0xFFFF), min(count, 0xFFFF), len(records),
                      len(head), 0)
    open(path, "wb").write(head + records + end)
elif kind == "damaged":
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("a.txt", b"some text that compresses " * 200)
    data = bytearray(open(path, "rb").read())
    for at in range(60, 90):
        data[at] ^= 0x55
    open(path, "wb").write(bytes(data))
)PY";

// The files of the workspace exported to an archive and imported again ("failed: ..." when either fails).
Files round_trip(const TempFolder& scratch, const fs::path& workspace) {
    // The archive and the "in" parent are fixed, so import names the new folder "out" after the
    // archive. A second call in the same scratch overwrites out.zip.
    const auto archive = scratch.path() / "out.zip";
    // A failure comes back as a one-entry map, so a mismatched EXPECT_EQ prints the error text
    // among the differences.
    if (const auto exported = quorvel::export_workspace(workspace.string(), archive.string()); !exported)
        return {{"failed", exported.error()}};
    const auto imported = quorvel::import_workspace(archive.string(), (scratch.path() / "in").string());
    if (!imported)
        return {{"failed", imported.error()}};
    return tree_of(*imported);
}

void make_zip(const TempFolder& scratch, const fs::path& archive, const std::string& kind) {
    write_whole_file(scratch.path() / "make_zip.py", make_zip_script);
    // argv[3] is the scratch folder, which only ratio-bomb uses: it measures that disk's free
    // space with statvfs.
    const auto run = run_tool({"python3", "make_zip.py", archive.string(), kind, scratch.str()}, scratch.path());
    // A failing script stops the helper and shows the kind and the script's output.
    ASSERT_EQ(run.status, 0) << kind << ": " << run.output;
}

TEST(ExportWorkspace, WritesOneDeflatedEntryPerFileInListingOrderWithoutTheIndex) {
    TempFolder scratch;
    const auto workspace = scratch.path() / "ws";
    // The top-level .lvindex.db is the index and must be missing from the archive, while
    // sub/.lvindex.db is an ordinary file.
    write_files(workspace, {{"manifest.json", "{}"},
                            {"pages/a.json", "[]"},
                            {"assets/c.png", random_bytes(5000, 1)},
                            {".lvindex.db", "index"},
                            {"sub/.lvindex.db", "kept"}});
    // Folders holding no files produce no entries, which is why names.size() stays at 4.
    fs::create_directories(workspace / "empty" / "deeper");
    const auto archive = scratch.path() / "out.zip";
    const auto exported = quorvel::export_workspace(workspace.string(), archive.string());
    ASSERT_TRUE(exported) << exported.error();

    std::vector<std::string> names;
    // The expected order is the same directory walk the export is required to follow, with the
    // index dropped.
    listing_order(workspace, workspace, names);
    std::vector<std::string> expected;
    for (const auto& name : names)
        expected.push_back(entry_line(name));
    expected.push_back("ok");
    EXPECT_EQ(describe(scratch, archive), expected);
    EXPECT_EQ(names.size(), 4u);
}

// SQLite's journal, write-ahead log and shared-memory file beside the index belong to it: unpacked beside a
// new index, a log would be played back into it. A file of such a name in a subfolder is the user's.
TEST(ExportWorkspace, LeavesOutTheIndexsSideFiles) {
    TempFolder scratch;
    const auto workspace = scratch.path() / "ws";
    write_files(workspace, {{"manifest.json", "{}"},
                            {".lvindex.db", "index"},
                            {".lvindex.db-journal", "journal"},
                            {".lvindex.db-wal", "log"},
                            {".lvindex.db-shm", "shared"},
                            {".lvindex.db-other", "a file of the user's"},
                            {"sub/.lvindex.db-wal", "kept"}});
    // Only the three side files next to the top-level index are dropped. .lvindex.db-other has a
    // different suffix and is kept, and the -wal file in sub is not beside the index.
    EXPECT_EQ(round_trip(scratch, workspace), (Files{{".lvindex.db-other", "a file of the user's"},
                                                     {"manifest.json", "{}"},
                                                     {"sub/.lvindex.db-wal", "kept"}}));
}

// A damaged index moved aside is the index at the top as it was, which the archive leaves out; a file of
// such a name in a subfolder is the user's.
TEST(ExportWorkspace, LeavesOutADamagedIndexMovedAside) {
    TempFolder scratch;
    const auto workspace = scratch.path() / "ws";
    // An index of 4096 'x' bytes is not a database, and a -shm file sits beside it.
    write_files(workspace, {{".lvindex.db", std::string(4096, 'x')},
                            {".lvindex.db-shm", std::string(32768, 's')},
                            {"sub/.lvindex.db.damaged-20260101T000000Z", "kept"}});
    // Opening has to succeed over the damaged index. The expected tree shows that opening also
    // writes a manifest.json with version 1 and no pages, and that neither the moved-aside index,
    // the new index nor the -shm file reaches the archive.
    ASSERT_TRUE(quorvel::open_workspace(workspace.string()));
    EXPECT_EQ(round_trip(scratch, workspace), (Files{{"manifest.json", "{\n  \"version\": 1,\n  \"pages\": []\n}"},
                                                     {"sub/.lvindex.db.damaged-20260101T000000Z", "kept"}}));
}

// Until the workspace is opened and moves it aside, a folder may stand at the index's path (left by an old
// import, say); the archive leaves it out with whatever it holds, as it leaves out the index.
TEST(ExportWorkspace, LeavesOutAFolderAtTheIndexsPathWithWhatItHolds) {
    struct Case {
        std::string description;
        // Builds what stands at .lvindex.db inside a fresh workspace.
        std::function<void(const fs::path& workspace)> make;
    };
    const std::vector<Case> cases = {
        {"a folder holding files",
         [](const fs::path& workspace) {
             write_files(workspace, {{".lvindex.db/x.md", "x"}, {".lvindex.db/deeper/y.md", "y"}});
         }},
        {"a link to a folder of the workspace",
         [](const fs::path& workspace) { fs::create_directory_symlink("pages", workspace / ".lvindex.db"); }},
        // Walked into, the link would end the export as a cycle.
        {"a folder holding a link back to the workspace",
         [](const fs::path& workspace) {
             fs::create_directory(workspace / ".lvindex.db");
             fs::create_directory_symlink(workspace, workspace / ".lvindex.db" / "loop");
         }},
    };
    for (const auto& test : cases) {
        // A new scratch per case keeps one case's index path from affecting the next.
        TempFolder scratch;
        const auto workspace = scratch.path() / "ws";
        write_files(workspace, {{"manifest.json", "{}"}, {"pages/a.json", "[]"}});
        test.make(workspace);
        const auto archive = scratch.path() / "out.zip";
        const auto exported = quorvel::export_workspace(workspace.string(), archive.string());
        ASSERT_TRUE(exported) << test.description << ": " << exported.error();

        const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << test.description;
        // The names come straight from the archive's central directory and are sorted, since only
        // the set matters here.
        auto names = quorvel::central_directory_names(fd);
        ::close(fd);
        ASSERT_TRUE(names) << test.description;
        std::ranges::sort(*names);
        EXPECT_EQ(*names, (std::vector<std::string>{"manifest.json", "pages/a.json"})) << test.description;
    }
}

TEST(ExportWorkspace, NamesEntriesInUtf8AndFlagsThoseThatAreNotAscii) {
    TempFolder scratch;
    const auto workspace = scratch.path() / "ws";
    // Three names: one in UTF-8 beyond ASCII, one holding the byte 0xFF (not valid UTF-8), and one
    // holding a backslash.
    write_files(workspace, {{"\xC3\x9C"
                             "bersicht.md",
                             "a"},
                            {"bad-\xff.md", "b"},
                            {"back\\slash.md", "c"}});
    const auto archive = scratch.path() / "out.zip";
    ASSERT_TRUE(quorvel::export_workspace(workspace.string(), archive.string()));
    auto lines = describe(scratch, archive);
    std::ranges::sort(lines);
    // In the expected lines the backslash has become a slash, and the invalid byte has become the
    // replacement character's bytes. The two non-ASCII names carry flag 0x800 and the ASCII name
    // carries 0x0. The lines are sorted, since the walk order does not matter here.
    EXPECT_EQ(lines, (std::vector<std::string>{"'back/slash.md' 8 (1980, 1, 1, 0, 0, 0) 0o100644 3 0x0",
                                               "'bad-\xEF\xBF\xBD.md' 8 (1980, 1, 1, 0, 0, 0) 0o100644 3 0x800",
                                               "'\xC3\x9C"
                                               "bersicht.md' 8 (1980, 1, 1, 0, 0, 0) 0o100644 3 0x800",
                                               "ok"}));
}

TEST(ExportWorkspace, ArchivesPassUnzipAndBsdtarAndRoundTripByteForByte) {
    TempFolder scratch;
    const auto workspace = scratch.path() / "ws";
    const Files files = {{"manifest.json", "{\n  \"version\": 1\n}"},   {"pages/3f1e-aa.json", std::string(50000, 'x')},
                         {"assets/photo.jpg", random_bytes(400000, 2)}, {"assets/empty.png", ""},
                         {"Übersicht/Notizen – 2024.md", "Grüße"},      {"a/b/c/d/e/deep.txt", "deep"},
                         {"sub/.lvindex.db", "not the index"}};
    write_files(workspace, files);
    // The top-level index is written apart from the files map, so every comparison below expects
    // it absent, while sub/.lvindex.db stays in the map.
    write_whole_file(workspace / ".lvindex.db", "the index");
    const auto archive = scratch.path() / "out.zip";
    ASSERT_TRUE(quorvel::export_workspace(workspace.string(), archive.string()));

    // unzip -tq checks every entry's data and prints a single line when all pass.
    const auto test = run_tool({"unzip", "-tq", archive.string()}, scratch.path());
    EXPECT_EQ(test.output, "No errors detected in compressed data of " + archive.string() + ".\n");
    // sh receives the archive path as $0, so a path holding spaces stays one argument.
    const auto bsdtar =
        run_tool({"sh", "-c", "mkdir bsdtar && bsdtar -xf \"$0\" -C bsdtar", archive.string()}, scratch.path());
    EXPECT_EQ(bsdtar.status, 0) << bsdtar.output;
    // Besides the index, the empty asset and the deep and non-ASCII paths must come back through a
    // second reader byte for byte.
    EXPECT_EQ(tree_of(scratch.path() / "bsdtar"), files);

    const auto imported = quorvel::import_workspace(archive.string(), (scratch.path() / "imports").string());
    ASSERT_TRUE(imported) << imported.error();
    // The import folder takes the archive's stem, "out", inside the given parent.
    EXPECT_EQ(*imported, (scratch.path() / "imports" / "out").string());
    EXPECT_EQ(tree_of(*imported), files);
}

TEST(ExportWorkspace, FollowsLinksToFoldersAndSkipsWhatIsNotARegularFile) {
    TempFolder scratch;
    const auto workspace = scratch.path() / "ws";
    write_files(workspace, {{"manifest.json", "{}"}, {"shared/x.md", "shared text"}});
    // A link to a folder inside the workspace, and below it a link to a file inside it.
    fs::create_directory_symlink(workspace / "shared", workspace / "linked");
    fs::create_symlink("shared/x.md", workspace / "file-link.md");
    ASSERT_EQ(::mkfifo((workspace / "pipe").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto socket_path = (workspace / "socket").string();
    // address was value-initialized and at most size - 1 bytes are copied, so sun_path stays
    // NUL-terminated.
    socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // The socket stays bound until the export has finished, so the walk meets it as a socket file.
    const auto archive = scratch.path() / "out.zip";
    const auto exported = quorvel::export_workspace(workspace.string(), archive.string());
    ::close(sock);
    ASSERT_TRUE(exported) << exported.error();
    const auto imported = quorvel::import_workspace(archive.string(), scratch.path().string());
    ASSERT_TRUE(imported) << imported.error();
    // Both links come back as plain copies of shared/x.md, and the pipe and the socket leave no
    // entry.
    EXPECT_EQ(tree_of(*imported), (Files{{"manifest.json", "{}"},
                                         {"shared/x.md", "shared text"},
                                         {"linked/x.md", "shared text"},
                                         {"file-link.md", "shared text"}}));
}

// A link is how files from elsewhere get into a folder by accident or on purpose: an archive or a cloud
// backup of the workspace must not carry the user's other files (a key, say) along with it.
TEST(ExportWorkspace, LeavesOutLinksThatLeadOutsideTheWorkspace) {
    TempFolder scratch;
    const auto workspace = scratch.path() / "ws";
    write_files(workspace, {{"manifest.json", "{}"}, {"pages/p.json", "[]"}});
    write_files(scratch.path() / "home", {{".ssh/id_ed25519", "private key"}});
    fs::create_directories(workspace / "assets");
    // Four links lead out of the workspace: an absolute file link, a relative file link that
    // climbs out through .., a folder link, and a link to a system file. A fifth leads back
    // inside.
    fs::create_symlink(scratch.path() / "home" / ".ssh" / "id_ed25519", workspace / "assets" / "a.png");
    fs::create_symlink("../../home/.ssh/id_ed25519", workspace / "assets" / "b.png");
    fs::create_directory_symlink(scratch.path() / "home" / ".ssh", workspace / "keys");
    fs::create_symlink("/etc/hostname", workspace / "assets" / "host.png");
    fs::create_symlink("../pages/p.json", workspace / "assets" / "inside.json");

    // Only the link resolving inside the workspace is archived, as a copy of pages/p.json.
    EXPECT_EQ(round_trip(scratch, workspace),
              (Files{{"manifest.json", "{}"}, {"pages/p.json", "[]"}, {"assets/inside.json", "[]"}}));
}

TEST(ExportWorkspace, LeavesOutTheTemporaryFilesOfSaves) {
    TempFolder scratch;
    const auto workspace = scratch.path() / "ws";
    write_files(workspace, {{"manifest.json", "{}"}, {"pages/p.json", "[]"}, {".notes.tmp", "the user's own"}});
    // What a save killed before its rename leaves behind: a temporary file beside its target.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const auto temporary = quorvel::create_temporary_beside(workspace / "pages" / "p.json");
        if (temporary) [[maybe_unused]]
            const auto written = ::write(temporary->fd.get(), "[{\"half", 7);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The two entries of pages are p.json and the abandoned temporary file beside it.
    ASSERT_EQ(std::distance(fs::directory_iterator(workspace / "pages"), fs::directory_iterator()), 2);

    // .notes.tmp survives the round trip, so whatever marks the save's temporary file as one to
    // leave out, the name ending alone is not it.
    EXPECT_EQ(round_trip(scratch, workspace),
              (Files{{"manifest.json", "{}"}, {"pages/p.json", "[]"}, {".notes.tmp", "the user's own"}}));
}

TEST(ExportWorkspace, FailuresEndTheExportAndLeaveTheDestinationAsItWas) {
    TempFolder scratch;
    const auto cycle = scratch.path() / "cycle";
    write_files(cycle, {{"manifest.json", "{}"}, {"sub/page.json", "[]"}});
    fs::create_directory_symlink(cycle, cycle / "sub" / "loop");
    const auto dangling = scratch.path() / "dangling";
    write_files(dangling, {{"manifest.json", "{}"}});
    // The link points to a path that is never created.
    fs::create_symlink(scratch.path() / "nothing-here", dangling / "gone.png");
    const auto large = scratch.path() / "large";
    write_files(large, {{"manifest.json", "{}"}});
    {
        // A sparse file: one byte past the limit, with no data blocks behind it.
        const int fd = ::open((large / "video.bin").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(quorvel::zip_entry_size_limit + 1)), 0);
        ::close(fd);
    }

    struct Case {
        std::string description;
        fs::path workspace;
        std::string message;
    };
    // Each case pairs a workspace with the exact error its export must return.
    const std::vector<Case> cases = {
        {"a link back to a folder above", cycle, "folder link cycle at " + (cycle / "sub" / "loop").string()},
        {"a link to nothing", dangling, "No such file or directory"},
        {"a file past the entry size limit", large, "Large file option has not been set"},
        {"a workspace that does not exist", scratch.path() / "missing", "No such file or directory"},
    };
    for (const auto& [description, workspace, message] : cases) {
        const auto dest = scratch.path() / "earlier.zip";
        // The destination is rewritten before each case, so every failure is checked against the
        // same earlier content.
        write_whole_file(dest, "earlier export");
        const auto exported = quorvel::export_workspace(workspace.string(), dest.string());
        ASSERT_FALSE(exported) << description;
        EXPECT_EQ(exported.error(), message) << description;
        EXPECT_EQ(read_whole_file(dest), "earlier export") << description;
        // The four entries of scratch are cycle, dangling, large and earlier.zip, so any temporary
        // file left by the failed export would raise the count.
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 4)
            << description << ": no temporary file is left";
    }
}

TEST(ExportWorkspace, AnArchiveWrittenInsideTheWorkspaceDoesNotHoldItself) {
    TempFolder scratch;
    write_files(scratch.path(), {{"manifest.json", "{}"}, {"pages/a.json", "[]"}});
    const auto archive = scratch.path() / "backup.zip";
    // In the second round the archive from the first round already lies inside the workspace, and
    // it must still not become an entry.
    for (int round = 0; round < 2; ++round) {
        const auto exported = quorvel::export_workspace(scratch.str(), archive.string());
        ASSERT_TRUE(exported) << exported.error();
    }
    // describe writes describe.py into scratch only after both exports, so it cannot have been
    // archived.
    std::vector<std::string> lines = describe(scratch, archive);
    std::ranges::sort(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{entry_line("manifest.json"), entry_line("pages/a.json"), "ok"}));
}

TEST(ExportWorkspace, ReplacesTheFileALinkedDestinationPointsTo) {
    TempFolder scratch;
    write_files(scratch.path() / "ws", {{"manifest.json", "{}"}});
    write_whole_file(scratch.path() / "backups" / "latest.zip", "older archive");
    fs::create_symlink(scratch.path() / "backups" / "latest.zip", scratch.path() / "link.zip");
    const auto exported =
        quorvel::export_workspace((scratch.path() / "ws").string(), (scratch.path() / "link.zip").string());
    ASSERT_TRUE(exported) << exported.error();
    // The link is kept as a link, and its target is what holds the new archive.
    EXPECT_TRUE(fs::is_symlink(scratch.path() / "link.zip"));
    EXPECT_EQ(describe(scratch, scratch.path() / "backups" / "latest.zip"),
              (std::vector<std::string>{entry_line("manifest.json"), "ok"}));
}

TEST(ExportWorkspace, FailsWhenTheDestinationCannotBeCreated) {
    TempFolder scratch;
    write_files(scratch.path() / "ws", {{"manifest.json", "{}"}});
    // The folder "no" does not exist, so the destination cannot be created.
    const auto exported =
        quorvel::export_workspace((scratch.path() / "ws").string(), (scratch.path() / "no" / "out.zip").string());
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error(), "No such file or directory");
}

TEST(ImportWorkspace, NamesTheNewFolderAfterTheArchiveAndCountsUpWhileTheNameIsTaken) {
    struct Case {
        std::string description;
        std::string archive_name;
        std::vector<std::string> existing_folders;
        std::vector<std::string> existing_files;
        std::string folder;
    };
    // Worked examples: with Notes and Notes-1 taken, the count goes on to Notes-2. A plain file
    // also takes a name. Only ".zip" after the last dot goes, so Notes.2024.zip gives Notes.2024.
    // A name whose only dot is its first character, like ".zip", keeps its whole name.
    const std::vector<Case> cases = {
        {"a free name", "Notes.zip", {}, {}, "Notes"},
        {"two taken names", "Notes.zip", {"Notes", "Notes-1"}, {}, "Notes-2"},
        {"a plain file of the name", "Notes.zip", {}, {"Notes"}, "Notes-1"},
        {"only the last extension goes", "Notes.2024.zip", {}, {}, "Notes.2024"},
        {"no extension", "backup", {}, {}, "backup"},
        {"a name that only begins with a dot", ".zip", {}, {}, ".zip"},
    };
    for (const auto& [description, archive_name, folders, files, folder] : cases) {
        TempFolder scratch;
        const auto archive = scratch.path() / "from" / archive_name;
        write_files(scratch.path() / "from", {{"ws/manifest.json", "{}"}});
        // Each archive is a real export of a workspace holding only manifest.json, so the imported
        // tree must match that.
        ASSERT_TRUE(quorvel::export_workspace((scratch.path() / "from" / "ws").string(), archive.string()));
        const auto parent = scratch.path() / "Work";
        for (const auto& name : folders)
            fs::create_directories(parent / name);
        for (const auto& name : files)
            write_whole_file(parent / name, "a file");
        const auto imported = quorvel::import_workspace(archive.string(), parent.string());
        ASSERT_TRUE(imported) << description << ": " << imported.error();
        EXPECT_EQ(*imported, (parent / folder).string()) << description;
        EXPECT_EQ(tree_of(*imported), (Files{{"manifest.json", "{}"}})) << description;
    }
}

TEST(ImportWorkspace, ReadsArchivesOfOtherTools) {
    TempFolder scratch;
    const auto source = scratch.path() / "source";
    const Files files = {{"manifest.json", "{\"version\": 1}"},
                         {"pages/a.json", std::string(10000, 'p')},
                         {"assets/c.png", random_bytes(70000, 3)},
                         {"Ordner/ä.md", "Text"}};
    write_files(source, files);
    // An empty folder, which only archives carrying folder entries can bring back.
    fs::create_directories(source / "empty");

    struct Case {
        std::string archive;
        std::vector<std::string> argv;
        bool keeps_empty_folders;
    };
    // keeps_empty_folders is true for the tools that write folder entries here. zip with -D omits
    // them, and the Python walk adds files only.
    const std::vector<Case> cases = {
        {"zip-r.zip", {"sh", "-c", "cd source && zip -q -r ../zip-r.zip ."}, true},
        {"zip-stored.zip", {"sh", "-c", "cd source && zip -q -r -0 ../zip-stored.zip ."}, true},
        {"zip-no-folder-entries.zip", {"sh", "-c", "cd source && zip -q -r -D ../zip-no-folder-entries.zip ."}, false},
        {"zip-zip64.zip", {"sh", "-c", "cd source && zip -q -r -fz ../zip-zip64.zip ."}, true},
        {"bsdtar.zip", {"sh", "-c", "cd source && bsdtar --format zip -cf ../bsdtar.zip ."}, true},
        {"python.zip",
         {"python3", "-c",
          "import os, zipfile\n"
          "with zipfile.ZipFile('python.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
          "    for folder, _, names in os.walk('source'):\n"
          "        for name in names:\n"
          "            p = os.path.join(folder, name)\n"
          "            z.write(p, os.path.relpath(p, 'source'))\n"},
         false},
    };
    for (const auto& [archive, argv, keeps_empty_folders] : cases) {
        const auto run = run_tool(argv, scratch.path());
        ASSERT_EQ(run.status, 0) << archive << ": " << run.output;
        const auto imported =
            quorvel::import_workspace((scratch.path() / archive).string(), (scratch.path() / "in").string());
        ASSERT_TRUE(imported) << archive << ": " << imported.error();
        EXPECT_EQ(tree_of(*imported), files) << archive;
        EXPECT_EQ(fs::is_directory(fs::path(*imported) / "empty"), keeps_empty_folders) << archive;
    }

    // These rebuild the script's contents: 5000 times "[]" is 10000 bytes, and 40 rounds of 256
    // bytes is 10240 bytes.
    std::string pages, png;
    for (int i = 0; i < 5000; ++i)
        pages += "[]";
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b)
            png += static_cast<char>(b);
    const Files python_files = {{"manifest.json", "{\"version\": 1}"}, {"pages/a.json", pages}, {"assets/c.png", png}};
    for (const std::string kind : {"stored-folders", "deflated-plain"}) {
        const auto archive = scratch.path() / (kind + ".zip");
        make_zip(scratch, archive, kind);
        const auto imported = quorvel::import_workspace(archive.string(), (scratch.path() / "in").string());
        ASSERT_TRUE(imported) << kind << ": " << imported.error();
        EXPECT_EQ(tree_of(*imported), python_files) << kind;
        // Only stored-folders writes folder entries, among them "empty/".
        EXPECT_EQ(fs::is_directory(fs::path(*imported) / "empty"), kind == "stored-folders") << kind;
    }
}

TEST(ImportWorkspace, SkipsEntriesThatWouldLandOutsideTheNewFolder) {
    TempFolder scratch;
    // Placing the archive and the parent two levels deep lets an escape by up to three levels,
    // such as a/b/../../../y from deep/er/in/evil, still land inside scratch, where the walk below
    // would find it.
    const auto archive = scratch.path() / "deep" / "er" / "evil.zip";
    fs::create_directories(archive.parent_path());
    make_zip(scratch, archive, "malicious");
    const auto parent = scratch.path() / "deep" / "er" / "in";
    const auto imported = quorvel::import_workspace(archive.string(), parent.string());
    ASSERT_TRUE(imported) << imported.error();
    // a/../b.txt and ok/./c.txt resolve inside the folder and are kept under their resolved names.
    // The link entry arrives as a plain file whose content is its target text.
    EXPECT_EQ(tree_of(*imported),
              (Files{{"b.txt", "kept"}, {"link", "../../outside-target"}, {"ok/c.txt", "kept too"}}));
    // A link extracted as a real link could lead later writes out of the folder.
    EXPECT_EQ(fs::is_symlink(fs::path(*imported) / "link"), false);
    const auto everything = tree_of(scratch.path());
    // The only files allowed outside the new folder are the archive and the script that made it.
    for (const auto& [name, content] : everything)
        EXPECT_TRUE(name.starts_with("deep/er/in/evil/") || name == "deep/er/evil.zip" || name == "make_zip.py")
            << name << " was written outside the new folder";
}

TEST(ImportWorkspace, SkipsNamesWithANulCharacter) {
    TempFolder scratch;
    const auto archive = scratch.path() / "nul.zip";
    {
        // The archive is written with ZipWriter and Deflater directly, so the names carry their
        // NUL bytes exactly as given.
        auto writer = quorvel::ZipWriter::create(archive);
        auto deflater = quorvel::Deflater::create();
        for (const auto& name :
             {std::string("a\0/../../../x.txt", 17), std::string("b\0.txt", 6), std::string("kept.txt")}) {
            const std::string content = "bytes";
            auto entry =
                deflater->deflate(name, {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
            ASSERT_TRUE(writer->add(*entry));
        }
        ASSERT_TRUE(writer->finish());
    }
    const auto imported = quorvel::import_workspace(archive.string(), (scratch.path() / "in").string());
    ASSERT_TRUE(imported) << imported.error();
    // Only kept.txt arrives, inside the folder named after nul.zip.
    EXPECT_EQ(tree_of(scratch.path() / "in"), (Files{{"nul/kept.txt", "bytes"}}));
}

TEST(ImportWorkspace, ExtractsFolderEntriesAndLetsALaterEntryOfTheSameNameWin) {
    TempFolder scratch;
    make_zip(scratch, scratch.path() / "folder-only.zip", "folder-only");
    const auto folders = quorvel::import_workspace((scratch.path() / "folder-only.zip").string(), scratch.str());
    ASSERT_TRUE(folders) << folders.error();
    // A folder entry alone creates a folder, docs, holding no files.
    EXPECT_EQ(folders_of(*folders), (std::set<std::string>{"docs"}));
    EXPECT_EQ(tree_of(*folders), Files{});

    // The first a.txt is longer than the second. The result is exactly "second", so the later
    // entry replaced the file rather than being written over it in place with a tail left behind.
    make_zip(scratch, scratch.path() / "duplicates.zip", "duplicates");
    const auto duplicates = quorvel::import_workspace((scratch.path() / "duplicates.zip").string(), scratch.str());
    ASSERT_TRUE(duplicates) << duplicates.error();
    EXPECT_EQ(tree_of(*duplicates), (Files{{"a.txt", "second"}}));
}

TEST(ImportWorkspace, FailsWithTheReadersMessageAndKeepsTheNewFolder) {
    TempFolder scratch;
    write_whole_file(scratch.path() / "text.zip", "this is not an archive, only some text");
    write_whole_file(scratch.path() / "empty.zip", "");
    make_zip(scratch, scratch.path() / "bzip2.zip", "bzip2");
    make_zip(scratch, scratch.path() / "damaged.zip", "damaged");
    write_whole_file(scratch.path() / "secret" / "a.txt", "secret");
    const auto encrypt =
        run_tool({"sh", "-c", "cd secret && zip -q -P password ../encrypted.zip a.txt"}, scratch.path());
    ASSERT_EQ(encrypt.status, 0) << encrypt.output;

    struct Case {
        std::string description;
        std::string archive;
        std::string message;
        std::set<std::string> extracted;
    };
    const std::vector<Case> cases = {
        {"a text file", "text.zip", "Not a zip archive", {}},
        {"an empty file", "empty.zip", "Not a zip archive", {}},
        {"an encrypted entry", "encrypted.zip", "No password provided", {}},
        {"an entry compressed with bzip2", "bzip2.zip", "Compression method not supported", {}},
        // The damage makes the data inflate past the entry's declared size, which stops it first.
        {"damaged entry data", "damaged.zip", "archive entry a.txt holds more data than it declares", {"a.txt"}},
        {"a missing file", "missing.zip", "No such file or directory", {}},
    };
    // All cases share one parent, and each archive's stem names a different folder within it.
    const auto parent = scratch.path() / "in";
    for (const auto& [description, archive, message, extracted] : cases) {
        const auto imported = quorvel::import_workspace((scratch.path() / archive).string(), parent.string());
        ASSERT_FALSE(imported) << description;
        EXPECT_EQ(imported.error(), message) << description;
        const auto folder = parent / fs::path(archive).stem();
        // The folder exists even for the missing archive, so it is created before the archive is
        // read.
        EXPECT_TRUE(fs::is_directory(folder)) << description;
        std::set<std::string> names;
        for (const auto& [name, content] : tree_of(folder))
            names.insert(name);
        // Only the damaged archive got as far as writing a.txt before failing.
        EXPECT_EQ(names, extracted) << description << ": what was extracted so far stays";
    }
}

// An index that arrives with an archive is someone else's database: its triggers and rows must not reach
// the next command. The unpacked workspace starts without one.
TEST(ImportWorkspace, LeavesTheArchivesOwnIndexOut) {
    TempFolder scratch;
    make_zip(scratch, scratch.path() / "planted.zip", "own-index");
    const auto imported = quorvel::import_workspace((scratch.path() / "planted.zip").string(), scratch.str());
    ASSERT_TRUE(imported) << imported.error();
    // Every name that resolves to the top-level index, to one of its side files, or to a path
    // below either one is dropped. This includes "./" and "a/../" spellings and the -shm folder
    // entry. The same names under sub or other are the user's files and arrive.
    EXPECT_EQ(tree_of(*imported), (Files{{"manifest.json", R"({"version": 1, "pages": []})"},
                                         {"sub/.lvindex.db", "a file of the user's"},
                                         {"other/.lvindex.db/z", "a file of the user's"},
                                         {".lvindex.db.txt", "a file of the user's"}}));
    // No folder appears for the dropped .lvindex.db-shm/ entry or for the a/ in a/../, while
    // other/.lvindex.db arrives as an ordinary folder.
    EXPECT_EQ(folders_of(*imported), (std::set<std::string>{"sub", "other", "other/.lvindex.db"}));

    ASSERT_TRUE(quorvel::open_workspace(*imported));
    // The planted trigger aborts any insert into links, so a successful save shows the planted
    // database is not the one in use.
    EXPECT_EQ(quorvel::save_page(*imported, "p1", "[]", "Mine", "my words", {"p2"}), quorvel::Result<void>());
    // The planted row would match "planted", so an empty result shows its rows did not come along.
    EXPECT_EQ(quorvel::search_pages(*imported, "planted"),
              quorvel::Result<std::vector<quorvel::SearchHit>>(std::vector<quorvel::SearchHit>{}));
}

TEST(ImportWorkspace, StopsArchivesThatWouldUnpackToMoreThanTheyDeclareOrTheDiskHolds) {
    TempFolder scratch;
    make_zip(scratch, scratch.path() / "bomb.zip", "ratio-bomb");
    make_zip(scratch, scratch.path() / "lying.zip", "lying-size");
    // The bomb stays under 4 MiB on disk even though its records declare many 16 MiB entries.
    ASSERT_LT(fs::file_size(scratch.path() / "bomb.zip"), 4u << 20);
    const auto free_now = fs::space(scratch.path()).available;
    // Counting one entry per 64 bytes of archive at 16 MiB each, the declared total must exceed
    // the free space. Otherwise a faulty import could really fill the disk.
    ASSERT_GT(fs::file_size(scratch.path() / "bomb.zip") / 64 * (16u << 20), free_now)
        << "the bomb must declare more than the disk holds, or the import would really fill it";

    // The free space changes while the test runs, so only the frame of that text is fixed.
    const auto bomb = quorvel::import_workspace((scratch.path() / "bomb.zip").string(), scratch.str());
    ASSERT_FALSE(bomb);
    EXPECT_TRUE(bomb.error().starts_with("not enough free space to unpack the archive (")) << bomb.error();
    EXPECT_TRUE(bomb.error().ends_with(" free)")) << bomb.error();
    // The check runs on the declared sizes before any extraction, so the bomb's folder holds no
    // files.
    EXPECT_EQ(tree_of(scratch.path() / "bomb"), Files{}) << "nothing is written before the check";

    const auto lying = quorvel::import_workspace((scratch.path() / "lying.zip").string(), scratch.str());
    ASSERT_FALSE(lying);
    // big.txt declares 1000 bytes but inflates to a mebibyte, and import stops when the data
    // passes the declared size.
    EXPECT_EQ(lying.error(), "archive entry big.txt holds more data than it declares");
    // At most the declared 1000 bytes reach the disk before the stop.
    EXPECT_LE(fs::file_size(scratch.path() / "lying" / "big.txt"), 1000u);
}

TEST(ExportWorkspace, RefusesPathsHoldingANulByte) {
    TempFolder scratch;
    write_files(scratch.path() / "ws", {{"manifest.json", "{}"}});
    // A NUL byte followed by "/x" is appended to a real folder path, so a path cut at the NUL
    // would still name something that exists.
    const std::string cut = scratch.str() + std::string(1, '\0') + "/x";
    const auto refused = quorvel::Result<void>(quorvel::fail("path holds a NUL byte"));
    EXPECT_EQ(quorvel::export_workspace(cut, (scratch.path() / "out.zip").string()), refused);
    EXPECT_EQ(quorvel::export_workspace((scratch.path() / "ws").string(), cut), refused);
    const auto refused_import = quorvel::Result<std::string>(quorvel::fail("path holds a NUL byte"));
    EXPECT_EQ(quorvel::import_workspace(cut, scratch.str()), refused_import);
    EXPECT_EQ(quorvel::import_workspace((scratch.path() / "a.zip").string(), cut), refused_import);
    // Refusal comes before any file is created at the destination.
    EXPECT_FALSE(fs::exists(scratch.path() / "out.zip"));
}

TEST(ImportWorkspace, AnEntryThatWouldWriteThroughAnExtractedLinkEndsTheImportInside) {
    TempFolder scratch;
    make_zip(scratch, scratch.path() / "link.zip", "link-then-write");
    // The link entry is extracted as a plain file, so link/pwned.txt needs a folder where a file
    // already stands.
    const auto imported = quorvel::import_workspace((scratch.path() / "link.zip").string(), scratch.str());
    ASSERT_FALSE(imported);
    // The import ends with the system's error, and the entries already extracted stay in place.
    EXPECT_EQ(imported.error(), "Not a directory");
    // Nothing is written through the link's target text.
    EXPECT_FALSE(fs::exists("/tmp/pwned.txt"));
    EXPECT_EQ(tree_of(scratch.path() / "link"), (Files{{"link", "/tmp"}}));
}

} // namespace
