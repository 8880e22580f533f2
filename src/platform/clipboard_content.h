// What a copy puts on the system clipboard and what a paste can read back as a picture.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pinwall {

// Bytes another thread is still making (a copied picture's PNG): offered at once and handed out
// once done is set; empty bytes when done means they could not be made.
struct LateBytes {
    std::atomic<bool> done{false};
    std::vector<uint8_t> bytes;  // written before done is set, never after
};

// Each part goes on the clipboard only when present (not empty).
struct ClipboardContent {
    std::vector<uint8_t> items;  // a board file holding only items, under "Pinwall.Items"
    std::vector<uint8_t> png;    // a PNG file
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // 8-bit RGBA, width * height * 4, rows top to bottom
    std::string text;             // UTF-8
    // A PNG still being made, offered as "image/png" when png is empty: a program that asks for it
    // is answered once it is there.
    std::shared_ptr<const LateBytes> latePng;
};

// A picture read from the clipboard: either the PNG file still encoded, or decoded RGBA pixels
// (rows top to bottom) with their size.
struct ClipboardPicture {
    std::vector<uint8_t> png;
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
};

}  // namespace pinwall
