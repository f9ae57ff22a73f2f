// Packing the fixture folder tests/data/packaged: the scripts' digests in their order, each page's own
// inline scripts, and the error for a folder that cannot be listed.
#include "ui_packer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Digests of the fixture's scripts, as `openssl dgst -sha256 -binary | base64` gives them.
constexpr std::string_view digest_a_lower = "'sha256-U8ZWOqx/mxQmGM1eq4yDJKUDrb2d7BAM3Lkbr1iN6L4='";
constexpr std::string_view digest_b_upper = "'sha256-+ZRvvakpsiYBD9s9nM4PCgHOLm0K19PPVuEdRThnLyI='";
constexpr std::string_view digest_index = "'sha256-d+xEiaT7LNzcO+3q9ecKwq2b+bCm43IQxaH/pGppPkw='";
constexpr std::string_view digest_worker = "'sha256-FsWaRCOW4oJoN07Sc5KBI8WbT70L8JOMuguVzIdoqpo='";
// The two inline scripts of guide.html: `document.title = "Guide";` and `import("/assets/a-lower.js");`.
constexpr std::string_view digest_guide_title = "'sha256-f2o//yZWtdz0iq3rbU3kfm67yuifWkeKwfxHo6nB6vg='";
constexpr std::string_view digest_guide_import = "'sha256-FtXdMf8p9B54h87T8CeNa+aMLbLG7xKh71uaYHV9C3w='";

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
