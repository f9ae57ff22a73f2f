// The manifest the benchmarks read: folders of 50 pages, some pages nested one level deeper, some with tags
// and an icon. `page(number)` gives a page's id and title.
#pragma once

#include "lib/records.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

inline quorvel::Manifest
generated_manifest(std::size_t pages, const std::function<std::pair<std::string, std::string>(std::size_t)>& page) {
    quorvel::Manifest manifest;
    for (std::size_t start = 0; start < pages; start += 50) {
        quorvel::PageNode folder;
        folder.id = "folder-" + std::to_string(start / 50);
        folder.title = "Folder " + std::to_string(start / 50);
        folder.kind = "folder";
        for (std::size_t number = start; number < std::min(pages, start + 50); ++number) {
            quorvel::PageNode node;
            std::tie(node.id, node.title) = page(number);
            if (number % 7 == 0)
                node.tags = {"draft", "review"};
            if (number % 11 == 0)
                node.icon = "📄";
            if (number % 5 == 1 && !folder.children.empty())
                folder.children.back().children.push_back(std::move(node));
            else
                folder.children.push_back(std::move(node));
        }
        manifest.pages.push_back(std::move(folder));
    }
    return manifest;
}
