#include "editing/palette_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/palette_files.h"

namespace pinwall {
namespace {

// clamp(c, 0, 1) × 255, rounded; not-a-number counts as 0, as in the HEX code.
int Channel255(float c) {
    // Written as a negation because c <= 0 would be false for not-a-number. A channel of 0.5 gives
    // 127.5, which rounds to 128.
    if (!(c > 0)) return 0;
    return static_cast<int>(std::lround(std::min(c, 1.0f) * 255.0f));
}

bool CanHoldPalette(uint8_t kind) {
    return kind == ItemKind::Picture || kind == ItemKind::Video || kind == ItemKind::Model || kind == ItemKind::Note;
}

// The palette a colour for the target goes into: the target itself when it is a palette, its first
// palette, or a new one (created is then set). Null when the target cannot have a palette.
Item* PaletteForColours(Board& board, Item& target, bool& created) {
    // Callers use this flag to decide whether the palette still has to be placed.
    created = false;
    if (target.kind == ItemKind::Palette) return &target;
    if (!CanHoldPalette(target.kind)) return nullptr;
    if (Item* palette = PaletteOf(board, target.id)) return palette;
    created = true;
    return CreatePaletteFor(board, target);
}

// Sums the channel differences and ignores alpha: 0.01 off in each channel gives 0.03 and is near,
// 0.02 in each gives 0.06 and is not.
bool Near(const Rgba& p, const Rgba& q) {
    return std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) < 0.04f;
}

}  // namespace

std::string RgbText(const Rgba& c) {
    char text[40];
    std::snprintf(text, sizeof text, "%d, %d, %d", Channel255(c.r), Channel255(c.g), Channel255(c.b));
    return text;
}

std::string AllHexCodes(const Item& palette) {
    std::string out;
    for (const Rgba& c : palette.colours) {
        out += ColourHex(c);
        out += '\n';
    }
    return out;
}

Item* PaletteOf(Board& board, uint64_t targetId) {
    const std::vector<Item*> palettes = board.PalettesOf(targetId);
    return palettes.empty() ? nullptr : palettes.front();
}

Item* CreatePaletteFor(Board& board, const Item& target) {
    Item palette = MakePalette(target.id, {});
    palette.parent = target.parent;
    palette.cellColumn = target.cellColumn;
    palette.cellRow = target.cellRow;
    // For a target 100 wide and 200 high, with paletteSize 0.1 and paletteGap 0.2, the gap is 4
    // and attachU is 1 + 6 / 100 = 1.06. The lower bounds keep a target of no width from causing a
    // division by zero.
    const float gap = std::max(0.001f, std::fabs(target.h) * board.paletteSize * board.paletteGap);
    palette.attachU = 1 + 1.5f * gap / std::max(0.001f, std::fabs(target.w));
    palette.attachV = 0;
    return board.Add(std::move(palette));
}

void PlaceNewPalette(Board& board, uint64_t paletteId) {
    // Runs before the palette is looked up, so the position and sizes read below are the
    // normalized ones.
    board.Normalize();
    Item* palette = board.Find(paletteId);
    if (!palette || palette->kind != ItemKind::Palette || palette->attachedTo == 0) return;
    const Item* target = board.Find(palette->attachedTo);
    if (!target) return;

    const Rect t = ItemBounds(*target);
    // The floor keeps some distance even when the board's gap is tiny: with paletteGap 0.05 and
    // swatchSize 20 it is 0.08 × 20 × 1.5 = 2.4.
    const float g = std::max(0.08f, board.paletteGap) * palette->swatchSize * 1.5f;
    const float pw = palette->w, ph = palette->h;
    const Vec2 candidates[4] = {
        {t.x1 + g, t.y0},       // right
        {t.x0, t.y1 + g},       // below
        {t.x0 - g - pw, t.y0},  // left
        {t.x0, t.y0 - g - ph},  // above
    };
    // The first free side in the order above wins. If none is free the loop runs out and the
    // attachment stays as it was.
    for (const Vec2& corner : candidates) {
        const Rect spot{corner.x, corner.y, corner.x + pw, corner.y + ph};
        bool taken = false;
        for (const auto& other : board.items) {
            if (other->id == target->id || other->id == paletteId || other->hidden) continue;
            // Drawings, groups and tables do not block a side, so the palette may land on top of
            // them; notes and other palettes do block.
            if (other->kind == ItemKind::Drawing || other->kind == ItemKind::Group || other->kind == ItemKind::Table)
                continue;
            if (Overlaps(spot, ItemBounds(*other))) {
                taken = true;
                break;
            }
        }
        if (taken) continue;
        palette->x = corner.x;
        palette->y = corner.y;
        // The same corner is stored relative to the target, so that x, y and attachU, attachV
        // agree when the board is normalized.
        const Vec2 local = BoardToLocal(*target, corner);
        palette->attachU = local.x;
        palette->attachV = local.y;
        board.Normalize();
        return;
    }
}

EditResult AddPickedColour(Board& board, UndoHistory& history, uint64_t targetId, Rgba colour) {
    Item* target = board.Find(targetId);
    // Must accept the same kinds as PaletteForColours, whose result is used below without a null
    // check. Testing before PushUndo also keeps a refused target from leaving a step.
    if (!target || (target->kind != ItemKind::Palette && !CanHoldPalette(target->kind))) return {};
    PushUndo(history, board);
    bool created = false;
    Item* palette = PaletteForColours(board, *target, created);
    colour.a = 1;
    palette->hidden = false;
    palette->colours.push_back(colour);
    if (created)
        PlaceNewPalette(board, palette->id);
    else
        board.Normalize();
    return {true, ColourHex(colour) + " added to the palette and copied"};
}

EditResult AddExtractedColours(Board& board, UndoHistory& history, uint64_t targetId,
                               const std::vector<Rgba>& colours) {
    if (colours.empty()) return {};
    Item* target = board.Find(targetId);
    if (!target || (target->kind != ItemKind::Palette && !CanHoldPalette(target->kind))) return {};
    PushUndo(history, board);
    bool created = false;
    Item* palette = PaletteForColours(board, *target, created);
    // Remembered before hidden is cleared, because showing a hidden palette is a change in itself
    // and keeps its undo step.
    const bool wasHidden = palette->hidden;
    palette->hidden = false;
    int added = 0;
    for (Rgba c : colours) {
        c.a = 1;
        // Compares with the palette as it grows, so of two incoming colours that are near each
        // other only the first is kept.
        if (std::any_of(palette->colours.begin(), palette->colours.end(), [&](const Rgba& s) { return Near(s, c); }))
            continue;
        palette->colours.push_back(c);
        ++added;
    }
    const uint64_t paletteId = palette->id;
    if (palette->colours.empty()) {
        board.Erase(paletteId);
        board.Normalize();
    } else if (created) {
        PlaceNewPalette(board, paletteId);
    } else {
        board.Normalize();
    }
    if (added == 0) {
        const std::string message = "Palette already has these colours";
        // Nothing new and nothing shown: the board is as it was, so no undo step either.
        if (!wasHidden) {
            // The snapshot was taken before it was known whether any colour was new. The palette
            // cannot be a fresh one here, since an empty palette takes the first colour.
            PopUndo(history);
            return {false, message};
        }
        return {true, message};
    }
    return {true, "Extracted " + std::to_string(added) + " colours"};
}

EditResult RemovePaletteColour(Board& board, UndoHistory& history, Selection& selection, uint64_t paletteId,
                               int index) {
    Item* palette = board.Find(paletteId);
    // The negative test comes first, as a negative index cast to size_t would turn into a huge
    // number.
    if (!palette || palette->kind != ItemKind::Palette || index < 0 ||
        static_cast<size_t>(index) >= palette->colours.size())
        return {};
    PushUndo(history, board);
    // Read before the erase, because the message needs the colour that goes.
    const std::string hex = ColourHex(palette->colours[static_cast<size_t>(index)]);
    palette->colours.erase(palette->colours.begin() + index);
    if (palette->colours.empty()) {
        // Deselected along with the erase, so the selection does not keep the id of an item that
        // is gone.
        Deselect(selection, paletteId);
        board.Erase(paletteId);
    }
    board.Normalize();
    return {true, hex + " removed"};
}

EditResult TogglePalettesOf(Board& board, UndoHistory& history, Selection& selection, uint64_t targetId) {
    const std::vector<Item*> palettes = board.PalettesOf(targetId);
    if (palettes.empty()) return {};
    PushUndo(history, board);
    // The first palette decides for all of them: if it is shown and a second is hidden, both end
    // up hidden.
    const bool hide = !palettes.front()->hidden;
    for (Item* palette : palettes) {
        palette->hidden = hide;
        if (hide) Deselect(selection, palette->id);
    }
    board.Normalize();
    return {true, hide ? "Palette hidden" : "Palette shown"};
}

EditResult DetachPalette(Board& board, UndoHistory& history, uint64_t paletteId) {
    Item* palette = board.Find(paletteId);
    if (!palette || palette->kind != ItemKind::Palette || palette->attachedTo == 0) return {};
    PushUndo(history, board);
    // Clearing the link is enough: x and y are not touched, and AttachPaletteToNearest accepts the
    // palette again once this is 0.
    palette->attachedTo = 0;
    board.Normalize();
    return {true, "The palette is a free block now"};
}

EditResult AttachPaletteToNearest(Board& board, UndoHistory& history, uint64_t paletteId) {
    Item* palette = board.Find(paletteId);
    if (!palette || palette->kind != ItemKind::Palette || palette->attachedTo != 0) return {};
    const Vec2 centre = ItemCentre(*palette);
    const Item* nearest = nullptr;
    float best = 0;
    for (const auto& item : board.items) {
        // Narrower than CanHoldPalette: a note can be given a palette, but a free palette does not
        // attach to one.
        if (item->kind != ItemKind::Picture && item->kind != ItemKind::Model && item->kind != ItemKind::Video) continue;
        const Vec2 d = ItemCentre(*item) - centre;
        // The squared distance gives the same order without a root: offsets (3, 4) and (0, 6)
        // compare as 25 and 36. On a tie the item earlier in the list stays.
        const float distance = Dot(d, d);
        if (!nearest || distance < best) {
            nearest = item.get();
            best = distance;
        }
    }
    // Returns before PushUndo, so a board with nothing to attach to gets no empty step.
    if (!nearest) return {};
    PushUndo(history, board);
    // Turns the palette's current top-left corner into the target's coordinates, which is what
    // keeps it in place once attached.
    const Vec2 local = BoardToLocal(*nearest, {palette->x, palette->y});
    palette->attachedTo = nearest->id;
    palette->attachU = local.x;
    palette->attachV = local.y;
    palette->paletteScale = 1;
    const std::string name = nearest->name;
    board.Normalize();
    return {true, "Attached to " + name};
}

bool DeletePalette(Board& board, UndoHistory& history, Selection& selection, uint64_t paletteId) {
    const Item* palette = board.Find(paletteId);
    if (!palette || palette->kind != ItemKind::Palette) return false;
    PushUndo(history, board);
    Deselect(selection, paletteId);
    board.Erase(paletteId);
    board.Normalize();
    return true;
}

SwatchHit SwatchAt(const Board& board, Vec2 p, float zoom, float uiScale) {
    for (auto it = board.items.rbegin(); it != board.items.rend(); ++it) {
        const Item& palette = **it;
        if (palette.hidden) continue;
        // A picture, model, note, video or drawing above the palettes hides what lies under it.
        if (palette.kind != ItemKind::Palette) {
            const bool covers = palette.kind == ItemKind::Picture || palette.kind == ItemKind::Model ||
                                palette.kind == ItemKind::Note || palette.kind == ItemKind::Video ||
                                palette.kind == ItemKind::Drawing;
            if (covers && HitTest(palette, p, 0)) return {};
            continue;
        }
        const int count = static_cast<int>(std::min<size_t>(palette.colours.size(), 1u << 30));
        for (int i = 0; i < count; ++i) {
            const Rect swatch = PaletteSwatch(palette, i, board.paletteGap);
            if (!swatch.Contains(p)) continue;
            SwatchHit hit{palette.id, i, false};
            const float widthOnScreen = swatch.Width() * zoom;
            if (zoom > 0 && widthOnScreen >= 22 * uiScale) {
                // In window units with the swatch's top-left corner at the origin.
                const Rect onScreen{0, 0, widthOnScreen, swatch.Height() * zoom};
                const RemoveMark mark = SwatchRemoveMark(onScreen, uiScale);
                const Vec2 d = Vec2{(p.x - swatch.x0) * zoom, (p.y - swatch.y0) * zoom} - mark.centre;
                hit.onRemoveMark = Dot(d, d) <= mark.radius * mark.radius;
            }
            return hit;
        }
    }
    return {};
}

RemoveMark SwatchRemoveMark(Rect swatchOnScreen, float uiScale) {
    // The radius is 0.16 of the width, held between 6 and 9 scaled units. At uiScale 1 a width of
    // 50 gives 8, so the centre lies 10 in from the right and top edges; a width of 22 gives 3.52,
    // raised to 6.
    const float r = std::max(6 * uiScale, std::min(9 * uiScale, 0.16f * swatchOnScreen.Width()));
    return {{swatchOnScreen.x1 - r - 2 * uiScale, swatchOnScreen.y0 + r + 2 * uiScale}, r};
}

}  // namespace pinwall
