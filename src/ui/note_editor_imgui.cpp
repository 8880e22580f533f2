#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "board/camera.h"
#include "ui/note_editor.h"
#include "ui/note_text.h"
#include "ui/theme.h"

namespace pinwall {
namespace {

// In seconds: the caret shows for the first 0.62 of each period and is hidden for the remaining
// 0.44.
constexpr double kBlinkPeriod = 1.06, kBlinkShown = 0.62;

bool IsWordByte(char c) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and fail the
    // comparison.
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || u == '_' || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// What the text field's callback reads and writes this frame.
struct FieldLink {
    bool set = false;  // put this selection into the field
    int anchor = 0, caret = 0;
    bool seen = false;  // the field reported its selection
    int reportedAnchor = 0, reportedCaret = 0;
};

// ImGui calls this while the field is active. The requested selection is written first and read
// back after, so the report already includes it.
int FieldCallback(ImGuiInputTextCallbackData* data) {
    auto* link = static_cast<FieldLink*>(data->UserData);
    if (data->EventFlag != ImGuiInputTextFlags_CallbackAlways) return 0;
    if (link->set) {
        // The offsets were found before the field handled this frame's keys, so the text may have
        // become shorter since.
        data->SelectionStart = std::clamp(link->anchor, 0, data->BufTextLen);
        data->CursorPos = data->SelectionEnd = std::clamp(link->caret, 0, data->BufTextLen);
    }
    link->seen = true;
    // The field keeps the selection's fixed end in SelectionStart unless nothing is selected.
    link->reportedCaret = data->CursorPos;
    // A selection made leftwards from 8 to 3 has SelectionStart 8, SelectionEnd 3 and the cursor
    // at 3, which reports anchor 8 and caret 3. Without a selection both are the cursor.
    link->reportedAnchor = data->SelectionStart == data->SelectionEnd
                               ? data->CursorPos
                               : (data->CursorPos == data->SelectionEnd ? data->SelectionStart : data->SelectionEnd);
    return 0;
}

ImU32 Colour(const Rgba& c, float alpha) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, alpha}); }

// A rectangle of the note's box (box units) filled on screen, turned with the note.
void FillBoxRect(ImDrawList* dl, const Item& note, const Camera& cam, Vec2 a, Vec2 b, ImU32 colour, float rounding) {
    // Two opposite corners are enough while the note is upright, and the rounding can be kept. A
    // turned note needs its four corners mapped one by one and gets square ones.
    if (std::fabs(note.rotation) < 1e-4f) {
        const Vec2 p = NoteBoxPoint(note, cam, a), q = NoteBoxPoint(note, cam, b);
        dl->AddRectFilled({p.x, p.y}, {q.x, q.y}, colour, rounding);
        return;
    }
    // The corners go round the outline in order, as the convex fill needs.
    const Vec2 c[4] = {NoteBoxPoint(note, cam, a), NoteBoxPoint(note, cam, {b.x, a.y}), NoteBoxPoint(note, cam, b),
                       NoteBoxPoint(note, cam, {a.x, b.y})};
    const ImVec2 q[4] = {{c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}, {c[3].x, c[3].y}};
    dl->AddConvexPolyFilled(q, 4, colour);
}

// The selection a press or drag of the mouse asks for this frame; false when the mouse does not
// select.
bool MouseSelection(NoteEditState& edit, const NoteLayout& layout, std::string_view text, Vec2 local, bool inside,
                    bool openingFrame, FieldLink& link) {
    const bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    // Presses in the opening frame are ignored here and in the click-outside test, so a click that
    // opened the editor neither moves the caret nor ends the edit.
    if (clicked && inside && !openingFrame) {
        const int at = NoteOffsetAt(layout, text, local);
        const int count = ImGui::GetMouseClickedCount(ImGuiMouseButton_Left);
        edit.wordMode = false;
        // A third click takes the whole line and starts no drag, so holding the button leaves the
        // line selected.
        if (count >= 3) {
            int b = 0, e = 0;
            NoteHardLineAt(text, at, b, e);
            link.anchor = b, link.caret = e;
            edit.mouseSelecting = false;
        } else if (count == 2) {
            int b = 0, e = 0;
            NoteWordAt(text, at, b, e);
            link.anchor = b, link.caret = e;
            // Both ends of the first word are kept, because a drag may go either way from it.
            edit.wordAnchor = b, edit.wordAnchorEnd = e;
            edit.wordMode = true;
            edit.mouseSelecting = true;
        } else {
            // With Shift the old fixed end stays and the caret moves to the click. The anchor is
            // saved in wordAnchor, where the drag frames below read it.
            const int anchor = ImGui::GetIO().KeyShift ? edit.selectionAnchor : at;
            link.anchor = anchor, link.caret = at;
            edit.wordAnchor = edit.wordAnchorEnd = anchor;
            edit.mouseSelecting = true;
        }
        link.set = true;
        return true;
    }
    if (!edit.mouseSelecting) return false;
    // The release frame asks for nothing, so the field keeps the selection from the last drag
    // frame.
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        edit.mouseSelecting = false;
        return false;
    }
    const int at = NoteOffsetAt(layout, text, local);
    if (edit.wordMode) {
        int b = 0, e = 0;
        NoteWordAt(text, at, b, e);
        // The first word stays selected in both directions. If it spans 10 to 15, dragging back
        // onto a word at 3 to 7 gives anchor 15 and caret 3; dragging on to 20 to 24 gives anchor
        // 10 and caret 24.
        if (b < edit.wordAnchor)
            link.anchor = edit.wordAnchorEnd, link.caret = b;
        else
            link.anchor = edit.wordAnchor, link.caret = std::max(e, edit.wordAnchorEnd);
    } else {
        link.anchor = edit.wordAnchor, link.caret = at;
    }
    link.set = true;
    return true;
}

}  // namespace

void NoteWordAt(std::string_view text, int at, int& begin, int& end) {
    const int n = static_cast<int>(text.size());
    at = std::clamp(at, 0, n);
    int b = at, e = at;
    // An offset just past a word still belongs to it, through the test of the byte before. In "to
    // be", offset 2 gives 0 to 2 and offset 3 gives 3 to 5.
    if (at < n && IsWordByte(text[static_cast<size_t>(at)])) {
        while (e < n && IsWordByte(text[static_cast<size_t>(e)])) ++e;
    } else if (!(at > 0 && IsWordByte(text[static_cast<size_t>(at - 1)]))) {
        begin = end = at;
        return;
    }
    while (b > 0 && IsWordByte(text[static_cast<size_t>(b - 1)])) --b;
    begin = b;
    end = e;
}

void NoteHardLineAt(std::string_view text, int at, int& begin, int& end) {
    const int n = static_cast<int>(text.size());
    at = std::clamp(at, 0, n);
    // The search starts one byte back, so a break at the offset ends this line instead of starting
    // it. For "ab", a break and "cd", offset 2 gives 0 to 2 and offset 3 gives 3 to 5. Offset 0
    // has no byte before it and skips the search.
    const size_t before = at > 0 ? text.rfind('\n', static_cast<size_t>(at - 1)) : std::string_view::npos;
    const size_t after = text.find('\n', static_cast<size_t>(at));
    begin = before == std::string_view::npos ? 0 : static_cast<int>(before) + 1;
    end = after == std::string_view::npos ? n : static_cast<int>(after);
}

NoteEditorResult DrawNoteEditor(const UiContext& ui, NoteEditState& edit, const NoteEditorInputs& in) {
    NoteEditorResult result;
    if (!in.note || !in.camera || !in.font) {
        result.end = true;
        return result;
    }
    const Item& note = *in.note;
    const Camera& cam = *in.camera;
    const float s = ui.s;
    const bool comment = IsCommentNote(note);
    const bool openingFrame = in.frame == edit.openedFrame;

    // Escape ends the edit (the field never sees it: it would put the old text back).
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        result.end = true;
        return result;
    }
    const float f = cam.zoom * note.fontSize;
    const float fieldW = std::max(note.w * cam.zoom, 40 * s), fieldH = std::max(note.h * cam.zoom, 24 * s);
    // The field lies over the note's box (grown to its minimum about the centre).
    const Vec2 grow{(fieldW - note.w * cam.zoom) * 0.5f, (fieldH - note.h * cam.zoom) * 0.5f};
    const Vec2 mouse{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
    const Vec2 local = NoteBoxLocal(note, cam, mouse);
    auto within = [&](float margin) {
        return local.x >= -grow.x - margin && local.y >= -grow.y - margin &&
               local.x <= note.w * cam.zoom + grow.x + margin && local.y <= note.h * cam.zoom + grow.y + margin;
    };
    if (!openingFrame &&
        (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right)) &&
        !within(4 * s)) {
        result.end = true;
        return result;
    }

    FieldLink link;
    {
        const NoteLayout before = LayoutNoteText(note, cam.zoom, in.font, edit.buffer);
        MouseSelection(edit, before, edit.buffer, local, within(0), openingFrame, link);
    }
    if (!link.set && edit.caretToEnd && !edit.focusRequest) {
        link.set = true;
        link.anchor = link.caret = static_cast<int>(edit.buffer.size());
    }

    const Vec2 centre = CameraToWindow(cam, ItemCentre(note));
    ImGui::SetNextWindowPos({centre.x - fieldW * 0.5f, centre.y - fieldH * 0.5f});
    ImGui::SetNextWindowSize({fieldW, fieldH});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, std::max(1.0f, std::min(5 * s, 0.175f * f)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.5f * s);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0, 0});
    const ImGuiCol clear[] = {ImGuiCol_FrameBg,       ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive,
                              ImGuiCol_Text,          ImGuiCol_TextSelectedBg, ImGuiCol_ScrollbarBg,
                              ImGuiCol_ScrollbarGrab, ImGuiCol_Border};
    for (ImGuiCol c : clear) ImGui::PushStyleColor(c, IM_COL32(0, 0, 0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav;
    const std::string before = edit.buffer;
    if (ImGui::Begin("##noteeditor", nullptr, flags)) {
        ImGui::PushFont(in.font);
        ImGui::SetWindowFontScale(std::clamp(f, 6.0f, 200.0f) / in.font->FontSize);
        if (edit.focusRequest) {
            ImGui::SetKeyboardFocusHere(0);
            edit.focusRequest = false;
        }
        ImGuiInputTextFlags fieldFlags = ImGuiInputTextFlags_CallbackAlways | ImGuiInputTextFlags_NoHorizontalScroll;
        if (comment) fieldFlags |= ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CtrlEnterForNewLine;
        const bool entered =
            ImGui::InputTextMultiline("##note", &edit.buffer, {fieldW, fieldH}, fieldFlags, FieldCallback, &link);
        if (comment && entered) result.end = true;
        ImGui::SetWindowFontScale(1);
        ImGui::PopFont();

        if (link.seen) {
            if (link.set) edit.caretToEnd = false;
            if (link.reportedCaret != edit.caret || link.reportedAnchor != edit.selectionAnchor)
                edit.caretSince = ui.now;
            edit.caret = link.reportedCaret;
            edit.selectionAnchor = link.reportedAnchor;
        }
        if (edit.buffer != before) {
            edit.caretSince = ui.now;
            result.textChanged = true;
            if (in.applyText) in.applyText();
        }

        // The caret and the selection, laid out like the board draws the text.
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->PushClipRectFullScreen();
        const NoteLayout layout = LayoutNoteText(note, cam.zoom, in.font, edit.buffer);
        const int n = static_cast<int>(edit.buffer.size());
        const int caret = std::clamp(edit.caret, 0, n), anchor = std::clamp(edit.selectionAnchor, 0, n);
        const int lo = std::min(caret, anchor), hi = std::max(caret, anchor);
        const float lineH = layout.size;
        if (lo < hi) {
            const ImU32 highlight = Colour(colours::kAccent, 0.35f);
            for (const NoteLine& line : layout.lines) {
                if (line.end < lo || line.begin > hi || (line.begin == hi && hi > lo)) continue;
                const float x0 = NoteCaretX(layout, edit.buffer, line, std::max(lo, line.begin));
                float x1 = NoteCaretX(layout, edit.buffer, line, std::min(hi, line.end));
                if (hi > line.end && line.hardBreak) x1 += lineH * 0.25f;
                if (x1 <= x0) continue;
                FillBoxRect(dl, note, cam, {x0, line.y + 0.04f * lineH}, {x1, line.y + lineH}, highlight, 2 * s);
            }
        }
        const double phase = std::fmod(std::max(0.0, ui.now - edit.caretSince), kBlinkPeriod);
        const bool caretShown = edit.mouseSelecting || phase < kBlinkShown;
        if (caretShown && !layout.lines.empty()) {
            const NoteLine& line = layout.lines[static_cast<size_t>(NoteLineOf(layout, caret))];
            const float x = NoteCaretX(layout, edit.buffer, line, caret);
            const float thick = std::max(0.06f * lineH, 1.5f * s);
            FillBoxRect(dl, note, cam, {x - thick * 0.5f, line.y + 0.08f * lineH},
                        {x + thick * 0.5f, line.y + 0.95f * lineH}, Colour(note.ink, note.ink.a), 0);
        } else if (caretShown) {
            // No text laid out (no font): the caret stands at the padding.
            const float thick = std::max(0.06f * lineH, 1.5f * s);
            FillBoxRect(dl, note, cam, {layout.padding, layout.padding},
                        {layout.padding + thick, layout.padding + lineH}, Colour(note.ink, note.ink.a), 0);
        }
        dl->PopClipRect();
        // The caret blinks on by itself.
        const double toggle = phase < kBlinkShown ? kBlinkShown - phase : kBlinkPeriod - phase;
        RequestFrameAt(ui, ui.now + toggle);
    }
    ImGui::End();
    ImGui::PopStyleColor(static_cast<int>(std::size(clear)));
    ImGui::PopStyleVar(5);
    return result;
}

}  // namespace pinwall
