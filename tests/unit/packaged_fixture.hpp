// The script digests of the fixture folder tests/data/packaged, as `openssl dgst -sha256 -binary | base64`
// gives them: what the packer must list and the packaged pages' policy must name.
#pragma once

#include <string_view>

namespace packaged_fixture {

inline constexpr std::string_view digest_a_lower = "'sha256-U8ZWOqx/mxQmGM1eq4yDJKUDrb2d7BAM3Lkbr1iN6L4='";
inline constexpr std::string_view digest_b_upper = "'sha256-+ZRvvakpsiYBD9s9nM4PCgHOLm0K19PPVuEdRThnLyI='";
inline constexpr std::string_view digest_index = "'sha256-d+xEiaT7LNzcO+3q9ecKwq2b+bCm43IQxaH/pGppPkw='";
inline constexpr std::string_view digest_worker = "'sha256-FsWaRCOW4oJoN07Sc5KBI8WbT70L8JOMuguVzIdoqpo='";
// The two inline scripts of guide.html: `document.title = "Guide";` and `import("/assets/a-lower.js");`.
inline constexpr std::string_view digest_guide_title = "'sha256-f2o//yZWtdz0iq3rbU3kfm67yuifWkeKwfxHo6nB6vg='";
inline constexpr std::string_view digest_guide_import = "'sha256-FtXdMf8p9B54h87T8CeNa+aMLbLG7xKh71uaYHV9C3w='";

} // namespace packaged_fixture
