// The item toolbar's controls for organising: several items, a picture's colours, a group, a
// table and a palette; and the table tool's steppers, shared with the drawing toolbar.
#pragma once

#include "board/item.h"
#include "ui/item_toolbar.h"
#include "ui/widgets.h"

namespace pinwall {

// The icon, a "less" button (enabled with canLess), the count and a "more" button. Returns −1 for
// less, +1 for more, else 0.
int TableStepper(const UiContext& ui, const char* id, ImWchar icon, const char* tip, int count, bool canLess);

void SelectionControls(const UiContext& ui, ToolbarAction& act);
// Pick, extract and (with a palette) its visibility and export menu.
void PictureColourControls(const UiContext& ui, const ToolbarView& view, ToolbarAction& act);
void GroupControls(const UiContext& ui, const ToolbarView& view, ToolbarAction& act);
void TableControls(const UiContext& ui, const Item& table, ToolbarAction& act);
void PaletteControls(const UiContext& ui, const Item& palette, ToolbarAction& act);

}  // namespace pinwall
