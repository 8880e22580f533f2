// The item toolbar in the frame: shown for the selection when no drag runs, its answers applied.
#include "app/app.h"
#include "editing/model_view_commands.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "ui/item_toolbar.h"

namespace pinwall {

void App::DrawItemToolbar(const UiContext& ui) {
    if (drag.kind != DragKind::None || selection.empty()) return;
    ToolbarView view;
    view.kind = ToolbarKindFor(board, selection);
    if (view.kind == ToolbarKind::None) return;
    const std::optional<Rect> box = SelectionOnScreen(board, selection);
    const float W = static_cast<float>(win.width), H = static_cast<float>(win.height);
    if (!box || !BoxInWindow(*box, W, H)) return;
    Item* item = SelectedItems(board, selection).front();
    view.item = item;
    if (item->kind == ItemKind::Picture) view.playing = item->playing;
    if (item->kind == ItemKind::Video) {
        const VideoDecoder* decoder = item->video->decoder.get();
        view.canPlay = decoder && !decoder->failed.load();
        view.playing = view.canPlay && !decoder->paused.load();
        view.position = decoder ? decoder->position.load() : 0.0;
        view.duration = item->video->duration;
    }

    const ToolbarAction act = pinwall::DrawItemToolbar(ui, toolbar, view, *box, W, H);
    bool changed = false;
    if (act.shading >= 0) changed |= ApplyModelView(board, selection, ShadingCommand(act.shading));
    if (act.toggleWireframe) changed |= ApplyModelView(board, selection, ModelViewCommand::Wireframe);
    if (act.toggleTurntable) changed |= ApplyModelView(board, selection, ModelViewCommand::Turntable);
    if (act.resetView) changed |= ApplyModelView(board, selection, ModelViewCommand::Reset);
    if (act.toggleLock) changed |= ToggleModelViewLock(board, history, selection);
    if (changed) MarkChanged();
    if (act.togglePlay) ToggleSelectedPlayback();
    if (act.step != 0) StepSelectedVideos(act.step);
    if (act.seek >= 0 && item->kind == ItemKind::Video && item->video->decoder) item->video->decoder->Seek(act.seek);
    if (act.grabFrame) GrabVideoFrame(item->id);
}

}  // namespace pinwall
