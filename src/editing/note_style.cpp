#include "editing/note_style.h"

#include <algorithm>
#include <cmath>

namespace pinwall {
namespace {

Item* NoteFor(Board& board, uint64_t id) {
    Item* it = board.Find(id);
    return it && it->kind == ItemKind::Note ? it : nullptr;
}

}  // namespace

Rgba ReadableInk(const Rgba& fill) {
    // The yellow preset (0.98, 0.85, 0.42) gives about 0.84 and gets dark ink; the red one (0.90,
    // 0.27, 0.25) gives about 0.46 and gets light ink. Alpha plays no part.
    const float luminance = 0.3f * fill.r + 0.59f * fill.g + 0.11f * fill.b;
    return luminance > 0.6f ? Rgba{0.09f, 0.09f, 0.10f, 1} : Rgba{0.94f, 0.94f, 0.95f, 1};
}

bool SetNoteFont(Board& board, UndoHistory& history, uint64_t id, const std::string& font, const MeasureLine& measure) {
    Item* note = NoteFor(board, id);
    if (!note || note->font == font) return false;
    PushUndo(history, board);
    note->font = font;
    ResizeNote(*note, measure, font.empty() ? NoteAnchor::Centre : NoteAnchor::TopLeft);
    return true;
}

bool ScaleNoteText(Board& board, UndoHistory& history, uint64_t id, float factor, const MeasureLine& measure) {
    Item* note = NoteFor(board, id);
    if (!note) return false;
    PushUndo(history, board);
    note->fontSize = std::clamp(note->fontSize * factor, kNoteMinFontSize, kNoteMaxFontSize);
    ResizeNote(*note, measure, NoteAnchor::TopLeft);
    return true;
}

bool SetNoteFontSize(Board& board, UndoHistory& history, uint64_t id, float size, const MeasureLine& measure,
                     bool record) {
    Item* note = NoteFor(board, id);
    // Not-a-number would pass through the clamp below and be stored.
    if (!note || !std::isfinite(size)) return false;
    // Clamped before the comparison, so dragging on past a limit records nothing: 0.2 becomes 0.5,
    // which a note already at 0.5 has.
    size = std::clamp(size, kNoteMinFontSize, kNoteMaxFontSize);
    if (size == note->fontSize) return false;
    if (record) PushUndo(history, board);
    note->fontSize = size;
    ResizeNote(*note, measure, NoteAnchor::TopLeft);
    return true;
}

bool SetNoteAlign(Board& board, UndoHistory& history, uint64_t id, int align) {
    Item* note = NoteFor(board, id);
    align = std::clamp(align, 0, 2);
    if (!note || std::min<int>(note->align, 2) == align) return false;
    PushUndo(history, board);
    note->align = static_cast<uint8_t>(align);
    return true;
}

int NextNoteAlign(int align) { return (std::clamp(align, 0, 2) + 1) % 3; }

bool SetNoteInk(Board& board, UndoHistory& history, uint64_t id, Rgba ink, bool record) {
    Item* note = NoteFor(board, id);
    // Set before the comparison, so the alpha passed in makes no difference.
    ink.a = 1;
    if (!note || note->ink == ink) return false;
    if (record) PushUndo(history, board);
    note->ink = ink;
    return true;
}

bool SetNoteFill(Board& board, UndoHistory& history, uint64_t id, Rgba fill, bool preset, bool record) {
    Item* note = NoteFor(board, id);
    if (!note) return false;
    // The clear preset, with alpha 0, keeps the current ink, as does a fill that is not a preset.
    const Rgba ink = preset && fill.a > 0.5f ? ReadableInk(fill) : note->ink;
    if (note->fill == fill && note->ink == ink) return false;
    if (record) PushUndo(history, board);
    note->fill = fill;
    note->ink = ink;
    return true;
}

}  // namespace pinwall
