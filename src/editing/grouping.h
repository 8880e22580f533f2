// Groups: making them from the selection, taking them apart, moving items into one, and the calm
// colours new groups get.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/undo.h"
#include "editing/edit_result.h"
#include "editing/move_glide.h"
#include "editing/selection.h"

namespace pinwall {

// The six group colour presets of the group toolbar.
inline constexpr Rgba kGroupColourPresets[6] = {
    {0, 0, 0, 0.26f},
    {0.10f, 0.16f, 0.30f, 0.45f},
    {0.30f, 0.10f, 0.10f, 0.40f},
    {0.10f, 0.26f, 0.14f, 0.40f},
    {0.30f, 0.24f, 0.08f, 0.40f},
    {1, 1, 1, 0.05f},
};

// A 32-bit linear congruential generator seeded once per run from the clock.
struct GroupColours {
    uint32_t state = 0;
};
// state = 12345 − nowMs × 1640531535, in unsigned 32-bit arithmetic.
GroupColours SeedGroupColours(uint64_t nowMs);
// Advances the state (× 1664525 + 1013904223) and returns a muted colour of value 0.30 with
// alpha 0.55 from the hue (state >> 8) / 2^24 × 6.
Rgba NextGroupColour(GroupColours& colours);

// Groups the expanded selection (selected groups are dissolved into the new one, table members
// leave their table) under a new group named "Group " + (number of groups + 1), added at the
// bottom of the z-order; normalizes; the selection becomes the new group. Where the new frame
// would reach over other items or frames, its members move down clear of those above and what it
// covers below moves down out of its way (all in the same undo step). Returns its id, 0 when
// there was nothing to group (no undo step then).
uint64_t GroupSelection(Board& board, UndoHistory& history, Selection& selection, GroupColours& colours);

// Selected groups: their members go free, the groups are deleted and the members become the
// selection. Otherwise every selected item with a parent loses it. False (no undo step) when
// nothing was grouped.
bool UngroupSelection(Board& board, UndoHistory& history, Selection& selection);

// Moves the selected items (not groups, tables, comments or attached palettes, not already in the
// group) into the group: laid out in rows under its other members with a gap of
// max(12 / zoom, 0.03 × the box's larger side), passing over the spots other items already take
// there (the cursor goes right past them, or to a row below); each gets there by a glide started in `glides`
// (the item itself stays where it is until the glides advance). Attached palettes and comments
// join the group with their item. The message is "Moved to NAME" or "N items moved to NAME"
// ("the group" for an unnamed group). Nothing to move: unchanged, no undo step, no message.
EditResult MoveSelectionToGroup(Board& board, UndoHistory& history, const Selection& selection, uint64_t groupId,
                                float zoom, MoveGlides& glides);

// The number of a group's members that are neither comments nor palettes.
int GroupMemberCount(const Board& board, uint64_t groupId);

// Renames the group; false (and no undo step) when the name is unchanged or the id is no group.
bool RenameGroup(Board& board, UndoHistory& history, uint64_t groupId, const std::string& name);

// Sets a group's colour from a preset (one undo step).
bool SetGroupColour(Board& board, UndoHistory& history, uint64_t groupId, Rgba colour);
// The custom picker's colour: RGB from the picker, alpha raised to at least 0.35. No undo step:
// the caller records one when the picker opens.
void SetGroupCustomColour(Board& board, uint64_t groupId, Rgba picked);

}  // namespace pinwall
