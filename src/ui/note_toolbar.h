// The note's controls in the item toolbar: font menu, text size, alignment, text and card colours
// and the pulse toggle. Drawing them answers the commands asked for; the application runs them.
#pragma once

#include <string>

#include "board/item.h"
#include "ui/toolbar_action.h"

namespace pinwall {

struct UiContext;

struct NoteToolbarView {
    std::string boardFontName;  // the font "Board font" stands for
    std::string fontsFolder;    // where the user's own fonts go (for the font tooltip)
    std::string opacityTip;     // the opacity slider's tooltip, with its keys
};

// The controls, left to right, on the current line of the toolbar window.
void DrawNoteControls(const UiContext& ui, const Item& note, const NoteToolbarView& view, ToolbarAction& act);

}  // namespace pinwall
