// The note toolbar's changes to a note: font, text size, alignment, text and card colours. Each
// records one undo step, except the steps of a drag or picker that continue one already recorded.
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/undo.h"
#include "editing/note_sizing.h"

namespace pinwall {

inline constexpr Rgba kNoteFillPresets[8] = {
    {0.16f, 0.17f, 0.19f, 0.96f}, {0.90f, 0.27f, 0.25f, 1}, {0.98f, 0.85f, 0.42f, 1}, {0.55f, 0.75f, 1, 1},
    {0.55f, 0.88f, 0.62f, 1},     {1, 0.62f, 0.68f, 1},     {0.97f, 0.97f, 0.98f, 1}, {0, 0, 0, 0},
};
inline constexpr Rgba kNoteInkPresets[6] = {
    {0.94f, 0.94f, 0.95f, 1}, {0.09f, 0.09f, 0.10f, 1}, {1, 0.36f, 0.32f, 1},
    {1, 0.74f, 0.25f, 1},     {0.38f, 0.66f, 1, 1},     {0.36f, 0.85f, 0.45f, 1},
};

inline constexpr float kNoteSmaller = 0.8333333f, kNoteBigger = 1.2f;
inline constexpr float kNoteMinFontSize = 0.5f, kNoteMaxFontSize = 100000.0f;

// Dark ink on a light card (luminance 0.3 R + 0.59 G + 0.11 B above 0.6), light ink otherwise.
Rgba ReadableInk(const Rgba& fill);

// A named font keeps the top-left corner; returning to the board font (an empty name) keeps the
// centre. `measure` measures in the new font.
bool SetNoteFont(Board& board, UndoHistory& history, uint64_t id, const std::string& font, const MeasureLine& measure);
// Multiplies the text size (kNoteSmaller, kNoteBigger), keeping the top-left corner.
bool ScaleNoteText(Board& board, UndoHistory& history, uint64_t id, float factor, const MeasureLine& measure);
// Sets the text size clamped to 0.5 .. 100000, keeping the top-left corner; record = false
// continues a drag whose step is already recorded.
bool SetNoteFontSize(Board& board, UndoHistory& history, uint64_t id, float size, const MeasureLine& measure,
                     bool record);
bool SetNoteAlign(Board& board, UndoHistory& history, uint64_t id, int align);
// Left → centre → right → left.
int NextNoteAlign(int align);
// Text colour: always opaque.
bool SetNoteInk(Board& board, UndoHistory& history, uint64_t id, Rgba ink, bool record);
// Card colour; a preset with alpha above 0.5 also sets a readable ink.
bool SetNoteFill(Board& board, UndoHistory& history, uint64_t id, Rgba fill, bool preset, bool record);

}  // namespace pinwall
