// The library window's geometry and text rules that need no drawing: how the boards are laid out
// in the cards and list views, how long texts are shortened, and the details line of a board.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pinwall {

struct LibraryEntry;

struct LibraryGridLayout {
    int columns = 1;
    float gap = 0;
    float width = 0;          // of a card or a row
    float pictureHeight = 0;  // of the picture box
    float height = 0;         // of a card or a row
};

// Cards (view 0) or list rows (view 1) over a board area of the given width (window units). The
// thumb setting is clamped to 120..300 and any view other than 0 and 1 to the nearer of them.
LibraryGridLayout LayOutLibraryGrid(int view, float areaWidth, float thumb, float s);

// Ctrl + wheel over the board area: the thumb setting scaled by 1.12 per notch, within 120..300.
float WheelLibraryThumb(float thumb, float wheel);

// One line of text: line breaks and tabs become spaces. Then, while wider than the limit and longer
// than 4 bytes, the last four bytes become "...".
std::string ShortenToWidth(std::string text, float limit, const std::function<float(const std::string&)>& width);

// "File not found", or the age, the item count and the author joined by "   ·   ".
std::string LibraryDetails(const LibraryEntry& entry, int64_t now);

}  // namespace pinwall
