// What the user is doing on one board between frames: a note being typed, a group being renamed,
// a picture being cropped, a stroke being drawn, the context menu, the pointer's pan and model drags, and input
// waiting for the next frame. All of it names items or window points of that board alone, so it
// lives in the board's tab and goes wherever the tab goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/geometry.h"
#include "editing/board_input_state.h"
#include "editing/crop.h"
#include "editing/drawing_tools.h"
#include "editing/note_editing.h"

namespace pinwall {

// Where the context menu was opened and what it is about.
struct MenuState {
    bool requested = false;  // open on the next frame
    bool open = false;
    Vec2 point;                  // window units
    uint64_t target = 0;         // the item under the pointer, 0 for the board itself
    uint64_t colourPalette = 0;  // the palette swatch under the pointer at the right click
    int colourIndex = -1;
};

// The palette swatch under the pointer and whether the pointer is on its remove mark.
struct SwatchHover {
    uint64_t paletteId = 0;
    int index = -1;
    bool onRemoveMark = false;
};

// A group's title being renamed in place, or about to be.
struct GroupRenameState {
    uint64_t renaming = 0;  // the group whose title is being edited
    std::string renameBuffer;
    bool renameFocus = false;    // focus the field on its first frame
    uint64_t pendingRename = 0;  // a slow second click on this group's title renames it...
    double pendingRenameAt = 0;  // ...at this time, unless a double-click came first
};

struct BoardUiState {
    BoardInputState input;
    MenuState menu;
    DrawingState drawing;             // the stroke being drawn and the smart pen's memory
    NoteEditState notes;              // the note being edited, if any
    CropState crop;                   // the picture or video being cropped, if any
    GroupRenameState rename;          // a group's title being renamed
    SwatchHover swatch;               // the palette swatch under the pointer
    SwatchHover swatchPress;          // the swatch the left button went down on
    std::optional<Vec2> pendingPick;  // a colour to read from the drawn frame (models, notes)
    uint64_t pendingPickTarget = 0;
    std::optional<Vec2> tablePress;  // where the table tool's drag began (window units)
};

}  // namespace pinwall
