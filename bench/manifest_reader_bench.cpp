// The manifest's JSON text reader beside a general JSON library (nlohmann): its peak memory per input byte
// on a 10 MB `[0,0,...]` text, each reader measured in a child process of its own (the rise of the peak
// resident set over what the process held before reading), and its time on a 50,000-page manifest, the
// two readers sampled interleaved in this process. Ratios are ours over nlohmann.
//
//     build/bench/manifest_reader_bench [pages [rounds]]
#include "generated_manifest.hpp"
#include "lib/json_text_reader.hpp"
#include "lib/records.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "manifest_reader_bench: %s\n", what);
    std::exit(1);
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long status_kb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":"))
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    die("no such field in /proc/self/status");
}

// Runs `reader` on `text` in a child process and returns how far its peak resident set rose, in bytes.
// Writing "5" to clear_refs resets the peak to the current resident set, so the text already built does
// not count.
double peak_rise_bytes(const std::string& text, const std::function<bool(const std::string&)>& reader) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        die("pipe failed");
    const pid_t child = fork();
    if (child < 0)
        die("fork failed");
    if (child == 0) {
        close(pipe_ends[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = status_kb("VmRSS");
        if (!reader(text))
            _exit(2);
        const double rise = static_cast<double>(status_kb("VmHWM") - before) * 1024.0;
        if (write(pipe_ends[1], &rise, sizeof rise) != static_cast<ssize_t>(sizeof rise))
            _exit(3);
        _exit(0);
    }
    close(pipe_ends[1]);
    double rise = 0;
    const bool got = read(pipe_ends[0], &rise, sizeof rise) == static_cast<ssize_t>(sizeof rise);
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die("the measuring child failed");
    return rise;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds_of(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t pages = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50'000;
    const std::size_t rounds = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 21;
    if (pages == 0 || rounds == 0)
        die("pages and rounds must be positive");

    const std::size_t zeros = 5'000'000;
    std::string flat;
    flat.reserve(zeros * 2 + 1);
    flat += '[';
    for (std::size_t i = 0; i < zeros; ++i)
        flat += i == 0 ? "0" : ",0";
    flat += ']';
    const double size = static_cast<double>(flat.size());
    const double ours_rise =
        peak_rise_bytes(flat, [](const std::string& text) { return quorvel::read_json_text(text).has_value(); });
    const double theirs_rise = peak_rise_bytes(
        flat, [](const std::string& text) { return !nlohmann::json::parse(text, nullptr, false).is_discarded(); });
    std::printf("peak memory on a %.1f MB [0,0,...] text: ours %.1f bytes per input byte, nlohmann %.1f, "
                "ratio %.2f\n",
                size / 1e6, ours_rise / size, theirs_rise / size, ours_rise / theirs_rise);

    const std::string manifest = quorvel::manifest_to_json(generated_manifest(pages, [](std::size_t number) {
        return std::pair{"page-" + std::to_string(number),
                         "Meeting notes on the release plan " + std::to_string(number)};
    }));
    std::vector<double> reader, records, theirs;
    for (std::size_t round = 0; round < rounds; ++round) {
        // Alternate which runs first so neither always finds the caches warmed by the other.
        const auto run_ours = [&] {
            reader.push_back(milliseconds_of([&] {
                if (!quorvel::read_json_text(manifest))
                    die("read_json_text failed");
            }));
            records.push_back(milliseconds_of([&] {
                if (!quorvel::manifest_from_json(manifest))
                    die("manifest_from_json failed");
            }));
        };
        const auto run_theirs = [&] {
            theirs.push_back(milliseconds_of([&] {
                if (nlohmann::json::parse(manifest, nullptr, false).is_discarded())
                    die("nlohmann failed");
            }));
        };
        if (round % 2 == 0) {
            run_ours();
            run_theirs();
        } else {
            run_theirs();
            run_ours();
        }
    }
    const double theirs_ms = median(theirs);
    std::printf("%zu-page manifest (%.1f MB), median of %zu interleaved rounds:\n", pages,
                static_cast<double>(manifest.size()) / 1e6, rounds);
    std::printf("  nlohmann parse         %8.2f ms\n", theirs_ms);
    std::printf("  read_json_text         %8.2f ms   ratio %.2f\n", median(reader), median(reader) / theirs_ms);
    std::printf("  manifest_from_json     %8.2f ms   ratio %.2f\n", median(records), median(records) / theirs_ms);
    return 0;
}
