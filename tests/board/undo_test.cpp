/*
 * Checks the undo history by taking a snapshot with PushUndo before each edit, changing the board
 * and then stepping back and forth. Undo and Redo move board states between two stacks, and a new
 * PushUndo empties the redo side. Items, their links and saved views come back from the snapshot,
 * while the camera, a model's live view and the id counter keep their present state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "board/stroke_data.h"
#include "board/undo.h"

namespace pinwall {
namespace {

Item Box(uint8_t kind, float x, float w = 10) {
    Item item;
    item.kind = kind;
    item.x = x;
    item.w = item.h = w;
    return item;
}

// The ids come in board order, so comparing two lists also checks that the stacking order was
// restored.
std::vector<uint64_t> Ids(const Board& board) {
    std::vector<uint64_t> ids;
    for (const auto& item : board.items) ids.push_back(item->id);
    return ids;
}

TEST(UndoTest, HistoryKeepsTheLast200StepsAndANewEditClearsRedo) {
    Board board;
    Item* item = board.Add(Box(ItemKind::Note, 0));
    UndoHistory history;
    for (int i = 1; i <= 201; ++i) {
        PushUndo(history, board);
        item->x = static_cast<float>(i);
    }
    ASSERT_EQ(history.undo.size(), kUndoLimit);
    // The snapshot taken before the first edit is gone; the oldest left is from before the second.
    EXPECT_EQ(history.undo.front().items[0].x, 1.0f);

    EXPECT_TRUE(Undo(history, board).changed);
    EXPECT_TRUE(Undo(history, board).changed);
    EXPECT_EQ(history.redo.size(), 2u);
    EXPECT_EQ(board.items[0]->x, 199.0f);
    PushUndo(history, board);
    EXPECT_TRUE(history.redo.empty());
    EXPECT_EQ(Redo(history, board).message, "Nothing to redo");

    // A drag that moved nothing takes its step back.
    const size_t before = history.undo.size();
    // PopUndo only discards the newest snapshot; it does not put it back on the board.
    EXPECT_TRUE(PopUndo(history));
    EXPECT_EQ(history.undo.size(), before - 1);
    UndoHistory empty;
    EXPECT_FALSE(PopUndo(empty));
}

TEST(UndoTest, EmptyStacksChangeNothing) {
    Board board;
    board.Add(Box(ItemKind::Note, 5));
    UndoHistory history;
    const UndoResult u = Undo(history, board);
    EXPECT_FALSE(u.changed);
    EXPECT_EQ(u.message, "Nothing to undo");
    const UndoResult r = Redo(history, board);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.message, "Nothing to redo");
    EXPECT_TRUE(history.undo.empty());
    EXPECT_TRUE(history.redo.empty());
    ASSERT_EQ(board.items.size(), 1u);
    EXPECT_EQ(board.items[0]->x, 5.0f);
}

TEST(UndoTest, RotationGoesAwayAndComesBack) {
    Board board;
    board.Add(Box(ItemKind::Picture, 0));
    board.camera.x = 77;
    UndoHistory history;
    PushUndo(history, board);
    board.items[0]->rotation = 0.5f;
    board.camera.x = -3;  // camera moves are not undone

    const UndoResult u = Undo(history, board);
    EXPECT_TRUE(u.changed);
    EXPECT_TRUE(u.message.empty());
    EXPECT_EQ(board.items[0]->rotation, 0.0f);
    EXPECT_EQ(board.camera.x, -3.0f);
    EXPECT_TRUE(Redo(history, board).changed);
    EXPECT_EQ(board.items[0]->rotation, 0.5f);
    // Redo returns its step to the undo stack, so the same edit can be undone again below.
    EXPECT_EQ(history.undo.size(), 1u);
    EXPECT_TRUE(history.redo.empty());
    EXPECT_TRUE(Undo(history, board).changed);
    EXPECT_EQ(board.items[0]->rotation, 0.0f);
}

// The snapshot predates both kinds of change. Undo must take x and viewLocked from it, but carry
// over the view values that the model has at the moment of the undo.
TEST(UndoTest, ModelKeepsItsLiveViewAcrossUndo) {
    Board board;
    Item* model = board.Add(Box(ItemKind::Model, 0, 100));
    const uint64_t id = model->id;
    UndoHistory history;
    PushUndo(history, board);
    model->x = 250;  // the edit to undo
    // View settings, changed without undo steps.
    model->yaw = 2.0f;
    model->pitch = -0.4f;
    model->viewZoom = 3;
    model->panX = 0.2f;
    model->panY = -0.1f;
    model->shading = 2;
    model->wireframe = true;
    model->turntable = true;
    model->viewLocked = true;  // saved data, undone with the rest

    ASSERT_TRUE(Undo(history, board).changed);
    const Item* restored = board.Find(id);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->x, 0.0f);
    EXPECT_FALSE(restored->viewLocked);
    EXPECT_EQ(restored->yaw, 2.0f);
    EXPECT_EQ(restored->pitch, -0.4f);
    EXPECT_EQ(restored->viewZoom, 3.0f);
    EXPECT_EQ(restored->panX, 0.2f);
    EXPECT_EQ(restored->panY, -0.1f);
    EXPECT_EQ(restored->shading, 2);
    EXPECT_TRUE(restored->wireframe);
    EXPECT_TRUE(restored->turntable);
}

TEST(UndoTest, UndoingADeletionBringsItemsBackWithTheirIds) {
    Board board;
    Item group;
    group.kind = ItemKind::Group;
    const uint64_t groupId = board.Add(group)->id;
    Item drawing = Box(ItemKind::Drawing, 0);
    drawing.parent = groupId;
    drawing.strokes = std::make_shared<StrokeData>();
    const uint64_t drawingId = board.Add(drawing)->id;
    const uint64_t noteId = board.Add(Box(ItemKind::Note, 40))->id;
    board.views.push_back({"Overview", 1, 2, 3});
    const std::vector<uint64_t> before = Ids(board);
    // Holding the pointer lets the test compare identity later: a snapshot shares the stroke data,
    // so undo brings back the same object.
    const auto strokes = board.Find(drawingId)->strokes;

    UndoHistory history;
    PushUndo(history, board);
    board.Erase(groupId);
    board.Erase(drawingId);
    board.views.clear();
    // This empties the list of arrivals left by the Add calls, so the next call reports only what
    // the undo brought in. That is the full list of ids, including the note that was never erased.
    board.TakeArrivals();

    ASSERT_TRUE(Undo(history, board).changed);
    EXPECT_EQ(Ids(board), before);
    EXPECT_EQ(board.TakeArrivals(), before);
    EXPECT_EQ(board.Find(drawingId)->parent, groupId);
    EXPECT_EQ(board.Find(drawingId)->strokes, strokes);  // shared, not copied
    ASSERT_EQ(board.views.size(), 1u);
    EXPECT_EQ(board.views[0].name, "Overview");
    // Ids are never handed out twice.
    EXPECT_GT(board.Add(Box(ItemKind::Note, 0))->id, noteId);
}

TEST(UndoTest, NextIdStaysAboveEveryIdEverUsed) {
    Board board;
    board.Add(Box(ItemKind::Note, 0));
    board.Add(Box(ItemKind::Note, 10));
    UndoHistory history;
    PushUndo(history, board);
    // The duplicate gets id 3 and disappears with the undo, but its number stays used. If the
    // counter went back too, a new item could take id 3 and clash with the duplicate when it is
    // redone.
    const uint64_t duplicate = board.Add(Box(ItemKind::Note, 20))->id;
    ASSERT_TRUE(Undo(history, board).changed);
    EXPECT_EQ(Ids(board), (std::vector<uint64_t>{1, 2}));
    EXPECT_GT(board.Add(Box(ItemKind::Note, 0))->id, duplicate);

    // Restoring into a board whose counter is behind raises it past the restored ids.
    Board fresh;
    // The redo snapshot is the board as it was just before the undo, with ids 1 to 3. The fresh
    // board has given out none, so its counter must rise to 3 + 1 = 4.
    RestoreSnapshot(fresh, history.redo.back());
    EXPECT_EQ(Ids(fresh), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(fresh.nextId, 4u);
}

}  // namespace
}  // namespace pinwall
