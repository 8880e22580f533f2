// Groups on screen beyond their frames: the navigator at the right window edge, the banner after
// a flight to a group and the field that renames a group on its title.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/board_ui_state.h"
#include "board/board.h"
#include "board/geometry.h"
#include "editing/group_directory.h"

namespace pinwall {

struct UiContext;

struct GroupUiState {
    float navigatorFade = 0;        // 0 closed .. 1 open
    bool navigatorHovered = false;  // the panel had the pointer in the previous frame
    GroupDirectory directory;       // the groups listed, rebuilt when the board changes
};

// Whether the navigator opens this frame: the pointer within 70 s of the right edge between
// 48 s and H − 40 s, or the panel hovered last frame and the pointer within 300 s of the edge.
bool NavigatorWantsOpen(Vec2 mouse, float windowW, float windowH, float s, bool hoveredBefore);
// The fade moved by min(1, 16 × dt) of the way to its target, snapping within 0.01.
float StepNavigatorFade(float fade, float target, float dt);
struct NavigatorRow {
    uint64_t id = 0;
    std::string name;  // or "Group"
    Rgba colour;
    int members = 0;
};

// Draws the hint strip or the panel; returns the id of a clicked row, or 0. `hovered` tells
// whether the panel has the pointer this frame.
uint64_t DrawGroupNavigator(const UiContext& ui, const std::vector<NavigatorRow>& rows, uint64_t current, float fade,
                            Vec2 mouse, float windowW, float windowH, bool& hovered);

// The banner after a flight: the group icon and the text, fading over 1.6 s from `since`.
void DrawFlyBanner(const UiContext& ui, const std::string& text, double since, float windowW);

// The rename field on a group's title. Returns 1 to commit, -1 to cancel, 0 while editing.
int DrawGroupRenameField(const UiContext& ui, GroupRenameState& state, Vec2 titleTopLeft, float titleHeight,
                         float groupWidthOnScreen, const std::string& boardFont);

}  // namespace pinwall
