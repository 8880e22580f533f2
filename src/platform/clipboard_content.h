// What a copy puts on the system clipboard and what a paste can read back as a picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pinwall {

// Each part goes on the clipboard only when present (not empty).
struct ClipboardContent {
    std::vector<uint8_t> items;  // a board file holding only items, under "Pinwall.Items"
    std::vector<uint8_t> png;    // a PNG file
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // 8-bit RGBA, width * height * 4, rows top to bottom
    std::string text;             // UTF-8
};

// A picture read from the clipboard: either the PNG file still encoded, or decoded RGBA pixels
// (rows top to bottom) with their size.
struct ClipboardPicture {
    std::vector<uint8_t> png;
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
};

}  // namespace pinwall
