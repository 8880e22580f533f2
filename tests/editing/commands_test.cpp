/*
 * Checks the commands that act on a whole selection: delete, duplicate, rotate, flip, reset,
 * reorder and nudge. A test builds a Board, runs a command on a Selection of ids with an
 * UndoHistory, and compares the items found by id afterwards. The commands share a rule about
 * history: a call that changes something returns true and adds one undo step, while a call with
 * nothing to act on returns false and adds none. Nudge is the exception, since a NudgeBurst
 * carried between calls lets quick repeats share a step. Delete and duplicate also rewrite the
 * selection they are given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "board/model_mark.h"
#include "editing/commands.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using test::Box;

// The note's position does not matter to the tests that use it; what counts is its link to the
// model, which delete has to follow.
Item Comment(uint64_t model) { return test::AsComment(Box(ItemKind::Note, 0, 0, 40, 20), model, 1); }

// ---- Delete ---------------------------------------------------------------------------------

TEST(DeleteSelectionTest, DeletesWithCommentsFreesTableMembersAndUndoBringsAllBack) {
    Board board;
    const uint64_t model = board.Add(Box(ItemKind::Model, 0, 0, 100, 100))->id;
    const uint64_t comment = board.Add(Comment(model))->id;
    const uint64_t table = board.Add(MakeTable({300, 0, 200, 200}, 1, 1, Rgba{}, 3))->id;
    Item member = Box(ItemKind::Picture, 350, 50, 50, 50, table);
    // The table has a single cell, so column 0 and row 0 is the only place a member can take.
    member.cellColumn = member.cellRow = 0;
    const uint64_t inTable = board.Add(member)->id;
    const uint64_t keep = board.Add(Box(ItemKind::Note, 0, 500, 50, 50))->id;
    board.Normalize();
    UndoHistory history;
    // Only the model and the table are selected. The comment has to go because of its model, and
    // the picture in the table has to stay although its table goes.
    Selection selection{model, table};

    ASSERT_TRUE(DeleteSelection(board, history, selection));
    EXPECT_TRUE(selection.empty());
    EXPECT_EQ(history.undo.size(), 1u);
    EXPECT_EQ(board.Find(model), nullptr);
    EXPECT_EQ(board.Find(comment), nullptr);
    EXPECT_EQ(board.Find(table), nullptr);
    ASSERT_NE(board.Find(inTable), nullptr);  // a deleted table's members stay, free
    EXPECT_EQ(board.Find(inTable)->parent, 0u);
    // A column of -1 means the item sits in no cell. Both the parent and the cell have to be
    // cleared, or the freed picture would still refer to a table that no longer exists.
    EXPECT_EQ(board.Find(inTable)->cellColumn, -1);
    EXPECT_NE(board.Find(keep), nullptr);

    ASSERT_TRUE(Undo(history, board).changed);
    // The five are the model, its comment, the table, its member and the untouched note. One undo
    // step restores the items as well as the links between them.
    EXPECT_EQ(board.items.size(), 5u);
    ASSERT_NE(board.Find(comment), nullptr);
    EXPECT_EQ(board.Find(comment)->attachedTo, model);
    EXPECT_EQ(board.Find(inTable)->parent, table);
}

TEST(DeleteSelectionTest, GroupsGoWithTheirMembersAndNothingSelectedDoesNothing) {
    Board board;
    const uint64_t group = board.Add(Box(ItemKind::Group, 0, 0, 1, 1))->id;
    board.Add(Box(ItemKind::Picture, 0, 0, 50, 50, group));
    board.Add(Box(ItemKind::Picture, 100, 0, 50, 50, group));
    const uint64_t keep = board.Add(Box(ItemKind::Note, 0, 500, 50, 50))->id;
    board.Normalize();
    UndoHistory history;
    Selection nothing;
    EXPECT_FALSE(DeleteSelection(board, history, nothing));
    // No item has this id, so the selection is not empty and yet names nothing that could be
    // deleted.
    Selection gone{12345};
    EXPECT_FALSE(DeleteSelection(board, history, gone));
    EXPECT_TRUE(history.undo.empty());

    Selection selection{group};
    ASSERT_TRUE(DeleteSelection(board, history, selection));
    // The two pictures were not selected themselves. They go with their group, unlike the members
    // of a deleted table, which stay on the board.
    EXPECT_EQ(test::ItemOrder(board), (std::vector<uint64_t>{keep}));
}

// ---- Duplicate ------------------------------------------------------------------------------

TEST(DuplicateSelectionTest, CopiesShiftAndSelectTheNewTopLevelItems) {
    struct Case {
        const char* what;
        int select;  // 0 free picture, 1 grouped picture, 2 the group, 3 the table
        // Counts the selected item's copy together with the copies of its members, so a group of
        // two pictures adds 3.
        size_t added;
    };
    const Case cases[] = {
        {"a free picture", 0, 1},
        {"a grouped picture stays in its group", 1, 1},
        {"a group brings its members", 2, 3},
        {"a table brings its members", 3, 2},
    };
    for (const Case& c : cases) {
        Board board;
        board.camera.zoom = 2;  // 24 window units are 12 board units
        const uint64_t free = board.Add(Box(ItemKind::Picture, 0, 0, 50, 50))->id;
        const uint64_t group = board.Add(Box(ItemKind::Group, 0, 0, 1, 1))->id;
        const uint64_t grouped = board.Add(Box(ItemKind::Picture, 200, 0, 50, 50, group))->id;
        board.Add(Box(ItemKind::Picture, 300, 0, 50, 50, group));
        const uint64_t table = board.Add(MakeTable({0, 400, 200, 200}, 1, 1, Rgba{}, 3))->id;
        board.Add(Box(ItemKind::Note, 50, 450, 50, 50, table));
        board.Normalize();
        // The order has to match the numbers used for Case::select.
        const uint64_t picked[] = {free, grouped, group, table};
        const uint64_t original = picked[c.select];
        // A copy by value, because the comparisons below need the item as it was before the board
        // changed.
        const Item before = *board.Find(original);
        const size_t count = board.items.size();
        UndoHistory history;
        Selection selection{original};

        ASSERT_TRUE(DuplicateSelection(board, history, selection)) << c.what;
        EXPECT_EQ(board.items.size(), count + c.added) << c.what;
        // However many items were added, only the top one is selected: copying the group adds
        // three items but selects just the new frame.
        ASSERT_EQ(selection.size(), 1u) << c.what;
        const Item* copy = board.Find(selection[0]);
        ASSERT_NE(copy, nullptr) << c.what;
        EXPECT_NE(copy->id, original) << c.what;
        EXPECT_EQ(copy->kind, before.kind) << c.what;
        if (c.select == 1) EXPECT_EQ(copy->parent, group) << c.what;
        // One of the added items is the container itself, so the new group has 3 - 1 = 2 members
        // and the new table 2 - 1 = 1.
        if (c.select >= 2) EXPECT_EQ(board.MembersOf(copy->id).size(), c.added - 1) << c.what;
        if (c.select != 2) {  // a group frame is refitted around its members
            EXPECT_FLOAT_EQ(copy->x, before.x + 12) << c.what;
            EXPECT_FLOAT_EQ(copy->y, before.y + 12) << c.what;
        }

        // A single undo removes the copy and its members together.
        ASSERT_TRUE(Undo(history, board).changed);
        EXPECT_EQ(board.items.size(), count) << c.what;
    }
    Board empty;
    UndoHistory history;
    Selection none;
    EXPECT_FALSE(DuplicateSelection(empty, history, none));
    EXPECT_TRUE(history.undo.empty());
}

// ---- Rotate and flip ------------------------------------------------------------------------

TEST(RotateSelectionTest, TurnsAboutTheBoxCentreSkippingPinnedItemsAndPalettes) {
    Board board;
    const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
    const uint64_t b = board.Add(Box(ItemKind::Drawing, 200, 0, 100, 100))->id;
    // The pinned picture does not turn, but it still counts towards the selection box. Its lower
    // edge at 300 puts the centre at y = 150; without it the box would end at y = 100 and the turn
    // would be about (150, 50).
    Item pinned = Box(ItemKind::Picture, 0, 200, 100, 100);
    pinned.pinned = true;
    const uint64_t p = board.Add(pinned)->id;
    const uint64_t palette = board.Add(MakePalette(a, {Rgba{}}))->id;
    board.Normalize();
    const Item paletteBefore = *board.Find(palette);
    UndoHistory history;
    const Selection selection{a, b, p};
    // Box x 0..300, y 0..300: centre (150, 150); a quarter turn clockwise on screen.
    ASSERT_TRUE(RotateSelection(board, history, selection, kPi / 2));
    // With y pointing down, a quarter turn clockwise takes an offset (x, y) to (-y, x). The first
    // picture's centre (50, 50) is (-100, -100) from the box centre, which becomes (100, -100) and
    // so lands at (250, 50). The drawing goes from (250, 50) to (250, 250) in the same way.
    EXPECT_NEAR(ItemCentre(*board.Find(a)).x, 250, 1e-3);
    EXPECT_NEAR(ItemCentre(*board.Find(a)).y, 50, 1e-3);
    EXPECT_NEAR(ItemCentre(*board.Find(b)).x, 250, 1e-3);
    EXPECT_NEAR(ItemCentre(*board.Find(b)).y, 250, 1e-3);
    EXPECT_NEAR(board.Find(b)->rotation, kPi / 2, 1e-6);
    EXPECT_EQ(board.Find(p)->x, 0);
    EXPECT_EQ(board.Find(p)->rotation, 0);
    // The palette belongs to the picture that was turned, but it neither turns nor moves with it.
    EXPECT_EQ(board.Find(palette)->rotation, paletteBefore.rotation);
    EXPECT_EQ(board.Find(palette)->x, paletteBefore.x);

    ASSERT_TRUE(Undo(history, board).changed);
    EXPECT_EQ(board.Find(a)->rotation, 0);
    EXPECT_EQ(board.Find(a)->x, 0);
    ASSERT_TRUE(Redo(history, board).changed);
    EXPECT_NEAR(board.Find(a)->rotation, kPi / 2, 1e-6);

    // Nothing to turn: no undo step.
    const size_t steps = history.undo.size();
    // A selection holding only a pinned item counts as nothing to turn, just like an empty one.
    EXPECT_FALSE(RotateSelection(board, history, {p}, kPi / 12));
    EXPECT_FALSE(RotateSelection(board, history, {}, kPi / 12));
    EXPECT_EQ(history.undo.size(), steps);
}

// With one item taking part, the flip only toggles its flag. With several, their centres are also
// mirrored across the shared box, and the picture's rotation changes sign so that the whole
// arrangement looks mirrored.
TEST(FlipSelectionTest, SingleItemsToggleAndSeveralMirror) {
    struct Case {
        const char* what;
        uint8_t secondKind;  // 0: the picture alone
        bool secondPinned;
        bool horizontal;
        bool mirrored;  // the picture's centre is mirrored about the box centre, its rotation negated
    };
    // The picture is 100 x 100 at the origin turned by 0.3; the second item 100 x 100 at (300, 100).
    const Case cases[] = {
        {"a picture alone toggles in place", 0, false, true, false},
        {"a picture and a drawing mirror across the box", ItemKind::Drawing, false, true, true},
        {"vertically", ItemKind::Drawing, false, false, true},
        {"a pinned partner does not take part", ItemKind::Drawing, true, true, false},
        {"with a model, which mirrors but does not toggle", ItemKind::Model, false, true, true},
    };
    for (const Case& c : cases) {
        Board board;
        Item pictureItem = Box(ItemKind::Picture, 0, 0, 100, 100);
        pictureItem.rotation = 0.3f;
        const uint64_t picture = board.Add(pictureItem)->id;
        Selection selection{picture};
        uint64_t second = 0;
        if (c.secondKind != 0) {
            Item other = Box(c.secondKind, 300, 100, 100, 100);
            other.pinned = c.secondPinned;
            second = board.Add(other)->id;
            selection.push_back(second);
        }
        // The box is taken before the flip, because the expected positions are mirrored about the
        // centre the items had then. It is asked for rather than written out because the picture
        // is tilted by 0.3, so its extent is not simply 0 to 100.
        const std::optional<SelectionBox> box = SelectionBoxOf(board, selection);
        ASSERT_TRUE(box.has_value());
        UndoHistory history;
        EXPECT_TRUE(FlipSelection(board, history, selection, c.horizontal)) << c.what;
        EXPECT_EQ(history.undo.size(), 1u) << c.what;

        const Item* p = board.Find(picture);
        Vec2 expected{50, 50};
        // A mirror takes x to twice the centre minus x. For a box centre at 200, the picture's
        // centre at 50 would land at 350.
        if (c.mirrored && c.horizontal) expected.x = 2 * box->centre.x - 50;
        if (c.mirrored && !c.horizontal) expected.y = 2 * box->centre.y - 50;
        EXPECT_NEAR(ItemCentre(*p).x, expected.x, 1e-3) << c.what;
        EXPECT_NEAR(ItemCentre(*p).y, expected.y, 1e-3) << c.what;
        // The sign of the rotation changes for a vertical mirror as well as for a horizontal one,
        // and stays as it is when the picture is flipped alone.
        EXPECT_NEAR(p->rotation, c.mirrored ? -0.3f : 0.3f, 1e-6) << c.what;
        EXPECT_TRUE(c.horizontal ? p->flipX : p->flipY) << c.what;
        EXPECT_FALSE(c.horizontal ? p->flipY : p->flipX) << c.what;
        if (second != 0) {
            const Item* s = board.Find(second);
            // A model is moved to its mirrored place but gets no flip flag, while a pinned partner
            // gets neither.
            const bool toggles = !c.secondPinned && c.secondKind != ItemKind::Model;
            EXPECT_EQ(s->flipX || s->flipY, toggles) << c.what;
            if (c.secondPinned) EXPECT_EQ(s->x, 300) << c.what;
            // 350 is the second item's original centre: its left edge at 300 plus half its width
            // of 100.
            if (c.mirrored && c.horizontal) EXPECT_NEAR(ItemCentre(*s).x, 2 * box->centre.x - 350, 1e-3) << c.what;
        }
    }
}

// A note on its own cannot be flipped, so it is treated like a pinned picture or an empty
// selection.
TEST(FlipSelectionTest, NothingToFlipPushesNothing) {
    Board board;
    const uint64_t note = board.Add(Box(ItemKind::Note, 0, 0, 100, 50))->id;
    Item pinned = Box(ItemKind::Picture, 0, 0, 100, 50);
    pinned.pinned = true;
    const uint64_t p = board.Add(pinned)->id;
    UndoHistory history;
    EXPECT_FALSE(FlipSelection(board, history, {note}, true));
    EXPECT_FALSE(FlipSelection(board, history, {p}, true));
    EXPECT_FALSE(FlipSelection(board, history, {}, false));
    EXPECT_TRUE(history.undo.empty());
    EXPECT_FALSE(board.Find(p)->flipX);
}

// ---- Reset rotation and size ----------------------------------------------------------------

TEST(ResetRotationAndSizeTest, PicturesAndVideosTakeThePixelSizeOfWhatTheyShow) {
    auto image = std::make_shared<ImageAsset>();
    image->width = 400;
    image->height = 200;
    auto video = std::make_shared<VideoAsset>();
    video->width = 1920;
    video->height = 1080;
    struct Case {
        const char* what;
        uint8_t kind;
        UvRect uv;
        float w, h;
    };
    // The expected size is the pixel size times the extent of the crop. For the cropped picture
    // that is 0.5 * 400 = 200 by 0.75 * 200 = 150. Swapped ends have to give the same size, so the
    // extent must be taken without its sign.
    const Case cases[] = {
        {"whole picture", ItemKind::Picture, {0, 0, 1, 1}, 400, 200},
        {"cropped picture keeps the crop's proportions", ItemKind::Picture, {0.25f, 0, 0.75f, 0.75f}, 200, 150},
        {"crop stored with its ends swapped", ItemKind::Picture, {0.75f, 0.75f, 0.25f, 0}, 200, 150},
        {"cropped video", ItemKind::Video, {0, 0.5f, 0.5f, 1}, 960, 540},
        {"notes keep their size", ItemKind::Note, {0, 0, 1, 1}, 70, 30},
    };
    for (const Case& c : cases) {
        Board board;
        Item item = Box(c.kind, 0, 0, 70, 30);
        // Every case gets both assets, so the item's kind has to decide which one gives the size.
        item.image = image;
        item.video = video;
        item.uv = c.uv;
        item.rotation = 0.7f;
        item.flipX = item.flipY = true;
        const uint64_t id = board.Add(item)->id;
        UndoHistory history;
        ASSERT_TRUE(ResetRotationAndSize(board, history, {id})) << c.what;
        const Item* after = board.Find(id);
        EXPECT_FLOAT_EQ(after->w, c.w) << c.what;
        EXPECT_FLOAT_EQ(after->h, c.h) << c.what;
        // The size changes about the centre, which stays at (35, 15). The whole picture, 400 x
        // 200, therefore starts at (35 - 200, 15 - 100) = (-165, -85).
        EXPECT_FLOAT_EQ(ItemCentre(*after).x, 35) << c.what;
        EXPECT_FLOAT_EQ(ItemCentre(*after).y, 15) << c.what;
        // This holds for the note too: it keeps its size but still loses its rotation and flips,
        // so it also gets an undo step.
        EXPECT_EQ(after->rotation, 0) << c.what;
        EXPECT_FALSE(after->flipX || after->flipY) << c.what;
        EXPECT_EQ(after->uv, c.uv) << c.what;  // the crop itself stays
        EXPECT_EQ(history.undo.size(), 1u) << c.what;
    }
}

// ---- Z-order and nudging --------------------------------------------------------------------

TEST(ZOrderTest, FrontInOrderAndBackInReverseOrder) {
    Board board;
    const uint64_t a = board.Add(Box(ItemKind::Note, 0, 0, 10, 10))->id;
    const uint64_t b = board.Add(Box(ItemKind::Note, 0, 0, 10, 10))->id;
    const uint64_t c = board.Add(Box(ItemKind::Note, 0, 0, 10, 10))->id;
    const uint64_t d = board.Add(Box(ItemKind::Note, 0, 0, 10, 10))->id;
    UndoHistory history;
    ASSERT_TRUE(BringSelectionToFront(board, history, {c, a}));
    // The order runs from back to front. The selected items go on top in the order they were
    // selected, so a, named last, ends up above c.
    EXPECT_EQ(test::ItemOrder(board), (std::vector<uint64_t>{b, d, c, a}));
    ASSERT_TRUE(SendSelectionToBack(board, history, {d, a}));
    // Here the item named first ends up lowest. Taking d and a out of b, d, c, a leaves b, c, and
    // the two go beneath them as d, a.
    EXPECT_EQ(test::ItemOrder(board), (std::vector<uint64_t>{d, a, b, c}));
    EXPECT_EQ(history.undo.size(), 2u);
    EXPECT_FALSE(BringSelectionToFront(board, history, {}));
    EXPECT_EQ(history.undo.size(), 2u);
}

TEST(NudgeTest, MovesByWindowUnitsKeepsPinnedItemsAndGroupsRepeats) {
    Board board;
    board.camera.zoom = 2;
    const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 50, 50))->id;
    Item pinned = Box(ItemKind::Picture, 100, 0, 50, 50);
    pinned.pinned = true;
    const uint64_t p = board.Add(pinned)->id;
    UndoHistory history;
    // The burst has to be the same object from call to call, since it is what links a nudge to the
    // one before it. The last argument is the time, passed in so that the test does not depend on
    // a real clock.
    NudgeBurst burst;
    const Selection selection{a, p};

    ASSERT_TRUE(Nudge(board, history, burst, selection, {10, 0}, 1.0));
    ASSERT_TRUE(Nudge(board, history, burst, selection, {10, 0}, 1.3));
    // At zoom 2, 10 window units are 5 board units, so two nudges move the picture by 10. They are
    // only 0.3 apart in time and share one undo step.
    EXPECT_FLOAT_EQ(board.Find(a)->x, 10);
    EXPECT_EQ(board.Find(p)->x, 100);
    EXPECT_EQ(history.undo.size(), 1u);
    ASSERT_TRUE(Nudge(board, history, burst, selection, {0, -1}, 3.0));
    // One window unit up is half a board unit. This nudge comes 1.7 after the last one and in
    // another direction, and it starts a second step.
    EXPECT_FLOAT_EQ(board.Find(a)->y, -0.5f);
    EXPECT_EQ(history.undo.size(), 2u);

    // Even shortly after a real nudge, a selection of only pinned items moves nothing and leaves
    // the history alone.
    EXPECT_FALSE(Nudge(board, history, burst, {p}, {1, 0}, 3.1));
    EXPECT_EQ(history.undo.size(), 2u);
    ASSERT_TRUE(Undo(history, board).changed);
    // The first undo takes back the move up, and this one takes back both moves to the right at
    // once, so x returns to 0.
    ASSERT_TRUE(Undo(history, board).changed);
    EXPECT_EQ(board.Find(a)->x, 0);
}

}  // namespace
}  // namespace pinwall
