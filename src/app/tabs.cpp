// Tabs: several boards in one window, and tabs moving between board windows.
#include <algorithm>

#include "app/app.h"
#include "formats/board_file.h"
#include "import/file_types.h"
#include "platform/board_messages.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "render/asset_activation.h"
#include "ui/board_windows.h"

namespace pinwall {

// Finds a tab by its lasting key, as an index changes when tabs before it are closed. Gives -1 for
// a tab that is gone.
int App::TabIndexOf(uint64_t key) const {
    for (int i = 0; i < TabCount(); ++i)
        if (TabAt(i).id == key) return i;
    return -1;
}

void App::EndBoardEdits() {
    // Edits that keep what the user did end as they would by a click elsewhere: the note keeps its
    // text (or goes when left empty), the group its new name, the crop is applied, a drag ends as
    // on release.
    EndNoteEditing();
    EndGroupRename(true);
    Active().ui.rename.pendingRename = 0;
    FinishCrop(true);
    FinishGlides(Active().glides, Active().board);
    if (Active().drag.kind != DragKind::None) {
        const DragEnd end = EndDrag(Active().board, Active().history, Active().drag);
        if (end.moved) {
            Active().board.Normalize();
            MarkChanged();
        }
        for (const std::string& m : end.messages) ShowStatus(m);
    }
    Active().board.heldTables.clear();
    Active().flight.active = false;
    // The rest names items or window points of this board only, and is dropped: a stroke being
    // drawn, the table tool's drag, a colour pick waiting for the next frame, the swatches under
    // the pointer, the context menu, a pan or model drag, and the smart pen's memory.
    Active().ui.input = BoardInputState{};
    Active().ui.menu = MenuState{};
    SetTool(Tool::Select);
    Active().ui.drawing = DrawingState{};
    Active().ui.tablePress.reset();
    Active().ui.pendingPick.reset();
    Active().ui.pendingPickTarget = 0;
    Active().ui.swatch = {};
    Active().ui.swatchPress = {};
    RequestRedraw();
}

void App::SwitchTab(int i) {
    if (i == currentTab || i < 0 || i >= TabCount()) return;
    EndBoardEdits();  // whatever was going on with the old board ends on it
    currentTab = i;
    Active().board.camera.viewW = static_cast<float>(std::max(1, win.width));
    Active().board.camera.viewH = static_cast<float>(std::max(1, win.height));
    Active().board.paletteSize = settings.paletteSize;
    Active().board.paletteGap = settings.paletteGap;
    Active().board.paletteColumns = settings.paletteColumns;
    UpdateWindowTitle();
    RequestRedraw();
}

void App::NewTab() {
    BoardTab fresh;
    fresh.id = nextTabKey++;
    fresh.board.camera.viewW = Active().board.camera.viewW;
    fresh.board.camera.viewH = Active().board.camera.viewH;
    tabs.push_back(std::move(fresh));
    SwitchTab(TabCount() - 1);
}

void App::NextTab(int direction) {
    const int count = TabCount();
    if (count < 2) return;
    // Adding count before subtracting keeps the remainder from going negative: with 3 tabs, going
    // back from 0 gives (0 + 3 - 1) % 3 = 2.
    SwitchTab(direction >= 0 ? (currentTab + 1) % count : (currentTab + count - 1) % count);
}

void App::CloseTab(int index, bool force) {
    if (index < 0 || index >= TabCount()) return;
    if (!force && TabAt(index).doc.dirty) {
        if (!dialogs.queue.empty()) return;  // already asking
        SwitchTab(index);
        const uint64_t key = Active().id;
        AskToSave([this, key](int choice) {
            const int i = TabIndexOf(key);
            if (i < 0) return;
            if (choice == 0) {
                SwitchTab(i);
                SaveThen([this, key](bool ok) {
                    if (ok) CloseTab(TabIndexOf(key), true);
                });
            } else if (choice == 1) {
                CloseTab(i, true);
            }
        });
        return;
    }
    if (TabCount() == 1) {
        // The window always keeps a tab: an empty one takes the last one's place.
        NewTab();
    }
    if (index == currentTab) SwitchTab(index + 1 < TabCount() ? index + 1 : index - 1);
    BoardTab closed = std::move(tabs[index]);
    tabs.erase(tabs.begin() + index);
    if (currentTab > index) currentTab -= 1;
    closed.board.Clear();
    UpdateWindowTitle();
    RequestRedraw();
}

bool App::BoardEmpty(const BoardTab& t) const {
    if (!t.board.items.empty() || t.doc.dirty || !t.doc.path.empty()) return false;
    for (const auto& [batch, state] : load.batches)
        if (state.tabId == t.id && state.received < state.expected) return false;
    return true;
}

uint64_t App::QueueBoardForTab(const std::string& path) {
    if (!ActiveBoardEmpty()) NewTab();
    const uint64_t batch = load.loader.AddFiles({path}, true, 420 * win.uiScale / Active().board.camera.zoom);
    BatchState state =
        MakeBatchState(Active().board.camera, {Active().board.camera.x, Active().board.camera.y}, 1, Active().id);
    state.keepFromId = Active().board.nextId;
    state.opensBoard = true;
    state.boardPath = path;
    load.batches[batch] = state;
    return batch;
}

void App::OpenBoard(const std::string& typedPath) {
    // A tab showing this file under any name (another spelling, a link) is the board asked for.
    const std::string path = AbsolutePath(typedPath);
    for (int i = 0; i < TabCount(); ++i)
        if (SameFile(TabAt(i).doc.path, path)) {
            SwitchTab(i);
            return;
        }
    // So is a tab the file is still loading into.
    for (const auto& [batch, state] : load.batches)
        if (state.opensBoard && state.received < state.expected && SameFile(state.boardPath, path)) {
            if (const int i = TabIndexOf(state.tabId); i >= 0) {
                SwitchTab(i);
                return;
            }
        }
    QueueBoardForTab(path);
    Active().doc.title = FileName(path);
    UpdateWindowTitle();
}

void App::DropTabOfFailedBoard(uint64_t key) {
    const int i = TabIndexOf(key);
    if (i < 0) return;
    const bool unused = BoardEmpty(TabAt(i));
    if (!unused || TabCount() == 1) TabAt(i).doc.title = "Untitled";
    if (unused && TabCount() > 1) CloseTab(i, true);
    UpdateWindowTitle();
}

bool App::MoveTabOut(int i, int screenX, int screenY) {
    if (i < 0 || i >= TabCount()) return false;
    const std::optional<BoardWindowRef> target = BoardWindowAt(win.window, screenX, screenY);
    if (!target && TabCount() == 1) return false;  // the last tab does not leave for empty space

    const std::string temp = TempFolder();
    const TabTransferFiles files = NewTabTransferFiles(temp);
    if (i == currentTab) EndBoardEdits();  // the board leaves with what was being typed on it
    BoardTab& moving = TabAt(i);
    FinishGlides(moving.glides, moving.board);
    moving.board.Normalize();
    ActivateArrivals(moving.board);
    std::vector<const Item*> refs;
    for (const auto& p : moving.board.items) refs.push_back(p.get());
    const std::vector<uint8_t> bytes =
        SerializeBoard(refs, moving.board.camera, moving.board.views, {}, moving.board.header, {});
    TabTransfer transfer;
    transfer.boardFile = files.board;
    transfer.transferFile = files.transfer;
    transfer.path = moving.doc.path;
    transfer.title = moving.doc.title;
    transfer.dirty = moving.doc.dirty;
    transfer.libraryPath = moving.doc.libraryPath;
    if (transfer.path.find_first_of("\r\n") != std::string::npos) {
        // A path the text cannot carry: the board arrives without one, and unsaved.
        transfer.path.clear();
        transfer.dirty = true;
    }
    const std::string text = TabTransferText(transfer);
    bool sent = WriteFileAtomic(files.board, bytes) && WriteFileAtomic(files.transfer, text);
    if (sent) {
        if (target)
            sent = SendToBoardWindow(target->socketPath, text);
        else
            sent = LaunchInstance(
                {"--adopt", files.transfer, "--window-pos", std::to_string(screenX), std::to_string(screenY)});
    }
    if (!sent) {
        DeleteTabTransferFiles(transfer, temp);
        ShowStatus("Could not move the tab", true);
        return false;
    }
    if (target) BringToFront(win.window, *target);
    // The board lives on in the other window, which keeps its own recovery copy.
    recovery.Remove(TabAt(i).id);
    recoveryTabs.erase(TabAt(i).id);
    if (TabCount() > 1) {
        CloseTab(i, true);
    } else {
        loop.quitConfirmed = true;
    }
    return true;
}

void App::AdoptTab(const std::string& text) {
    const std::optional<TabTransfer> transfer = ParseTabTransfer(text);
    if (!transfer || !FileExists(transfer->boardFile)) return;
    TabTransfer arriving = *transfer;
    // Paths from another process are tidied like every path that enters.
    arriving.path = AbsolutePath(arriving.path);
    arriving.libraryPath = AbsolutePath(arriving.libraryPath);
    adoptions[QueueBoardForTab(AbsolutePath(transfer->boardFile))] = arriving;
    Active().doc.title = transfer->title.empty() ? "Untitled" : transfer->title;
    UpdateWindowTitle();
}

void App::AdoptIncomingTabs() {
    std::vector<std::string> texts = incoming.Take();
    for (const std::string& text : texts) AdoptTab(text);
    if (!texts.empty()) RequestRedraw();
}

}  // namespace pinwall
