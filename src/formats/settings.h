// The user's preferences: one field per key of settings.ini, named after the key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

// A command's keys as the user set them: the command's stable name and its chord as text
// ("Ctrl+Shift+K"); an empty chord takes the command's keys away.
struct KeyBinding {
    std::string command;
    std::string chord;
    bool operator==(const KeyBinding&) const = default;
};

// What the [keys] section holds at most, whatever the file says.
inline constexpr size_t kMaxKeyBindings = 512;
inline constexpr size_t kMaxKeyNameLength = 64;

struct Settings {
    Rgba background{0.106f, 0.11f, 0.122f, 1.0f};
    int32_t grid = 1;
    float gridSpacing = 64;
    float gridOpacity = 0.1f;
    float windowOpacity = 1.0f;
    float modelCardOpacity = 0.72f;
    bool autoHideTopBar = true;
    bool associateVela = true;
    Rgba penColor{1.0f, 0.36f, 0.32f, 1.0f};
    float penSize = 4;
    bool smartShapes = true;
    bool boardFrame = true;
    float frameDim = 0.22f;
    float frameBlur = 4;
    bool snap = true;
    std::string noteFont = "JetBrains Mono";
    bool typeBadges = true;
    int32_t penStyle = 0;
    bool penArrow = false;
    bool arrowBoth = false;
    std::string authorName;
    float paletteSize = 0.16f;
    float paletteGap = 0.12f;
    int32_t paletteColumns = 0;
    bool paletteLabels = true;
    bool paletteRound = true;
    int32_t tableRows = 4;
    int32_t tableCols = 2;
    Rgba tableColor{0.6f, 0.615f, 0.65f, 0.85f};
    Rgba wireColor{0, 0, 0, 0.65f};
    float tableWidth = 3;
    bool autoOptimizeImages = false;
    bool recoveryCopies = true;  // copies of unsaved boards are kept against crashes
    int32_t maxImageSide = 4096;
    int32_t libraryView = 0;
    float libraryThumb = 230;
    // The window above other windows; clickThrough also lets clicks pass to the window below.
    bool alwaysOnTop = false;
    bool clickThrough = false;
    // The [keys] section, in the order the user made the changes; one entry per command.
    std::vector<KeyBinding> keys;
};

}  // namespace pinwall
