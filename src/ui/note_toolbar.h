// The note's controls in the item toolbar: font menu, text size, alignment, text and card colours
// and the pulse toggle. Drawing them answers what was asked for; the application applies it.
#pragma once

#include <string>

#include "board/item.h"

namespace pinwall {

struct UiContext;

struct NoteToolbarView {
    std::string boardFontName;  // the font "Board font" stands for
    std::string fontsFolder;    // where the user's own fonts go (for the font tooltip)
    std::string opacityTip;     // the opacity slider's tooltip, with its keys
};

struct NoteToolbarAction {
    bool setFont = false;
    std::string font;  // empty: back to the board font
    float scaleText = 0;  // kNoteSmaller or kNoteBigger; 0 for none
    bool setSize = false;
    float size = 0;
    bool sizeStep = false;  // the first change of a drag or typed value: it records the undo step
    int align = -1;
    bool setInk = false;
    Rgba ink;
    bool inkStep = false;
    bool setFill = false;
    Rgba fill;
    bool fillPreset = false;
    bool fillStep = false;
    bool togglePulse = false;
    bool setOpacity = false;  // the opacity slider, as on the item toolbar
    float opacity = 1;
    bool opacityStep = false;
};

// The controls, left to right, on the current line of the toolbar window.
void DrawNoteControls(const UiContext& ui, const Item& note, const NoteToolbarView& view, NoteToolbarAction& act);

}  // namespace pinwall
