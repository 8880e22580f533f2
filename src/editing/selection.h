// The selection: which items the user has picked, the items an edit acts on, and the box drawn
// around them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/board.h"

namespace pinwall {

// Ids in the order they were selected, without duplicates. Ids that no longer name an item are
// skipped wherever the selection is read.
using Selection = std::vector<uint64_t>;

// Without add the selection is cleared first; the id is appended when it is not selected yet.
void Select(Selection& selection, uint64_t id, bool add);
void Deselect(Selection& selection, uint64_t id);
bool IsSelected(const Selection& selection, uint64_t id);

// The selected items that still exist, in selection order.
std::vector<Item*> SelectedItems(Board& board, const Selection& selection);
std::vector<const Item*> SelectedItems(const Board& board, const Selection& selection);

// Every item that belongs to no group or table; members are reached through their container.
void SelectAll(const Board& board, Selection& selection);

// The items an edit acts on: the selected items in order, a group replaced by its members, a
// table followed by its members when withTableMembers is set, then the palettes attached to and
// the comments placed on any of these. No id is listed twice.
std::vector<uint64_t> ExpandSelection(const Board& board, const Selection& selection, bool withTableMembers);

struct SelectionBox {
    Vec2 centre;
    float w = 0, h = 0;
    float rotation = 0;  // radians
};

// One selected item: its own rectangle. Several: the axis-aligned union of their rotated bounds.
// None when nothing that exists is selected.
std::optional<SelectionBox> SelectionBoxOf(const Board& board, const Selection& selection);

// Corner i of the box in board units: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left (in
// the box's own frame).
Vec2 SelectionBoxCorner(const SelectionBox& box, int corner);
// The corner's signs in the box's frame: (-1, -1), (1, -1), (1, 1), (-1, 1).
Vec2 CornerSigns(int corner);

// Angle wrapped into (-pi, pi].
float WrapAngle(float radians);
// p turned by the angle about the centre.
Vec2 RotateAbout(Vec2 p, Vec2 centre, float radians);

}  // namespace pinwall
