// The item toolbar in the frame: shown for the selection when no drag runs, its answers applied.
#include "app/app.h"
#include "app/command_table.h"
#include "app/item_exports.h"
#include "editing/look_edits.h"
#include "editing/table_edits.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "ui/item_toolbar.h"

namespace pinwall {
namespace {

// The answers of the selection, colour, group, table and palette controls.
void ApplyOrganiseToolbar(App& app, uint64_t id, const ToolbarAction& act, const std::string& groupName) {
    Board& board = app.Active().board;
    UndoHistory& history = app.Active().history;
    auto changed = [&](bool c) {
        if (c) app.MarkChanged();
    };
    if (act.group) RunCommand(app, CommandId::Group);
    if (act.arrange)
        board.Find(id) && board.Find(id)->kind == ItemKind::Group && app.Active().selection.size() == 1
            ? app.ArrangeGroupContents(id)
            : app.ArrangeSelected();
    if (act.ungroup) RunCommand(app, CommandId::Ungroup);
    // The name field renames as it is typed; one undo step covers a visit to the field.
    if (act.renameStarted) PushUndo(history, board);
    if (act.renamed) {
        if (Item* g = board.Find(id); g && g->kind == ItemKind::Group && g->name != groupName) {
            g->name = groupName;
            app.MarkChanged();
        }
    }
    if (act.groupPreset >= 0 && act.groupPreset < 6) changed(SetGroupColour(board, history, id, kGroupColourPresets[act.groupPreset]));
    if (act.groupPickerOpened) PushUndo(history, board);
    if (act.groupPicked) {
        SetGroupCustomColour(board, id, act.groupColour);
        app.MarkChanged();
    }
    if (act.columnsStep > 0) changed(AddTableSplitInWidestSpan(board, history, id, TableAxis::Columns));
    if (act.columnsStep < 0) changed(RemoveLastTableSplit(board, history, id, TableAxis::Columns));
    if (act.rowsStep > 0) changed(AddTableSplitInWidestSpan(board, history, id, TableAxis::Rows));
    if (act.rowsStep < 0) changed(RemoveLastTableSplit(board, history, id, TableAxis::Rows));
    if (act.toggleDashes) changed(ToggleTableDashes(board, history, id));
    if (act.toggleCorners) changed(ToggleTableCorners(board, history, id));
    if (act.makeEven) changed(MakeTableEven(board, history, id));
    if (act.lineFactor != 1) changed(ScaleTableLines(board, history, id, act.lineFactor));
    if (act.linePreset >= 0 && act.linePreset < 6) {
        changed(SetTableLineColour(board, history, id, kTableColourPresets[act.linePreset]));
        app.settings.tableColor = kTableColourPresets[act.linePreset];
    }
    if (act.crop) app.StartCropping(id);
    if (act.pickColour) app.SetTool(Tool::ColourPicker);
    if (act.extractPalette) app.ExtractPaletteOf(id);
    if (act.togglePalette) RunCommand(app, CommandId::TogglePalette, id);
    if (act.exportPalette >= 0) ExportPaletteFile(app, id, act.exportPalette);
    if (act.copyAllHex) RunCommand(app, CommandId::CopyAllHex, id);
    if (act.detach) RunCommand(app, CommandId::DetachPalette, id);
    if (act.attach) RunCommand(app, CommandId::AttachPalette, id);
    if (act.deleteSelection) RunCommand(app, CommandId::Delete);
    if (act.findSimilar) app.FindSimilarOnBoard(id);
    if (act.findSimilarInLibrary) app.FindSimilarInLibrary(id);
}

}  // namespace


void App::DrawItemToolbar(const UiContext& ui) {
    if (Cropping(Active().ui.crop)) {
        DrawCropBar(ui);
        return;
    }
    if (Active().drag.kind != DragKind::None || Active().selection.empty() || tool != Tool::Select || EditingNote(Active().ui.notes) ||
        groupUi.renaming != 0)
        return;
    ToolbarView view;
    view.kind = ToolbarKindFor(Active().board, Active().selection);
    if (view.kind == ToolbarKind::None) return;
    const std::optional<Rect> box = SelectionOnScreen(Active().board, Active().selection);
    const float W = static_cast<float>(win.width), H = static_cast<float>(win.height);
    if (!box || !BoxInWindow(*box, W, H)) return;
    Item* item = SelectedItems(Active().board, Active().selection).front();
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
    if (item->kind == ItemKind::Picture) view.animated = item->image && item->image->IsAnimated();
    view.libraryHasBoards = !library.entries.empty();
    view.opacityTip = OpacityTip();
    view.note.opacityTip = view.opacityTip;
    for (const Item* p : Active().board.PalettesOf(item->id)) {
        view.palette = p;
        break;
    }
    std::string groupName;
    if (item->kind == ItemKind::Group) {
        groupName = item->name;
        view.groupName = &groupName;
    }

    ApplyItemToolbar(*item, pinwall::DrawItemToolbar(ui, toolbar, view, *box, W, H), groupName);
}

void App::ApplyItemToolbar(Item& item, const ToolbarAction& act, const std::string& groupName) {
    static constexpr CommandId kShading[3] = {CommandId::Lit, CommandId::Clay, CommandId::Normals};
    if (act.shading >= 0 && act.shading < 3) RunCommand(*this, kShading[act.shading]);
    if (act.toggleWireframe) RunCommand(*this, CommandId::Wireframe);
    if (act.toggleTurntable) RunCommand(*this, CommandId::Turntable);
    if (act.resetView) RunCommand(*this, CommandId::ResetView);
    if (act.toggleLock) RunCommand(*this, CommandId::LockView);
    if (act.togglePlay) RunCommand(*this, CommandId::PlayPause);
    if (act.step != 0) RunCommand(*this, act.step < 0 ? CommandId::PreviousFrame : CommandId::NextFrame);
    if (act.seek >= 0 && item.kind == ItemKind::Video && item.video && item.video->decoder) item.video->decoder->Seek(act.seek);
    if (act.grabFrame) RunCommand(*this, CommandId::GrabFrame, item.id);
    if (item.kind == ItemKind::Note) ApplyNoteToolbar(item.id, act.note);
    // The opacity slider: one undo step per drag, taken at its first change.
    const bool opacityStep = act.opacityStep || act.note.opacityStep;
    const bool setOpacity = act.setOpacity || act.note.setOpacity;
    if (setOpacity) {
        if (opacityStep) PushUndo(Active().history, Active().board);
        if (ApplyOpacity(Active().board, Active().selection, act.setOpacity ? act.opacity : act.note.opacity)) MarkChanged();
    }
    ApplyOrganiseToolbar(*this, item.id, act, groupName);
}

}  // namespace pinwall
