// Packs a folder of built web UI files into the C++ source of the compiled-in table.
// Usage: quorvel-pack-ui <folder> <output.cpp>
#include "base/atomic_file.hpp"
#include "base/whole_file.hpp"
#include "ui_packer.hpp"

#include <iostream>
#include <string>

namespace {

// Leaves an unchanged output alone, so that rebuilding the UI without changes compiles nothing.
bool has_content(const std::filesystem::path& file, const std::string& content) {
    const auto current = quorvel::read_file_text(file);
    return current && *current == content;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quorvel-pack-ui <folder> <output.cpp>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path output = argv[2];
    auto packed = quorvel::pack_folder(folder);
    if (!packed) {
        std::cerr << "quorvel-pack-ui: " << packed.error() << '\n';
        return 1;
    }
    const std::string source = quorvel::table_source(*packed);
    if (has_content(output, source))
        return 0;
    if (auto written = quorvel::write_file_atomically(output, source); !written) {
        std::cerr << "quorvel-pack-ui: cannot write " << output.string() << ": " << written.error() << '\n';
        return 1;
    }
    return 0;
}
