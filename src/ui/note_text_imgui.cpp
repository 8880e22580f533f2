#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "board/camera.h"
#include "ui/note_text.h"

namespace pinwall {
namespace {

// Board text above this many pixels is drawn at it and scaled up.
constexpr float kLargestGlyphPx = 200.0f;

// In UTF-8 the bytes after a character's first one look like 10xxxxxx: 0xA9 & 0xC0 gives 0x80,
// while 'A' (0x41) gives 0x40.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Steps over one whole UTF-8 character, so that a step from a character's start lands on the next
// start: the three bytes E2 82 AC move s by 3. A character cut short by the end stops there.
const char* NextChar(const char* s, const char* end) {
    if (s >= end) return end;
    ++s;
    while (s < end && IsContinuationByte(*s)) ++s;
    return s;
}

// FLT_MAX and the missing wrap width keep the run on one line. An empty range is answered here,
// because a null end means "up to the terminator" to the library and an empty view may hold null
// pointers.
float TextWidth(ImFont* font, float size, const char* b, const char* e) {
    return b >= e ? 0.0f : font->CalcTextSizeA(size, FLT_MAX, 0, b, e).x;
}

// Splits one line (no line break in it) where it wraps at `wrap` pixels of the given size; calls
// out(begin, end) for each part. Blanks at the start of a wrapped part are skipped, as the
// interface library does when it wraps.
template <typename Out>
void WrapLine(ImFont* font, float size, const char* b, const char* e, float wrap, Out out) {
    // An empty line still yields one part, so blank lines keep their height. A wrap of zero or
    // less means no wrapping.
    if (b == e || wrap <= 0) {
        out(b, e);
        return;
    }
    // The wrap function takes a factor on the font's own size: text at 64 px in a font of 32 px
    // gives 2.
    const float scale = size / font->FontSize;
    const char* s = b;
    bool first = true;
    while (s < e || first) {
        if (!first)
            while (s < e && (*s == ' ' || *s == '\t')) ++s;
        // Only blanks were left after the wrap, and they do not open a line of their own.
        if (s >= e && !first) break;
        const char* w = font->CalcWordWrapPositionA(scale, s, e, wrap);
        // Not even one character fits, so one is taken anyway; without this step s would stay put
        // and the loop would not end.
        if (w <= s) w = NextChar(s, e);
        out(s, w);
        s = w;
        first = false;
    }
}

// The angle is in radians. With y pointing down, a positive angle turns clockwise on screen: (1,
// 0) turned by a quarter becomes (0, 1), which is downwards.
Vec2 Rotate(Vec2 v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// The pointers borrow the caller's text, which has to outlive the AddNoteRuns call.
struct TextRun {
    const char* begin;
    const char* end;
    Vec2 at;  // top-left in box units
};

// Draws runs of text in a note's box: clipped to the box, turned with the note, and above 200
// pixels drawn at 200 and scaled up. The glyphs are placed unrotated and unscaled around the box
// centre first ("pre" space, where the box shrinks by the scale k), clipped there to the box, and
// their vertices then turned and scaled into place.
void AddNoteRuns(ImDrawList* dl, const Item& note, const Camera& cam, ImFont* font, float size,
                 const std::vector<TextRun>& runs, ImU32 colour) {
    // At 500 px the glyphs are drawn at 200 and k is 2.5; at 80 px k is 1. The size must be above
    // zero, which DrawNoteTexts ensures by skipping tiny text.
    const float drawn = std::min(size, kLargestGlyphPx);
    const float k = size / drawn;
    const float W = note.w * cam.zoom, H = note.h * cam.zoom;
    const Vec2 c = CameraToWindow(cam, ItemCentre(note));
    // Distances from the centre are divided by k here and multiplied by k in the vertex loop: with
    // k = 2.5 a point 100 px right of the centre is placed at 40 and ends at 100 again.
    auto pre = [&](Vec2 box) { return ImVec2{c.x + (box.x - W * 0.5f) / k, c.y + (box.y - H * 0.5f) / k}; };
    const ImVec4 preBox{c.x - W * 0.5f / k, c.y - H * 0.5f / k, c.x + W * 0.5f / k, c.y + H * 0.5f / k};
    // Upright text at its true size is already in place, so an ordinary clip rectangle does and
    // the vertex pass is skipped.
    const bool plain = std::fabs(note.rotation) < 1e-4f && k == 1.0f;
    if (plain) {
        dl->PushClipRect({preBox.x, preBox.y}, {preBox.z, preBox.w}, true);
        for (const TextRun& r : runs) dl->AddText(font, drawn, pre(r.at), colour, r.begin, r.end);
        dl->PopClipRect();
        return;
    }
    const Rect bounds = ItemBounds(note);
    const Vec2 a = CameraToWindow(cam, {bounds.x0, bounds.y0}), z = CameraToWindow(cam, {bounds.x1, bounds.y1});
    // The clip rectangle must cover both where the glyphs are first placed and where they end up:
    // the library drops glyphs outside it while adding text, and the final pixels are cut by it
    // when rendered.
    dl->PushClipRect({std::min({a.x, z.x, preBox.x}), std::min({a.y, z.y, preBox.y})},
                     {std::max({a.x, z.x, preBox.z}), std::max({a.y, z.y, preBox.w})}, false);
    const int first = dl->VtxBuffer.Size;
    // A clip rectangle cannot be turned, so the glyph quads are cut to the box here, before the
    // rotation; the vertices from index `first` on are the ones added for this note.
    for (const TextRun& r : runs) dl->AddText(font, drawn, pre(r.at), colour, r.begin, r.end, 0, &preBox);
    for (int i = first; i < dl->VtxBuffer.Size; ++i) {
        ImVec2& p = dl->VtxBuffer[i].pos;
        const Vec2 v = Rotate({(p.x - c.x) * k, (p.y - c.y) * k}, note.rotation);
        p = {c.x + v.x, c.y + v.y};
    }
    dl->PopClipRect();
}

ImU32 InkColour(const Rgba& ink, float alpha) {
    return ImGui::ColorConvertFloat4ToU32({ink.r, ink.g, ink.b, std::clamp(alpha, 0.0f, 1.0f)});
}

}  // namespace

ImFont* NoteFont(const FontSet& fonts, const std::string& boardFontName, const Item& note) {
    if (ImFont* own = ListedBoardFont(fonts, note.font)) return own;
    return BoardFontNamed(fonts, boardFontName);
}

// The returned function keeps the font pointer, so it must not be called once that font is gone.
// It expects a line without line breaks and reports the widest wrapped part and the number of
// parts.
MeasureLine NoteMeasure(ImFont* font) {
    return [font](std::string_view line, float wrap) {
        LineMeasure m{0, 0};
        if (!font) return LineMeasure{};
        const char* b = line.data();
        const char* e = b + line.size();
        WrapLine(font, kNoteMeasurePx, b, e, wrap, [&](const char* s, const char* t) {
            m.width = std::max(m.width, TextWidth(font, kNoteMeasurePx, s, t));
            m.lines += 1;
        });
        return m;
    };
}

NoteLayout LayoutNoteText(const Item& note, float zoom, ImFont* font, std::string_view text) {
    NoteLayout l;
    l.font = font;
    l.size = zoom * note.fontSize;
    l.boxW = note.w * zoom;
    l.boxH = note.h * zoom;
    l.padding = l.size * NotePaddingFactor(note);
    if (!font) return l;
    // The extra pixel lets a line that fits exactly stay whole despite rounding. The lower limit
    // of 1 keeps the width positive, since WrapLine reads zero or less as "do not wrap".
    const float available = std::max(1.0f, l.boxW - 2 * l.padding + 1);
    const char* base = text.data();
    const char* end = base + text.size();
    const char* s = base;
    while (true) {
        const char* e = std::find(s, end, '\n');
        const size_t before = l.lines.size();
        WrapLine(font, l.size, s, e, available, [&](const char* b, const char* t) {
            NoteLine line;
            line.begin = static_cast<int>(b - base);
            line.end = static_cast<int>(t - base);
            line.width = TextWidth(font, l.size, b, t);
            l.lines.push_back(line);
        });
        if (e == end) break;
        if (l.lines.size() > before) l.lines.back().hardBreak = true;
        s = e + 1;
    }
    const float n = static_cast<float>(l.lines.size());
    // Centres the block vertically, but not above the padding: with a box of 100, padding 10 and
    // lines of 20, three lines start at 20, while five would start at 0 and are moved to 10.
    const float top = std::max(l.padding, (l.boxH - n * l.size) * 0.5f);
    const int align = std::min<int>(note.align, 2);
    for (size_t i = 0; i < l.lines.size(); ++i) {
        NoteLine& line = l.lines[i];
        line.y = top + static_cast<float>(i) * l.size;
        line.x = l.padding;
        if (align == 1) line.x += (available - line.width) * 0.5f;
        if (align == 2) line.x += available - line.width;
    }
    return l;
}

Vec2 NoteBoxPoint(const Item& note, const Camera& camera, Vec2 boxPoint) {
    const Vec2 c = CameraToWindow(camera, ItemCentre(note));
    const Vec2 d =
        Rotate({boxPoint.x - note.w * camera.zoom * 0.5f, boxPoint.y - note.h * camera.zoom * 0.5f}, note.rotation);
    return c + d;
}

// The exact inverse of NoteBoxPoint: the turn is undone around the centre first, then the origin
// moves back to the top-left corner.
Vec2 NoteBoxLocal(const Item& note, const Camera& camera, Vec2 windowPoint) {
    const Vec2 c = CameraToWindow(camera, ItemCentre(note));
    const Vec2 d = Rotate(windowPoint - c, -note.rotation);
    return {d.x + note.w * camera.zoom * 0.5f, d.y + note.h * camera.zoom * 0.5f};
}

float NoteCaretX(const NoteLayout& layout, std::string_view text, const NoteLine& line, int at) {
    if (!layout.font) return line.x;
    // Blanks skipped at a wrap belong to no line; an offset among them is held at the end of this
    // line.
    const int to = std::clamp(at, line.begin, line.end);
    return line.x + TextWidth(layout.font, layout.size, text.data() + line.begin, text.data() + to);
}

int NoteLineOf(const NoteLayout& layout, int at) {
    int found = 0;
    for (size_t i = 0; i < layout.lines.size(); ++i)
        if (layout.lines[i].begin <= at) found = static_cast<int>(i);
    return found;
}

int NoteOffsetAt(const NoteLayout& layout, std::string_view text, Vec2 boxPoint) {
    if (layout.lines.empty() || !layout.font) return 0;
    const float top = layout.lines.front().y;
    const int count = static_cast<int>(layout.lines.size());
    const int i =
        std::clamp(static_cast<int>(std::floor((boxPoint.y - top) / std::max(layout.size, 1e-3f))), 0, count - 1);
    const NoteLine& line = layout.lines[static_cast<size_t>(i)];
    const char* b = text.data() + line.begin;
    const char* e = text.data() + line.end;
    float x = line.x;
    for (const char* s = b; s < e;) {
        const char* n = NextChar(s, e);
        const float w = TextWidth(layout.font, layout.size, s, n);
        if (boxPoint.x < x + w * 0.5f) return static_cast<int>(s - text.data());
        x += w;
        s = n;
    }
    return line.end;
}

void DrawNoteText(ImDrawList* dl, const Item& note, const Camera& cam, const NoteTextInputs& in) {
    if (note.kind != ItemKind::Note || note.hidden) return;
    if (!ItemOnScreen(note, cam)) return;
    const float f = cam.zoom * note.fontSize;
    ImFont* font = NoteFont(*in.fonts, in.boardFont, note);
    if (!font) return;
    const bool comment = IsCommentNote(note);
    if (note.text.empty()) {
        const bool editing = note.id == in.editingNote;
        if (!editing && !comment) return;
        const char* placeholder = editing ? (comment ? "Type a comment" : "Type a note") : "No comment yet";
        const float W = note.w * cam.zoom, H = note.h * cam.zoom;
        float size = f;
        const float width = TextWidth(font, size, placeholder, placeholder + std::strlen(placeholder));
        const float room = W - 1.2f * f;
        if (width > room && width > 0) size *= std::max(room, 0.0f) / width;
        if (size < 1) return;
        const float shown = TextWidth(font, size, placeholder, placeholder + std::strlen(placeholder));
        const std::vector<TextRun> run{
            {placeholder, placeholder + std::strlen(placeholder), {(W - shown) * 0.5f, (H - size) * 0.5f}}};
        AddNoteRuns(dl, note, cam, font, size, run, InkColour(note.ink, note.ink.a * 0.4f));
        return;
    }
    if (f < 3) return;
    const NoteLayout layout = LayoutNoteText(note, cam.zoom, font, note.text);
    std::vector<TextRun> runs;
    runs.reserve(layout.lines.size());
    for (const NoteLine& line : layout.lines)
        if (line.end > line.begin)
            runs.push_back({note.text.data() + line.begin, note.text.data() + line.end, {line.x, line.y}});
    AddNoteRuns(dl, note, cam, font, f, runs, InkColour(note.ink, note.ink.a * note.opacity));
}

}  // namespace pinwall
