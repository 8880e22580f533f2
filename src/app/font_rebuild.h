// Fonts baked again with more characters, on a thread of their own so that the window keeps
// drawing meanwhile; the main thread swaps the new atlas in before a frame starts.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "ui/fonts.h"

struct ImFontAtlas;

namespace pinwall {

struct FontRebuild {
    ImFontAtlas* atlas = nullptr;  // made with the interface library's allocator; owned until swapped in
    FontSet fonts;                 // points into atlas
    bool ok = false;
    std::atomic<bool> done{false};
    std::thread worker;
    ~FontRebuild();
};

// Starts baking fonts with the characters of `extraGlyphs` into a new atlas.
std::unique_ptr<FontRebuild> StartFontRebuild(std::vector<uint32_t> extraGlyphs, float uiScale);

}  // namespace pinwall
