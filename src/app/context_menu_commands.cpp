// The context menu in the frame: its header and entries for the target, and what each entry does.
#include <numbers>

#include "app/app.h"
#include "board/views.h"
#include "editing/commands.h"
#include "editing/model_view_commands.h"
#include "ui/context_menu_draw.h"

namespace pinwall {

void App::DrawContextMenu(const UiContext& ui) {
    if (!menu.requested && !menu.open) return;
    Item* target = menu.target ? board.Find(menu.target) : nullptr;
    // The item the menu was opened on went away (undone, deleted by a key): the menu goes too.
    const bool gone = menu.target != 0 && !target;
    const MenuHeader header = ContextMenuHeader(board, selection, target, doc.title);
    const std::vector<MenuEntry> entries =
        target ? ItemMenuEntries(board, selection, *target)
               : BoardMenuEntries(board, {doc.title, !history.undo.empty(), !history.redo.empty()});
    const MenuCommand chosen = pinwall::DrawContextMenu(ui, menu, header, entries, gone);
    if (!menu.open) menu.target = 0;
    if (chosen != MenuCommand::None) RunMenuCommand(chosen, target ? target->id : 0);
}

void App::RunMenuCommand(MenuCommand command, uint64_t targetId) {
    Camera& cam = board.camera;
    const float s = win.uiScale;
    Item* target = targetId ? board.Find(targetId) : nullptr;
    bool changed = false;
    switch (command) {
        case MenuCommand::Lit: changed = ApplyModelView(board, selection, ModelViewCommand::Lit); break;
        case MenuCommand::Clay: changed = ApplyModelView(board, selection, ModelViewCommand::Clay); break;
        case MenuCommand::Normals: changed = ApplyModelView(board, selection, ModelViewCommand::Normals); break;
        case MenuCommand::Wireframe: changed = ApplyModelView(board, selection, ModelViewCommand::Wireframe); break;
        case MenuCommand::Turntable: changed = ApplyModelView(board, selection, ModelViewCommand::Turntable); break;
        case MenuCommand::ResetView: changed = ApplyModelView(board, selection, ModelViewCommand::Reset); break;
        case MenuCommand::LockView: changed = ToggleModelViewLock(board, history, {targetId}); break;
        case MenuCommand::PlayPause: ToggleSelectedPlayback(); break;
        case MenuCommand::GrabFrame: GrabVideoFrame(targetId); break;
        case MenuCommand::Pulse:
            if (target) {
                PushUndo(history, board);
                target = board.Find(targetId);
                target->pulse = !target->pulse;
                changed = true;
            }
            break;
        case MenuCommand::Pin:
            if (target) {
                const bool pin = !target->pinned;
                PushUndo(history, board);
                for (Item* it : SelectedItems(board, selection)) it->pinned = pin;
                changed = true;
            }
            break;
        case MenuCommand::Duplicate: changed = DuplicateSelection(board, history, selection); break;
        case MenuCommand::Rotate90:
            changed = RotateSelection(board, history, selection, std::numbers::pi_v<float> / 2);
            break;
        case MenuCommand::FlipHorizontal: changed = FlipSelection(board, history, selection, true); break;
        case MenuCommand::FlipVertical: changed = FlipSelection(board, history, selection, false); break;
        case MenuCommand::ResetRotationAndSize: changed = ResetRotationAndSize(board, history, selection); break;
        case MenuCommand::BringToFront: changed = BringSelectionToFront(board, history, selection); break;
        case MenuCommand::SendToBack: changed = SendSelectionToBack(board, history, selection); break;
        case MenuCommand::ZoomTo:
            if (target) {
                const Camera to = FlyToItemTarget(cam, *target, s);
                StartFlight(flight, cam, to.x, to.y, to.zoom);
            }
            break;
        case MenuCommand::Delete: changed = DeleteSelection(board, history, selection); break;
        case MenuCommand::AddFiles: AddFilesDialog(); break;
        case MenuCommand::Undo: StepHistory(true); break;
        case MenuCommand::Redo: StepHistory(false); break;
        case MenuCommand::SaveView:
            PushUndo(history, board);
            ShowStatus(SaveView(board, -1).message);
            changed = true;
            break;
        case MenuCommand::OpenBoard: OpenBoardDialog(); break;
        case MenuCommand::Save: SaveThen(nullptr); break;
        case MenuCommand::SaveAs: SaveAs(); break;
        case MenuCommand::FitAll:
            selection.clear();
            if (!board.items.empty()) {
                CancelFlight(flight);
                FitRect(cam, board.Bounds(), 40 * s);
            }
            break;
        case MenuCommand::SelectAll: SelectAll(board, selection); break;
        case MenuCommand::Shortcuts: panels.helpOpen = true; break;
        case MenuCommand::About: panels.aboutOpen = true; break;
        case MenuCommand::None: break;
    }
    if (changed) MarkChanged();
    RequestRedraw();
}

}  // namespace pinwall
