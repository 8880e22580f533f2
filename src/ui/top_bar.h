// The top bar: the logo, one tab per board, the new-tab button, the pin, the two opacity dials,
// the settings button and the window buttons. Drawing returns what the user asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/chrome_state.h"
#include "ui/widgets.h"

namespace pinwall {

struct TopBarTab {
    uint64_t key = 0;
    std::string title;
    bool dirty = false;
    double dirtySince = 0;  // clock time it last became unsaved
    std::string path;
    std::string createdBy, savedBy;
    int references = 0;  // items that are not drawings, groups, tables or palettes
    // The board's picture in the library (a texture handle and its size), for the preview card;
    // 0 when it has none.
    unsigned thumbnail = 0;
    int thumbnailW = 0, thumbnailH = 0;
};

struct TopBarInputs {
    std::vector<TopBarTab> tabs;
    int current = 0;
    float windowW = 0, windowH = 0;
    bool maximised = false;
    bool settingsOpen = false;
    // The tooltips of the click-through pin (off and on) and of the on-top button, with their keys.
    std::string pinTip, unpinTip, onTopTip;
    bool boardMenuOpen = false;
    bool screenshot = false;
    bool logoHover = false;  // a scene shows the logo hovered
    // The pointer in window coordinates and the primary button as the system sees them (they go on
    // outside the window during a tab drag).
    Vec2 pointer;
    bool primaryDown = false;
    bool boardDragging = false;
    Rgba boardBackground;
};

struct TopBarActions {
    int switchTo = -1;
    int close = -1;
    bool newTab = false;
    int moveTab = -1, moveTabTo = -1;  // swap the tab with its neighbour
    int tearOff = -1;                  // released outside the bar
    bool togglePin = false;
    bool toggleOnTop = false;
    bool toggleSettings = false;
    bool backgroundChanged = false;
    bool opacityChanged = false;
    bool minimise = false, toggleMaximise = false, closeWindow = false;
    bool logoClick = false;
};

// Draws the bar with the given alpha and handles its input. background and opacity are the
// settings the two dials edit.
TopBarActions DrawTopBar(const UiContext& ui, const TopBarInputs& in, ChromeState& chrome, float& backgroundAlpha,
                         float& windowOpacity);

// The card that follows a torn-off tab.
void DrawTearOffCard(const UiContext& ui, const std::string& title, Vec2 pointer, bool severalTabs);

// The hint under the pin after a click went through to the window below; howBack says how to
// edit the board again.
void DrawPassThroughHint(const UiContext& ui, const ChromeState& chrome, float windowW, const std::string& howBack);

struct RailButton {
    uint16_t icon = 0;
    const char* tooltip = "";
    bool active = false;
    bool enabled = true;
    int group = 0;
};

// The rail of tool buttons at the left edge; the index of the clicked button, or -1.
int DrawRail(const UiContext& ui, const std::vector<RailButton>& buttons, float windowH, float alpha);

}  // namespace pinwall
