// Notes in the frame: adding one where it was asked for, opening and ending the editor, the
// editor drawn each frame, and notes sized by the fonts after a board arrives.
#include <imgui.h>

#include <algorithm>
#include <iterator>

#include "app/app.h"
#include "board/camera.h"
#include "ui/note_editor.h"
#include "ui/note_text.h"

namespace pinwall {

MeasureLine App::NoteMeasureFor(const Item& note) const {
    if (fonts.boardFonts.empty()) return nullptr;
    return NoteMeasure(NoteFont(fonts, settings.noteFont, note));
}

void App::AddNoteAt(Vec2 windowPoint) {
    EndNoteEditing();
    const float fontSize = 30 * win.uiScale / Active().board.camera.zoom;
    Item probe = MakeNote("", {0, 0}, fontSize);
    AddNote(Active().board, Active().history, Active().selection, Active().ui.notes,
            CameraToBoard(Active().board.camera, windowPoint), fontSize, NoteMeasureFor(probe));
    Active().ui.notes.openedFrame = ImGui::GetCurrentContext() ? ImGui::GetFrameCount() : -1;
    tool = Tool::Select;
    MarkChanged();
    RequestRedraw();
}

void App::AddNoteFromCommand() {
    Vec2 at{win.width * 0.5f, win.height * 0.5f};
    if (ImGui::GetCurrentContext()) {
        const ImGuiIO& io = ImGui::GetIO();
        const Vec2 mouse{io.MousePos.x, io.MousePos.y};
        // At the pointer when it is on the board; from the rail, a menu or outside the window the
        // note goes to the window centre.
        const bool onBoard = ImGui::IsMousePosValid() && !io.WantCaptureMouse && mouse.x >= 0 && mouse.y >= 0 &&
                             mouse.x < static_cast<float>(win.width) && mouse.y < static_cast<float>(win.height);
        if (onBoard) at = mouse;
    }
    AddNoteAt(at);
}

void App::EditNote(uint64_t id, bool keepTool) {
    if (Active().ui.notes.noteId == id) return;
    EndNoteEditing();
    if (!BeginNoteEdit(Active().board, Active().history, Active().ui.notes, id)) return;
    Active().ui.notes.openedFrame = ImGui::GetCurrentContext() ? ImGui::GetFrameCount() : -1;
    // A comment's editor opens under the pen, which may draw more strokes before the text.
    if (!keepTool) tool = Tool::Select;
    RequestRedraw();
}

void App::EndNoteEditing(bool keepEmpty) {
    if (!EditingNote(Active().ui.notes)) return;
    const Item* note = Active().board.Find(Active().ui.notes.noteId);
    const MeasureLine measure = note ? NoteMeasureFor(*note) : nullptr;
    if (EndNoteEdit(Active().board, Active().history, Active().selection, Active().ui.notes, measure, keepEmpty)
            .changed)
        MarkChanged();
    RequestRedraw();
}

void App::DrawNoteEditing(const UiContext& ui) {
    if (!EditingNote(Active().ui.notes)) return;
    const Item* note = Active().board.Find(Active().ui.notes.noteId);
    if (!note || note->kind != ItemKind::Note) {
        // The note went (undone, deleted): the editor goes with it.
        Active().ui.notes = NoteEditState{};
        return;
    }
    NoteEditorInputs in;
    in.note = note;
    in.camera = &Active().board.camera;
    in.font = NoteFont(fonts, settings.noteFont, *note);
    in.frame = ImGui::GetFrameCount();
    in.applyText = [this, note] { TakeNoteBuffer(Active().board, Active().ui.notes, NoteMeasureFor(*note)); };
    const NoteEditorResult r = DrawNoteEditor(ui, Active().ui.notes, in);
    if (r.textChanged) RequestRedraw();
    if (r.end) EndNoteEditing();
}

void App::SizeNotes(const std::vector<uint64_t>& ids) {
    if (fonts.boardFonts.empty()) return;  // nothing to measure with (no interface yet)
    for (uint64_t id : ids) {
        Item* it = Active().board.Find(id);
        if (it && it->kind == ItemKind::Note) ResizeNote(*it, NoteMeasureFor(*it), NoteAnchor::TopLeft);
    }
}

void App::SizeArrivedNotes(Board& board, const std::vector<uint64_t>& ids) {
    if (fonts.boardFonts.empty()) return;
    for (uint64_t id : ids) {
        Item* it = board.Find(id);
        if (it && it->kind == ItemKind::Note) SizeArrivedNote(*it, NoteMeasureFor(*it));
    }
}

void App::SizeNotesForNewGlyphs(const std::vector<uint32_t>& before) {
    std::vector<uint32_t> added;
    std::set_difference(fonts.extraGlyphs.begin(), fonts.extraGlyphs.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    if (added.empty() || fonts.boardFonts.empty()) return;
    for (int i = 0; i < TabCount(); ++i)
        for (const auto& p : TabAt(i).board.items) {
            Item& note = *p;
            if (note.kind == ItemKind::Note && UsesAnyGlyph(note.text, added))
                ResizeNote(note, NoteMeasureFor(note), NoteAnchor::TopLeft);
        }
    RequestRedraw();
}

}  // namespace pinwall
