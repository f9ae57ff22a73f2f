// Exports and imports a generated workspace (2,000 pages of text and 200 images of random, already
// compressed data, about 200 MB) with the workspace archive, and the same folder with `zip -r -6 -q`
// (leaving the index out, as the archive does) and `unzip -q`, and prints the times, their ratios and the archive sizes side by side.
//
// Run: build/bench/archive_bench [scratch folder]   (default: the system's temporary folder)

#include "lib/workspace_archive.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sched.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The generated workspace has 2,000 page files under "pages" and 200 image files under "assets".
constexpr int page_count = 2000;
constexpr int image_count = 200;
// Each image is 870 × 1024 = 890,880 bytes, so the 200 images come to about 178 MB of the total.
constexpr std::size_t image_size = 870 * 1024;
// Every timing printed below is the smallest of this many runs, as best_time takes it.
constexpr int rounds = 3;

// Missing parent folders are created first, so callers can write into "pages" and "assets" without
// making them, and an existing file is truncated.
void write_file(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Pages hold block documents of prose drawn from a small vocabulary, like real notes compress.
std::string page_text(std::mt19937& generator) {
    static const std::vector<std::string> words = {
        "the",     "workspace", "page",      "folder",  "search",   "index",    "backup",   "meeting", "notes",
        "project", "design",    "review",    "release", "customer", "feedback", "deadline", "budget",  "team",
        "draft",   "plan",      "Übersicht", "Grüße",   "and",      "of",       "to",       "with",    "for",
        "is",      "are",       "was",       "will",    "should",   "could"};
    // A page gets 20 to 120 blocks, each holding 8 to 40 words drawn uniformly from the
    // vocabulary.
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> blocks(20, 120);
    std::uniform_int_distribution<int> length(8, 40);
    std::string text = "[";
    const int block_count = blocks(generator);
    for (int b = 0; b < block_count; ++b) {
        if (b > 0)
            text += ",";
        // The block id is a raw draw from the shared generator, so the text of every later page
        // depends on the order of these calls.
        text += R"({"id":")" + std::to_string(generator()) +
                R"(","type":"paragraph","props":{},"content":[{"type":"text","text":")";
        const int n = length(generator);
        for (int w = 0; w < n; ++w)
            text += (w ? " " : "") + words[pick(generator)];
        text += R"(","styles":{}}],"children":[]})";
    }
    return text + "]";
}

std::uintmax_t generate_workspace(const fs::path& root) {
    // The fixed seed makes every run generate the same pages and images, so the archive sizes can
    // be compared from run to run.
    std::mt19937 generator(2024);
    // The manifest is built by hand, with one entry per page and a comma after every entry but the
    // last.
    std::string manifest = "{\n  \"version\": 1,\n  \"pages\": [\n";
    for (int i = 0; i < page_count; ++i) {
        const auto id = "page-" + std::to_string(i);
        manifest += "    {\"id\": \"" + id + "\", \"title\": \"Page " + std::to_string(i) + "\", \"children\": []}";
        manifest += i + 1 < page_count ? ",\n" : "\n";
        write_file(root / "pages" / (id + ".json"), page_text(generator));
    }
    write_file(root / "manifest.json", manifest + "  ]\n}");
    // One buffer is refilled for each image rather than allocated again.
    std::string image(image_size, '\0');
    for (int i = 0; i < image_count; ++i) {
        // Each step fills 8 bytes from two 32-bit draws, and 890,880 is a multiple of 8 (111,360
        // steps), so every byte is written.
        for (std::size_t at = 0; at + 8 <= image.size(); at += 8) {
            const std::uint64_t value = (std::uint64_t{generator()} << 32) | generator();
            std::memcpy(image.data() + at, &value, 8);
        }
        write_file(root / "assets" / ("page-" + std::to_string(i) + "-cover.png"), image);
    }
    // This 4 << 20 = 4,194,304-byte index file counts in the printed total, but the zip run leaves
    // it out with -x .lvindex.db.
    write_file(root / ".lvindex.db", std::string(4 << 20, 'i'));
    std::uintmax_t total = 0;
    for (const auto& item : fs::recursive_directory_iterator(root))
        if (item.is_regular_file())
            total += item.file_size();
    return total;
}

// The best of `rounds` runs, in seconds; `prepare` runs untimed before each.
double best_time(const std::function<void()>& prepare, const std::function<void()>& run) {
    // The huge starting value ensures the first round always replaces it.
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        // The preparation runs outside the timed span, so deleting the old archive or clearing the
        // imports costs nothing.
        prepare();
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void shell(const std::string& command) {
    // A nonzero status from the shell or the command ends the whole benchmark with exit status 1,
    // so no time is printed for a partial run.
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Single quotes keep spaces in the scratch path intact through the shell.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The processors this process may run on (its affinity mask), which is what the work can use: under
// `taskset` or a container's CPU set it is fewer than the machine has.
int usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // A pid of 0 queries the calling process; on failure -1 is printed as the count.
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return -1;
    return CPU_COUNT(&set);
}

} // namespace

int main(int argc, char** argv) {
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const fs::path scratch = base / "quorvel-archive-bench";
    // Anything left from an earlier run is removed before generating.
    fs::remove_all(scratch);
    const fs::path workspace = scratch / "workspace";
    const auto total = generate_workspace(workspace);
    std::printf("workspace: %d pages, %d images, %.1f MB, %d usable processors\n", page_count, image_count,
                static_cast<double>(total) / 1e6, usable_processors());

    const fs::path ours = scratch / "ours.zip";
    const fs::path theirs = scratch / "theirs.zip";
    const fs::path imports = scratch / "imports";
    // Each import round starts from an empty imports folder, so no round extracts over files from
    // the one before it.
    const auto clear_imports = [&] {
        fs::remove_all(imports);
        fs::create_directories(imports);
    };

    // The old archive is removed before each round, so every export writes a new file; zip -r
    // would otherwise update an existing archive.
    const double export_ours =
        best_time([&] { fs::remove(ours); },
                  [&] {
                      // The result converts to false on failure and carries its message in
                      // error().
                      if (auto done = quorvel::export_workspace(workspace.string(), ours.string()); !done) {
                          std::fprintf(stderr, "export failed: %s\n", done.error().c_str());
                          std::exit(1);
                      }
                  });
    const double export_zip = best_time(
        [&] { fs::remove(theirs); },
        [&] { shell("cd " + quoted(workspace) + " && zip -r -6 -q " + quoted(theirs) + " . -x .lvindex.db"); });
    const double import_ours = best_time(clear_imports, [&] {
        if (auto done = quorvel::import_workspace(ours.string(), imports.string()); !done) {
            std::fprintf(stderr, "import failed: %s\n", done.error().c_str());
            std::exit(1);
        }
    });
    const double import_unzip =
        best_time(clear_imports, [&] { shell("unzip -q " + quoted(ours) + " -d " + quoted(imports / "ours")); });
    // Importing zip's archive times the workspace import on an archive it did not write.
    const double import_ours_of_zip = best_time(clear_imports, [&] {
        if (auto done = quorvel::import_workspace(theirs.string(), imports.string()); !done) {
            std::fprintf(stderr, "import failed: %s\n", done.error().c_str());
            std::exit(1);
        }
    });
    const double unzip_of_zip =
        best_time(clear_imports, [&] { shell("unzip -q " + quoted(theirs) + " -d " + quoted(imports / "theirs")); });

    const auto ours_size = fs::file_size(ours);
    const auto theirs_size = fs::file_size(theirs);
    // The speed-up is the tool's time over ours, so above 1 means ours is faster: 2.0 s against
    // 1.0 s prints 2.00x.
    std::printf("\n%-44s %10s %10s %8s\n", "", "ours (s)", "tool (s)", "speed-up");
    std::printf("%-44s %10.3f %10.3f %7.2fx\n", "export vs zip -r -6 -q", export_ours, export_zip,
                export_zip / export_ours);
    std::printf("%-44s %10.3f %10.3f %7.2fx\n", "import of our archive vs unzip -q", import_ours, import_unzip,
                import_unzip / import_ours);
    std::printf("%-44s %10.3f %10.3f %7.2fx\n", "import of zip's archive vs unzip -q", import_ours_of_zip, unzip_of_zip,
                unzip_of_zip / import_ours_of_zip);
    // The sizes are those of the archives left by the last export rounds.
    std::printf("\narchive size: ours %llu bytes, zip's %llu bytes (ours is %.3f%% of zip's)\n",
                static_cast<unsigned long long>(ours_size), static_cast<unsigned long long>(theirs_size),
                100.0 * static_cast<double>(ours_size) / static_cast<double>(theirs_size));
    fs::remove_all(scratch);
    return 0;
}
