// Packing the fixture folder tests/data/packaged: the scripts' digests in their order, each page's own
// inline scripts, and the error for a folder that cannot be listed.
#include "ui_packer.hpp"

#include "packaged_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace packaged_fixture;

TEST(PackFolder, ListsScriptDigestsByPathIgnoringCase) {
    const auto packed = quorvel::pack_folder(QUORVEL_PACKED_FOLDER);
    ASSERT_TRUE(packed) << packed.error();
    const std::vector<std::string> expected = {std::string(digest_a_lower), std::string(digest_b_upper),
                                               std::string(digest_index), std::string(digest_worker)};
    EXPECT_EQ(packed->script_digests, expected);
    ASSERT_EQ(packed->page_digests.size(), 6u);
    for (const auto& [page, digests] : packed->page_digests) {
        if (page == "/guide.html")
            EXPECT_EQ(digests,
                      (std::vector<std::string>{std::string(digest_guide_title), std::string(digest_guide_import)}));
        else
            EXPECT_TRUE(digests.empty()) << page;
    }
}

TEST(PackFolder, MissingFolderNamesIt) {
    const auto packed = quorvel::pack_folder("/nonexistent/quorvel-dist");
    ASSERT_FALSE(packed);
    EXPECT_EQ(packed.error(), "cannot list /nonexistent/quorvel-dist: No such file or directory");
}

} // namespace
