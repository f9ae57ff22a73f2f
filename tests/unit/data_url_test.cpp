/*
 * Checks how a path's extension picks a MIME type and how data_url puts that type and the base64
 * form of the content into a data URL. The table pins the edge cases of extension lookup, and the
 * data_url cases reuse three of its paths.
 */
#include "lib/data_url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorvel::data_url;
using quorvel::mime_type_for;

TEST(MimeTypeFor, FollowsTheLowerCasedExtensionOfTheLastComponent) {
    struct Case {
        std::string file;
        std::string type;
    };
    // Extensions match without regard to case. A name with no extension, like "assets/cover" or
    // ".hidden", falls back to image/png. An empty extension, as in "assets/x.", or an unknown one
    // gives application/octet-stream.
    const std::vector<Case> cases = {
        {"assets/x.png", "image/png"},
        {"assets/Photo.JPG", "image/jpeg"},
        {"a.jpeg", "image/jpeg"},
        {"a.JpEg", "image/jpeg"},
        {"a.gif", "image/gif"},
        {"a.webp", "image/webp"},
        {"a.SVG", "image/svg+xml"},
        {"assets/cover", "image/png"},
        {".hidden", "image/png"},
        {"assets.d/cover", "image/png"},  // A dot in a folder name is not the file's extension.
        {"archive.tar.gif", "image/gif"}, // Only the text after the last dot counts.
        {"..png", "image/png"},
        {"assets/x.", "application/octet-stream"},
        {"assets/x.bmp", "application/octet-stream"},
        {"x.png.bak", "application/octet-stream"},
        {"x.pngx", "application/octet-stream"},
        {"x.\xff\xfe", "image/png"}, // An extension that is not valid text.
        {"x.p\xc3\xa9g", "application/octet-stream"},
    };
    for (const auto& [file, type] : cases)
        EXPECT_EQ(mime_type_for(file), type) << file;
}

TEST(DataUrl, JoinsTypeAndContent) {
    // Empty content leaves nothing after the comma. "hi" shows base64 padding: two bytes become
    // "aGk=".
    EXPECT_EQ(data_url("assets/a.png", ""), "data:image/png;base64,");
    EXPECT_EQ(data_url("assets/Photo.JPG", "hi"), "data:image/jpeg;base64,aGk=");
    EXPECT_EQ(data_url("assets/x.bmp", "abc"), "data:application/octet-stream;base64,YWJj");
}

} // namespace
