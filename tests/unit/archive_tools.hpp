// Helpers of the archive tests: running the real archive tools (python3, zip, unzip, bsdtar) and making
// content for archives.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

struct ToolRun {
    int status = -1;
    std::string output; // standard output and standard error together
};

inline std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Runs the program with its arguments (each quoted for the shell) in `folder`.
inline ToolRun run_tool(const std::vector<std::string>& argv, const std::filesystem::path& folder = ".") {
    std::string command = "cd " + shell_quote(folder.string()) + " &&";
    for (const auto& argument : argv)
        command += " " + shell_quote(argument);
    command += " 2>&1";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Describes every entry of a ZIP archive as Python's zipfile reads it, one line per entry:
// name (repr), method, date and time, Unix mode, made-by system and flags; the last line is the result
// of zipfile's own CRC check of every entry ("ok" or the first bad name).
inline constexpr const char* describe_zip_script = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    for info in archive.infolist():
        print(repr(info.filename), info.compress_type, info.date_time, oct(info.external_attr >> 16),
              info.create_system, hex(info.flag_bits))
    bad = archive.testzip()
    print("ok" if bad is None else "bad " + bad)
)PY";

// Incompressible content, the same for the same seed.
inline std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

// Every folder below `folder` by its relative path.
inline std::set<std::string> folders_of(const std::filesystem::path& folder) {
    std::set<std::string> folders;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_directory())
            folders.insert(std::filesystem::relative(item.path(), folder).string());
    return folders;
}
