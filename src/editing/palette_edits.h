// Palettes on the board: finding or making an item's palette, placing it beside its item, adding,
// extracting and removing colours, hiding, detaching and attaching.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/undo.h"
#include "editing/edit_result.h"
#include "editing/selection.h"

namespace pinwall {

// The RGB text "R, G, B" of a colour (channels clamped, × 255, rounded); ColourHex in
// formats/palette_files.h gives the HEX code.
std::string RgbText(const Rgba& c);
// Every HEX code of the palette, each followed by a line break.
std::string AllHexCodes(const Item& palette);

// The first palette attached to the target, or null.
Item* PaletteOf(Board& board, uint64_t targetId);
// A new empty palette for the target on top of the z-order: in the target's group or table, just
// right of it (attachU = 1 + 1.5 × the swatch gap as a fraction of its width, attachV = 0).
Item* CreatePaletteFor(Board& board, const Item& target);
// Moves a new palette to the first free side of its target (right, below, left, above) and
// stores that place in attachU/V; stays right when every side is taken. Normalizes.
void PlaceNewPalette(Board& board, uint64_t paletteId);

// Adds a picked colour to the target's palette (or to the target itself when it is a palette),
// creating and placing the palette when there is none; clears hidden; the colour is stored with
// alpha 1. One undo step. The message is the HEX code + " added to the palette and copied" (the
// caller copies the code). Nothing for a missing target or a group, table or drawing.
EditResult AddPickedColour(Board& board, UndoHistory& history, uint64_t targetId, Rgba colour);

// Puts extracted colours into the target's palette, skipping any within a channel-difference sum
// of 0.04 of a swatch already there. "Extracted N colours" or "Palette already has these
// colours"; a palette left empty is deleted. Empty colours: nothing, no undo step; nothing new
// for a palette already shown: the message, but no change and no undo step.
EditResult AddExtractedColours(Board& board, UndoHistory& history, uint64_t targetId, const std::vector<Rgba>& colours);

// Removes swatch i: "#RRGGBB removed"; the last colour takes the palette with it (and out of the
// selection).
EditResult RemovePaletteColour(Board& board, UndoHistory& history, Selection& selection, uint64_t paletteId, int index);

// Hides or shows all palettes of the target (the opposite of the first one's state); hidden ones
// leave the selection. "Palette hidden" / "Palette shown". Unchanged when it has none.
EditResult TogglePalettesOf(Board& board, UndoHistory& history, Selection& selection, uint64_t targetId);

// "The palette is a free block now": attachedTo = 0, the block stays where it is.
EditResult DetachPalette(Board& board, UndoHistory& history, uint64_t paletteId);

// Attaches a free palette to the nearest picture, model or video (by centre distance), keeping its
// place: "Attached to NAME". Unchanged when there is none.
EditResult AttachPaletteToNearest(Board& board, UndoHistory& history, uint64_t paletteId);

// Deletes the palette and deselects it (one undo step).
bool DeletePalette(Board& board, UndoHistory& history, Selection& selection, uint64_t paletteId);

// The swatch of a visible palette under the board point and whether the point is on its remove
// mark (the mark exists only on swatches at least 22 window units wide; `zoom` and `uiScale`
// convert). Palette id 0 when no swatch is under the point.
struct SwatchHit {
    uint64_t paletteId = 0;
    int index = -1;
    bool onRemoveMark = false;
};
SwatchHit SwatchAt(const Board& board, Vec2 p, float zoom, float uiScale);

// The remove mark of a swatch rectangle in window units: its centre and radius.
struct RemoveMark {
    Vec2 centre;
    float radius = 0;
};
RemoveMark SwatchRemoveMark(Rect swatchOnScreen, float uiScale);

}  // namespace pinwall
