// The packer's output, compiled: every file of the fixture folder is served back byte for byte from the
// generated table, which is sorted and carries the digests of the folder's scripts.
#include "lib/packaged_ui.hpp"

#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// The fixture folder whose files the generated table holds; the tests compare the table against
// these files on disk.
const std::filesystem::path folder = QUORVEL_PACKED_FOLDER;

// Copies the decoded bytes into a string so they compare directly with read_whole_file.
std::string text_of(const quorvel::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(PackUiSmoke, ServesEveryFileOfTheFolderAsItWas) {
    std::size_t files = 0;
    std::size_t scripts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        // A key is '/' plus the path relative to the folder with forward slashes, so
        // assets/index-Ab12Cd34.js becomes '/assets/index-Ab12Cd34.js'.
        const std::string key = "/" + entry.path().lexically_relative(folder).generic_string();
        if (key.ends_with(".js") || key.ends_with(".mjs"))
            ++scripts;
        const auto* file = quorvel::find_packaged(quorvel::packaged_table(), key);
        ASSERT_NE(file, nullptr) << key;
        const auto decoded = quorvel::decode_packaged(*file);
        ASSERT_TRUE(decoded) << key;
        EXPECT_EQ(text_of(*decoded), read_whole_file(entry.path())) << key;
    }
    // Equal counts, with every walked file found above, mean the table holds no extra files and
    // one digest per .js or .mjs file.
    EXPECT_EQ(quorvel::packaged_table().files.size(), files);
    EXPECT_EQ(quorvel::packaged_table().script_digests.size(), scripts);
    EXPECT_TRUE(std::ranges::is_sorted(quorvel::packaged_table().files, {}, &quorvel::PackagedFile::key));
}

TEST(PackUiSmoke, AnswersTheStartPageWithItsPolicy) {
    // The root path is answered with index.html and that page's policy, while a script is served
    // with no policy.
    const auto served = quorvel::serve_packaged("/");
    ASSERT_TRUE(served);
    EXPECT_EQ(text_of(served->body), read_whole_file(folder / "index.html"));
    EXPECT_EQ(served->content_type, "text/html");
    ASSERT_TRUE(served->content_security_policy);
    EXPECT_EQ(*served->content_security_policy, quorvel::page_policy(quorvel::packaged_table(), "/index.html"));

    const auto script = quorvel::serve_packaged("/assets/index-Ab12Cd34.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->content_type, "text/javascript");
    EXPECT_FALSE(script->content_security_policy);
}

} // namespace
