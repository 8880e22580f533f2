// The item toolbar in the frame: shown for the selection when no drag runs, its answers applied.
#include "app/app.h"
#include "app/command_table.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "ui/item_toolbar.h"

namespace pinwall {

void App::DrawItemToolbar(const UiContext& ui) {
    if (tab.drag.kind != DragKind::None || tab.selection.empty() || tool != Tool::Select || EditingNote(notes))
        return;
    ToolbarView view;
    view.kind = ToolbarKindFor(tab.board, tab.selection);
    if (view.kind == ToolbarKind::None) return;
    const std::optional<Rect> box = SelectionOnScreen(tab.board, tab.selection);
    const float W = static_cast<float>(win.width), H = static_cast<float>(win.height);
    if (!box || !BoxInWindow(*box, W, H)) return;
    Item* item = SelectedItems(tab.board, tab.selection).front();
    view.item = item;
    if (item->kind == ItemKind::Picture) view.playing = item->playing;
    if (item->kind == ItemKind::Video) {
        const VideoDecoder* decoder = item->video->decoder.get();
        view.canPlay = decoder && !decoder->failed.load();
        view.playing = view.canPlay && !decoder->paused.load();
        view.position = decoder ? decoder->position.load() : 0.0;
        view.duration = item->video->duration;
    }
    if (item->kind == ItemKind::Note) view.note = NoteToolbarViewFor();

    const ToolbarAction act = pinwall::DrawItemToolbar(ui, toolbar, view, *box, W, H);
    static constexpr CommandId kShading[3] = {CommandId::Lit, CommandId::Clay, CommandId::Normals};
    if (act.shading >= 0 && act.shading < 3) RunCommand(*this, kShading[act.shading]);
    if (act.toggleWireframe) RunCommand(*this, CommandId::Wireframe);
    if (act.toggleTurntable) RunCommand(*this, CommandId::Turntable);
    if (act.resetView) RunCommand(*this, CommandId::ResetView);
    if (act.toggleLock) RunCommand(*this, CommandId::LockView);
    if (act.togglePlay) RunCommand(*this, CommandId::PlayPause);
    if (act.step != 0) RunCommand(*this, act.step < 0 ? CommandId::PreviousFrame : CommandId::NextFrame);
    if (act.seek >= 0 && item->kind == ItemKind::Video && item->video->decoder) item->video->decoder->Seek(act.seek);
    if (act.grabFrame) RunCommand(*this, CommandId::GrabFrame, item->id);
    if (item->kind == ItemKind::Note) ApplyNoteToolbar(item->id, act.note);
}

}  // namespace pinwall
