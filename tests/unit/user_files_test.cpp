/*
 * Tests the user file functions of quorvel against real folders made fresh for each test.
 * read_md_tree lists importable files as a sorted tree with their contents, read_text_file and
 * read_binary_file read single files, and write_text_file and export_tree write them. Helpers
 * build expected MdTreeEntry values and render a tree as text for failure messages. The
 * expectations show md contents carried as text and pdf or docx contents as base64 ("hello" gives
 * "aGVsbG8="). Most failure texts passed on are the system's own.
 */
#include "lib/user_files.hpp"

#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using quorvel::MdTreeEntry;

// Folders are expected with is_dir true, kind "md" and empty content.
MdTreeEntry folder_entry(std::string name, std::vector<MdTreeEntry> children = {}) {
    return {std::move(name), true, "md", "", std::move(children)};
}

MdTreeEntry file_entry(std::string name, std::string kind, std::string content) {
    return {std::move(name), false, std::move(kind), std::move(content), {}};
}

// Renders entries recursively as nested brackets, so a failed comparison prints the whole tree.
// For example, a folder "Sub" holding a.md with "x" renders as [Sub dir md "" [a.md file md "x"]].
std::string describe(const std::vector<MdTreeEntry>& entries) {
    std::string out;
    for (const auto& entry : entries) {
        out += "[" + entry.name + (entry.is_dir ? " dir " : " file ") + entry.kind + " \"" + entry.content + "\"";
        if (!entry.children.empty())
            out += " " + describe(entry.children);
        out += "]";
    }
    return out;
}

// Maps each regular file's relative path to its bytes. std::map orders the keys, so comparisons do
// not depend on the order of directory iteration.
std::map<std::string, std::string> files_below(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files[fs::relative(item.path(), folder).string()] = read_whole_file(item.path());
    return files;
}

// notes.txt is left out as not importable, and the empty folder is kept. Binary contents are
// base64, so the three bytes 00 FF 10 give "AP8Q". Files and folders sort together by bytes: 'A'
// (0x41) comes before 'S', and both come before 'a' and 'b'.
TEST(ReadMdTree, ListsFoldersAndImportableFilesSortedByTheirBytes) {
    TempFolder folder;
    write_whole_file(folder.path() / "b.md", "# B");
    write_whole_file(folder.path() / "A.md", "# A");
    write_whole_file(folder.path() / "a.pdf", "hello");
    write_whole_file(folder.path() / "notes.txt", "left out");
    write_whole_file(folder.path() / "Sub" / "Report.DOCX", std::string("\x00\xff\x10", 3));
    fs::create_directories(folder.path() / "Sub" / "empty");

    const auto tree = quorvel::read_md_tree(folder.str());
    ASSERT_TRUE(tree) << tree.error();
    const std::vector<MdTreeEntry> expected = {
        file_entry("A.md", "md", "# A"),
        folder_entry("Sub", {file_entry("Report.DOCX", "docx", "AP8Q"), folder_entry("empty")}),
        file_entry("a.pdf", "pdf", "aGVsbG8="),
        file_entry("b.md", "md", "# B"),
    };
    EXPECT_EQ(*tree, expected) << describe(*tree);
}

// Byte order puts "B" (0x42) before any small letter. The prefix "a" comes before longer names,
// and "a b" comes before "ab" because a space (0x20) sorts below 'b'.
TEST(ReadMdTree, ANameThatBeginsAnotherComesFirstAndCapitalsBeforeSmallLetters) {
    TempFolder folder;
    for (const auto name : {"ab", "a b", "B", "a"})
        fs::create_directory(folder.path() / name);
    const auto tree = quorvel::read_md_tree(folder.str());
    ASSERT_TRUE(tree) << tree.error();
    EXPECT_EQ(*tree,
              (std::vector<MdTreeEntry>{folder_entry("B"), folder_entry("a"), folder_entry("a b"), folder_entry("ab")}))
        << describe(*tree);
}

// The kind comes from the lower-cased text after the last dot, and "markdown" also maps to md.
// ".md" and "trailing." produce no entry, while "..md" does. Non-md contents are base64, so "x"
// gives "eA==".
TEST(ReadMdTree, DecidesTheKindByTheLowerCasedLastExtension) {
    struct Case {
        std::string name;
        std::string kind; // empty: left out
    };
    const std::vector<Case> cases = {
        {"README.MD", "md"},
        {"Report.DOCX", "docx"},
        {"archive.tar.md", "md"},
        {"guide.markdown", "md"},
        {"scan.Pdf", "pdf"},
        {".md", ""},
        {"notes", ""},
        {"trailing.", ""},
        {"old.doc", ""},
        {"..md", "md"},
    };
    // A fresh folder for each case keeps every listing to the single file under test.
    for (const auto& [name, kind] : cases) {
        TempFolder folder;
        write_whole_file(folder.path() / name, "x");
        const auto tree = quorvel::read_md_tree(folder.str());
        ASSERT_TRUE(tree) << name << ": " << tree.error();
        if (kind.empty()) {
            EXPECT_TRUE(tree->empty()) << name << ": " << describe(*tree);
            continue;
        }
        ASSERT_EQ(tree->size(), 1u) << name;
        EXPECT_EQ(tree->front().kind, kind) << name;
        EXPECT_EQ(tree->front().content, kind == "md" ? "x" : "eA==") << name;
    }
}

// None of these fail the listing. Invalid UTF-8 in an md file gives empty content, the dangling
// link gone.md is left out, and the fifo is listed with empty content without being read. An
// invalid byte in a name becomes the Unicode replacement character. The folder link is followed,
// so zlink lists the same file as shared.
TEST(ReadMdTree, ForgivesWhatCannotBeReadOrDescribed) {
    TempFolder folder;
    write_whole_file(folder.path() / "latin1.md", "caf\xe9");
    fs::create_symlink(folder.path() / "nothing", folder.path() / "gone.md");
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.md").c_str(), 0644), 0);
    write_whole_file(folder.path() / "bad-\xff-name.md", "named");
    write_whole_file(folder.path() / "shared" / "x.md", "linked");
    fs::create_directory_symlink(folder.path() / "shared", folder.path() / "zlink");

    const auto tree = quorvel::read_md_tree(folder.str());
    ASSERT_TRUE(tree) << tree.error();
    const std::vector<MdTreeEntry> expected = {
        file_entry("bad-\xef\xbf\xbd-name.md", "md", "named"),
        file_entry("latin1.md", "md", ""),
        file_entry("pipe.md", "md", ""),
        folder_entry("shared", {file_entry("x.md", "md", "linked")}),
        folder_entry("zlink", {file_entry("x.md", "md", "linked")}),
    };
    EXPECT_EQ(*tree, expected) << describe(*tree);
}

// The listing is one reply: a file too large for it alone names itself, files too large together name the
// folder. Both are refused before they are read; the files are sparse and take no room.
TEST(ReadMdTree, RefusesFilesTooLargeForTheReplyBeforeReadingThem) {
    // Growing an empty file with resize_file writes no data, so the large sizes cost no disk
    // space.
    const auto sparse = [](const fs::path& file, std::uint64_t size) {
        write_whole_file(file, "");
        fs::resize_file(file, size);
    };
    TempFolder alone;
    write_whole_file(alone.path() / "a.md", "small");
    // 32ull << 30 is 34359738368 bytes, above the 1073741824 limit. The message names this file
    // even though it lies in a subfolder.
    sparse(alone.path() / "sub" / "scan.pdf", 32ull << 30);
    EXPECT_EQ(quorvel::read_md_tree(alone.str()),
              quorvel::Result<std::vector<MdTreeEntry>>(
                  quorvel::fail((alone.path() / "sub" / "scan.pdf").string() +
                                " is too large to read (34359738368 bytes; the limit is 1073741824 bytes)")));

    TempFolder together;
    write_whole_file(together.path() / "a.md", "small");
    // b.docx alone is exactly max_read_bytes, which passes the check for a single file. Adding
    // a.md's 5 bytes pushes the total over, so the message names the folder instead.
    sparse(together.path() / "b.docx", quorvel::max_read_bytes);
    EXPECT_EQ(quorvel::read_md_tree(together.str()),
              quorvel::Result<std::vector<MdTreeEntry>>(quorvel::fail("the importable files below " + together.str() +
                                                                      " hold more than 1073741824 bytes together")));

    TempFolder not_importable;
    write_whole_file(not_importable.path() / "a.md", "small");
    // disk.img is not importable, so its size never counts toward either limit.
    sparse(not_importable.path() / "disk.img", 32ull << 30);
    EXPECT_EQ(quorvel::read_md_tree(not_importable.str()),
              quorvel::Result<std::vector<MdTreeEntry>>(std::vector<MdTreeEntry>{file_entry("a.md", "md", "small")}));
}

// A missing path and a regular file fail with the system's texts. A link back to an ancestor fails
// with a message naming the link.
TEST(ReadMdTree, FailsOnFoldersThatCannotBeListedAndOnLinkCycles) {
    TempFolder folder;
    write_whole_file(folder.path() / "file.md", "x");
    fs::create_directories(folder.path() / "cycle" / "inner");
    fs::create_directory_symlink(folder.path() / "cycle", folder.path() / "cycle" / "inner" / "back");
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {folder.path() / "missing", "No such file or directory"},
        {folder.path() / "file.md", "Not a directory"},
        {folder.path() / "cycle", "folder link cycle at " + (folder.path() / "cycle" / "inner" / "back").string()},
    };
    for (const auto& [dir, message] : cases) {
        const auto tree = quorvel::read_md_tree(dir.string());
        ASSERT_FALSE(tree) << dir;
        EXPECT_EQ(tree.error(), message) << dir;
    }
}

// Text must be valid UTF-8: "caf" followed by byte E9 is refused. A missing path and a folder fail
// with the system's texts.
TEST(ReadTextFile, ReadsUtf8TextAndFailsOnAnythingElse) {
    TempFolder folder;
    write_whole_file(folder.path() / "ok.md", "Grüße\n");
    write_whole_file(folder.path() / "latin1.md", "caf\xe9");
    const auto text = quorvel::read_text_file((folder.path() / "ok.md").string());
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, "Grüße\n");
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {folder.path() / "latin1.md", "stream did not contain valid UTF-8"},
        {folder.path() / "missing.md", "No such file or directory"},
        {folder.path(), "Is a directory"},
    };
    for (const auto& [path, message] : cases) {
        const auto failed = quorvel::read_text_file(path.string());
        ASSERT_FALSE(failed) << path;
        EXPECT_EQ(failed.error(), message) << path;
    }
}

// Devices never end and pipes and sockets wait for a writer: reading one whole would exhaust the memory or
// hang the caller. A NUL byte would make the system read another, shorter path.
TEST(ReadFiles, RefuseWhatIsNotARegularFileAndPathsHoldingANulByte) {
    TempFolder folder;
    write_whole_file(folder.path() / "notes.md", "notes");
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.md").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    (folder.path() / "socket.md").string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A link to /dev/zero shows that the regular-file check applies to the link's target.
    fs::create_symlink("/dev/zero", folder.path() / "zero.md");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/dev/zero", "not a regular file"},
        {"/dev/null", "not a regular file"},
        {(folder.path() / "zero.md").string(), "not a regular file"},
        {(folder.path() / "pipe.md").string(), "not a regular file"},
        // A socket cannot even be opened as a file: the system's own message.
        {(folder.path() / "socket.md").string(), "No such device or address"},
        {(folder.path() / "notes.md").string() + std::string(1, '\0') + "ignored", "path holds a NUL byte"},
    };
    for (const auto& [path, message] : cases) {
        const auto text = quorvel::read_text_file(path);
        ASSERT_FALSE(text) << path;
        EXPECT_EQ(text.error(), message) << path;
        const auto bytes = quorvel::read_binary_file(path);
        ASSERT_FALSE(bytes) << path;
        EXPECT_EQ(bytes.error(), message) << path;
    }
    ::close(sock);

    // The listing leaves their contents empty rather than reading them.
    const auto tree = quorvel::read_md_tree(folder.str());
    ASSERT_TRUE(tree) << tree.error();
    // Unlike the dangling link gone.md above, these are listed, each with empty content.
    EXPECT_EQ(*tree, (std::vector<MdTreeEntry>{file_entry("notes.md", "md", "notes"), file_entry("pipe.md", "md", ""),
                                               file_entry("socket.md", "md", ""), file_entry("zero.md", "md", "")}))
        << describe(*tree);
}

// The NUL check runs in write_text_file, in export_tree for both the target folder and an entry
// name, and in read_md_tree. is_empty shows that none of these calls created anything.
TEST(UserFiles, RefusePathsHoldingANulByteBeforeTouchingAnything) {
    TempFolder folder;
    const std::string cut = (folder.path() / "out").string() + std::string(1, '\0') + "/rest";
    EXPECT_EQ(quorvel::write_text_file(cut, "text"), quorvel::Result<void>(quorvel::fail("path holds a NUL byte")));
    EXPECT_EQ(quorvel::export_tree(cut, {{"a.md", "a"}}),
              quorvel::Result<void>(quorvel::fail("path holds a NUL byte")));
    EXPECT_EQ(quorvel::export_tree(folder.str(), {{std::string("a.md\0/b.md", 9), "a"}}),
              quorvel::Result<void>(quorvel::fail("path holds a NUL byte")));
    EXPECT_EQ(quorvel::read_md_tree(cut),
              quorvel::Result<std::vector<MdTreeEntry>>(quorvel::fail("path holds a NUL byte")));
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// i * 7 cycles through all 256 byte values, because 7 is odd. An empty file must read as an empty
// result, not as a failure.
TEST(ReadBinaryFile, ReadsEveryByte) {
    TempFolder folder;
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>(i * 7);
    write_whole_file(folder.path() / "data.bin", bytes);
    write_whole_file(folder.path() / "empty.bin", "");
    const auto data = quorvel::read_binary_file((folder.path() / "data.bin").string());
    ASSERT_TRUE(data) << data.error();
    EXPECT_EQ(std::string(data->begin(), data->end()), bytes);
    const auto empty = quorvel::read_binary_file((folder.path() / "empty.bin").string());
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->empty());
    const auto missing = quorvel::read_binary_file((folder.path() / "missing.bin").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");
}

// The second, shorter write must leave exactly "second", with no tail of the first version. The
// parent folders out and new are created on the way. A regular file in the parent path fails with
// ENOTDIR's text.
TEST(WriteTextFile, CreatesTheParentFoldersAndReplacesTheFileWhole) {
    TempFolder folder;
    const auto dest = folder.path() / "out" / "new" / "page.md";
    ASSERT_TRUE(quorvel::write_text_file(dest.string(), "a much longer first version of the page"));
    const auto written = quorvel::write_text_file(dest.string(), "second");
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(files_below(folder.path()), (std::map<std::string, std::string>{{"out/new/page.md", "second"}}));

    write_whole_file(folder.path() / "plain", "a file");
    const auto blocked = quorvel::write_text_file((folder.path() / "plain" / "x.md").string(), "text");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), "Not a directory");
}

// Writing through the link changes its target, and the link itself stays a link rather than being
// replaced by a new file.
TEST(WriteTextFile, WritesThroughALinkAndKeepsIt) {
    TempFolder folder;
    write_whole_file(folder.path() / "synced" / "notes.md", "old");
    fs::create_symlink(folder.path() / "synced" / "notes.md", folder.path() / "notes.md");
    const auto written = quorvel::write_text_file((folder.path() / "notes.md").string(), "new");
    ASSERT_TRUE(written) << written.error();
    EXPECT_TRUE(fs::is_symlink(folder.path() / "notes.md"));
    EXPECT_EQ(read_whole_file(folder.path() / "synced" / "notes.md"), "new");
}

// A backslash counts as a separator, so "Guide\\Intro.md" lands in Guide. The destination folder
// and its parents are created.
TEST(ExportTree, WritesEachFileBelowTheFolderInOrder) {
    TempFolder folder;
    const auto dir = folder.path() / "export" / "here";
    const auto exported = quorvel::export_tree(
        dir.string(), {{"Guide/index.md", "# Guide"}, {"Guide\\Intro.md", "# Intro"}, {"top.md", "top"}});
    ASSERT_TRUE(exported) << exported.error();
    EXPECT_EQ(files_below(folder.path()), (std::map<std::string, std::string>{{"export/here/Guide/index.md", "# Guide"},
                                                                              {"export/here/Guide/Intro.md", "# Intro"},
                                                                              {"export/here/top.md", "top"}}));
}

// Entries are written in order and the first refused one stops the export. first.md stays and
// after.md never appears. Any ".." or "." component is refused, and a leading slash or backslash
// counts as absolute.
TEST(ExportTree, StopsAtTheFirstRefusedNameKeepingWhatWasWritten) {
    struct Case {
        std::string rel_path;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"../x.md", "invalid path component"},           {"a/../../x.md", "invalid path component"},
        {"..\\x.md", "invalid path component"},          {"./x.md", "invalid path component"},
        {"/etc/x.md", "absolute paths are not allowed"}, {"\\x.md", "absolute paths are not allowed"},
    };
    for (const auto& [rel_path, message] : cases) {
        TempFolder folder;
        const auto exported = quorvel::export_tree((folder.path() / "out").string(),
                                                   {{"first.md", "1"}, {rel_path, "evil"}, {"after.md", "3"}});
        ASSERT_FALSE(exported) << rel_path;
        EXPECT_EQ(exported.error(), message) << rel_path;
        EXPECT_EQ(files_below(folder.path()), (std::map<std::string, std::string>{{"out/first.md", "1"}})) << rel_path;
    }
}

// With no entries, even the destination folder is not created.
TEST(ExportTree, AnEmptyListCreatesNothing) {
    TempFolder folder;
    ASSERT_TRUE(quorvel::export_tree((folder.path() / "out").string(), {}));
    EXPECT_FALSE(fs::exists(folder.path() / "out"));
}

} // namespace
