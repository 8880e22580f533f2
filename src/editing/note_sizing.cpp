#include "editing/note_sizing.h"

#include <algorithm>
#include <cmath>

namespace pinwall {

float NotePaddingFactor(const Item& note) {
    if (IsCommentNote(note)) return 0.4f;
    return note.noteStyle == 1 ? 0.13351314f : 0.6f;
}

float NoteMinWidthFactor(const Item& note) {
    if (IsCommentNote(note)) return 3.5f;
    return note.noteStyle == 1 ? 0.0f : 6.0f;
}

std::string_view NoteMeasuredPlaceholder(const Item& note) { return IsCommentNote(note) ? "Type a comment" : "Note"; }

Vec2 NoteSizeFor(const Item& note, const MeasureLine& measure) {
    const std::string_view text = note.text.empty() ? NoteMeasuredPlaceholder(note) : std::string_view(note.text);
    const float wrap = IsCommentNote(note) ? kCommentWrapPx : 0.0f;
    float widest = 0;
    int lines = 0;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const LineMeasure m = measure ? measure(line, wrap) : LineMeasure{};
        widest = std::max(widest, m.width);
        lines += std::max(1, m.lines);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const float f = note.fontSize;
    const float p = NotePaddingFactor(note) * f;
    return {std::max(NoteMinWidthFactor(note) * f, 2 * p + f * widest / kNoteMeasurePx), 2 * p + lines * f};
}

void ResizeNote(Item& note, const MeasureLine& measure, NoteAnchor anchor) {
    Vec2 local{0, 0};
    if (anchor == NoteAnchor::Centre) local = {0.5f, 0.5f};
    if (anchor == NoteAnchor::ByAlignment) {
        const int align = std::min<int>(note.align, 2);
        local = align == 1 ? Vec2{0.5f, 0.5f} : align == 2 ? Vec2{1, 0} : Vec2{0, 0};
    }
    // Must be read before w and h change, since it depends on the old box.
    const Vec2 fixed = LocalToBoard(note, local);
    const Vec2 size = NoteSizeFor(note, measure);
    note.w = size.x;
    note.h = size.y;
    // The anchor's offset from the centre, turned with the note, gives the new centre.
    const float c = std::cos(note.rotation), s = std::sin(note.rotation);
    const float dx = (local.x - 0.5f) * note.w, dy = (local.y - 0.5f) * note.h;
    const Vec2 centre = fixed - Vec2{c * dx - s * dy, s * dx + c * dy};
    note.x = centre.x - note.w * 0.5f;
    note.y = centre.y - note.h * 0.5f;
}

void SizeArrivedNote(Item& note, const MeasureLine& measure) {
    const bool sized = note.w > 0 && note.h > 0;
    ResizeNote(note, measure, sized ? NoteAnchor::TopLeft : NoteAnchor::Centre);
}

}  // namespace pinwall
