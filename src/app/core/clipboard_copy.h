// What a copy puts on the clipboards: the item copies for this window, the board-file bytes for
// other windows (unless the assets are too heavy to write out at once) and, for one note, its
// text. A single picture's PNG is made apart, off the main thread when it has to be encoded.
// Palettes attached to copied items travel with them but are not counted as items of their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "editing/selection.h"
#include "platform/clipboard_content.h"

namespace pinwall {

struct ImageAsset;

// Assets above this total stay in this window: their board-file bytes are not made.
inline constexpr uint64_t kClipboardHeavyBytes = 0x6000000;

struct CopyPlan {
    std::vector<Item> items;  // the expanded selection (table members too), then the selected groups
    int count = 0;            // the expanded selection's size, for the message
    uint64_t assetBytes = 0;
    bool heavy = false;
    ClipboardContent content;  // items (unless heavy) and a note's text
    std::shared_ptr<ImageAsset>
        picture;  // one copied picture (with or without its palettes): its PNG is still to be made
};

// This window's side of the clipboard.
struct ClipboardState {
    std::vector<Item> items;  // the last copy, sharing its assets with the board
    uint32_t sequence = 0;    // the system clipboard's number right after that copy; 0 after a failure
    uint64_t generation = 0;  // counts copies
};

// Empty items when nothing is selected.
CopyPlan PlanCopy(const Board& board, const Selection& selection);

// The PNG for a copied picture: its file when it is a PNG, else its first frame encoded as PNG.
// Empty when it does not decode.
std::vector<uint8_t> ClipboardPng(const ImageAsset& picture);

// "Copied" or "Copied N items", with "  (too heavy for other windows: paste it here)".
std::string CopyMessage(const CopyPlan& plan);

// Paste of item copies centred on p: moved so the union of their bounds (groups and tables left
// out) is centred there, outside parents dropped. Empty when only groups and tables were copied.
std::vector<Item> PlacePastedItems(const std::vector<Item>& items, Vec2 p);

}  // namespace pinwall
