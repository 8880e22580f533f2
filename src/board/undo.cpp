/*
 * Holds undo and redo as full copies of the item records and saved views on two stacks. An edit
 * pushes the state it is about to change. Undo and redo share one routine that records the present
 * board on the opposite stack and then rebuilds the board from the newest snapshot. Rebuilding
 * replaces the item objects, so pointers into the old board do not survive it, while ids do.
 */
#include "board/undo.h"

#include <algorithm>
#include <unordered_map>

namespace pinwall {

namespace {

struct LiveView {
    float yaw, pitch, viewZoom, panX, panY;
    int32_t shading;
    bool wireframe, turntable;
};

LiveView TakeLiveView(const Item& m) {
    return {m.yaw, m.pitch, m.viewZoom, m.panX, m.panY, m.shading, m.wireframe, m.turntable};
}

void GiveLiveView(Item& m, const LiveView& v) {
    m.yaw = v.yaw;
    m.pitch = v.pitch;
    m.viewZoom = v.viewZoom;
    m.panX = v.panX;
    m.panY = v.panY;
    m.shading = v.shading;
    m.wireframe = v.wireframe;
    m.turntable = v.turntable;
}

// Records the current board on one stack and restores the last snapshot of the other.
UndoResult Swap(std::vector<Snapshot>& from, std::vector<Snapshot>& to, Board& board, const char* emptyMessage) {
    if (from.empty()) return {false, emptyMessage};
    // The board is recorded before the restore overwrites it, and the snapshot is popped last
    // because RestoreSnapshot reads it by reference.
    to.push_back(TakeSnapshot(board));
    RestoreSnapshot(board, from.back());
    from.pop_back();
    return {true, {}};
}

}  // namespace

Snapshot TakeSnapshot(const Board& board) {
    Snapshot s;
    s.items.reserve(board.items.size());
    // Copies the record behind the pointer, so later edits to the board's item do not reach the
    // snapshot.
    for (const auto& item : board.items) s.items.push_back(*item);
    s.views = board.views;
    return s;
}

void PushUndo(UndoHistory& history, const Board& board) {
    history.undo.push_back(TakeSnapshot(board));
    // Only the surplus at the front goes: a push that makes 201 entries erases one.
    if (history.undo.size() > kUndoLimit)
        history.undo.erase(history.undo.begin(),
                           history.undo.begin() + static_cast<std::ptrdiff_t>(history.undo.size() - kUndoLimit));
    history.redo.clear();
}

bool PopUndo(UndoHistory& history) {
    if (history.undo.empty()) return false;
    history.undo.pop_back();
    return true;
}

void RestoreSnapshot(Board& board, const Snapshot& snapshot) {
    std::unordered_map<uint64_t, LiveView> live;
    // The views have to be gathered before the clear below destroys the items that hold them.
    for (const auto& item : board.items)
        if (item->kind == ItemKind::Model) live.emplace(item->id, TakeLiveView(*item));

    board.items.clear();
    board.items.reserve(snapshot.items.size());
    for (const Item& saved : snapshot.items) {
        auto item = std::make_unique<Item>(saved);
        if (item->kind == ItemKind::Model) {
            auto it = live.find(item->id);
            if (it != live.end()) GiveLiveView(*item, it->second);
        }
        board.arrivals.push_back(item->id);
        // The counter only rises: with nextId 12, restoring id 7 leaves it at 12, so ids handed
        // out since the snapshot are not used again.
        board.nextId = std::max(board.nextId, item->id + 1);
        board.items.push_back(std::move(item));
    }
    board.views = snapshot.views;
}

UndoResult Undo(UndoHistory& history, Board& board) {
    return Swap(history.undo, history.redo, board, "Nothing to undo");
}

UndoResult Redo(UndoHistory& history, Board& board) {
    // Unlike a new edit, redo leaves the rest of the redo stack in place.
    return Swap(history.redo, history.undo, board, "Nothing to redo");
}

}  // namespace pinwall
