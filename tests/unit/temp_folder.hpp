// A fresh folder below the system's temporary folder, removed with everything in it at the end of a test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

// Owns one folder made by mkdtemp. Copying is deleted so only one object removes it.
class TempFolder {
public:
    // mkdtemp rewrites the XXXXXX inside pattern's own buffer, which is why the data pointer is
    // passed and pattern is stored only afterwards. A failure throws, so no object exists without
    // a folder.
    TempFolder() {
        auto pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Owner rights are added back to the top folder so a test that removed them cannot block
    // removal. Errors are swallowed so the destructor never throws.
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

inline std::string read_whole_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes;
    char buffer[65536];
    // The last short read sets failbit, but gcount still counts the bytes it read, so the second
    // condition keeps them.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline void write_whole_file(const std::filesystem::path& file, const std::string& bytes) {
    // Missing parent folders are created first; trunc replaces any earlier content.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every regular file below `folder` by its relative path, with its bytes.
inline std::map<std::string, std::string> tree_of(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files[std::filesystem::relative(item.path(), folder).string()] = read_whole_file(item.path());
    return files;
}
