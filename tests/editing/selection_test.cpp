/*
 * Tests the selection, an ordered list of item ids without repeats, and what is derived from it.
 * Select, Deselect and SelectAll edit the list; ExpandSelection turns it into the items an action
 * really covers, and SelectionBoxOf into the frame around them. Ids of items no longer on the
 * board are tolerated and skipped. WrapAngle, which brings an angle into a single turn, is checked
 * on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "board/model_mark.h"
#include "editing/selection.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

Item Comment(uint64_t model, uint32_t number) {
    return test::AsComment(Box(ItemKind::Note, 0, 0, 20, 10), model, number);
}

TEST(SelectionTest, SelectAddsOnceAndReplacesWithoutAdd) {
    Selection s;
    Select(s, 4, false);
    Select(s, 2, true);
    // Adding an id that is already selected leaves it where it was, so 4 stays first.
    Select(s, 4, true);
    EXPECT_EQ(s, (Selection{4, 2}));
    Select(s, 9, false);
    EXPECT_EQ(s, (Selection{9}));
    Select(s, 2, true);
    Deselect(s, 9);
    EXPECT_EQ(s, (Selection{2}));
    EXPECT_TRUE(IsSelected(s, 2));
    EXPECT_FALSE(IsSelected(s, 9));
}

TEST(SelectionTest, SelectAllTakesOnlyFreeItems) {
    Board board;
    const uint64_t group = board.Add(Box(ItemKind::Group, 0, 0, 100, 100))->id;
    const uint64_t member = board.Add(Box(ItemKind::Picture, 10, 10, 20, 20, group))->id;
    const uint64_t free = board.Add(Box(ItemKind::Note, 200, 0, 20, 20))->id;
    // Starts with a group member selected, to show that SelectAll replaces the old selection and
    // leaves out items that sit in a group.
    Selection s{member};
    SelectAll(board, s);
    EXPECT_EQ(s, (Selection{group, free}));
}

TEST(SelectionTest, ExpandSelectionReplacesGroupsAndAddsFollowers) {
    Board board;
    const uint64_t group = board.Add(Box(ItemKind::Group, 0, 0, 500, 500))->id;
    const uint64_t model = board.Add(Box(ItemKind::Model, 10, 10, 50, 50, group))->id;
    const uint64_t table = board.Add(Box(ItemKind::Table, 100, 100, 200, 200, group))->id;
    const uint64_t cellItem = board.Add(Box(ItemKind::Picture, 110, 110, 20, 20, table))->id;
    // Comment 2 goes onto the board before comment 1, so that board order and number order differ
    // and the expected lists can tell them apart.
    const uint64_t comment2 = board.Add(Comment(model, 2))->id;
    const uint64_t comment1 = board.Add(Comment(model, 1))->id;
    const uint64_t picture = board.Add(Box(ItemKind::Picture, 600, 0, 50, 50))->id;
    const uint64_t palette = board.Add(MakePalette(picture, {Rgba{}}))->id;
    const uint64_t table2 = board.Add(Box(ItemKind::Table, 800, 0, 200, 200))->id;
    const uint64_t cellItem2 = board.Add(Box(ItemKind::Note, 810, 10, 20, 20, table2))->id;

    // A group gives way to its members; a table inside it brings its members when asked.
    // Comments come in comment-number order, palettes after their pictures.
    EXPECT_EQ(ExpandSelection(board, {group, picture}, true),
              (std::vector<uint64_t>{model, table, cellItem, picture, comment1, comment2, palette}));
    EXPECT_EQ(ExpandSelection(board, {group, picture}, false),
              (std::vector<uint64_t>{model, table, picture, comment1, comment2, palette}));
    // A member selected with its group, a palette selected with its picture and gone ids appear once.
    EXPECT_EQ(ExpandSelection(board, {palette, 999, model, group, picture}, false),
              (std::vector<uint64_t>{palette, model, table, picture, comment1, comment2}));
    // Unlike a group, a selected table stays in the result itself; the flag decides only whether
    // its cell items join it.
    EXPECT_EQ(ExpandSelection(board, {table2}, true), (std::vector<uint64_t>{table2, cellItem2}));
    EXPECT_EQ(ExpandSelection(board, {table2}, false), (std::vector<uint64_t>{table2}));
    EXPECT_TRUE(ExpandSelection(board, {999}, true).empty());
}

TEST(SelectionTest, SelectionBox) {
    Board board;
    Item turned = Box(ItemKind::Picture, 0, 0, 100, 50);
    // A quarter turn about the centre (50, 25) swaps the half sizes 50 and 25, so the bounds
    // differ from the unrotated rectangle.
    turned.rotation = static_cast<float>(std::numbers::pi / 2);
    const uint64_t a = board.Add(turned)->id;
    const uint64_t b = board.Add(Box(ItemKind::Note, 200, 300, 10, 10))->id;

    EXPECT_FALSE(SelectionBoxOf(board, {}).has_value());
    // A selection of nothing but gone ids counts as empty.
    EXPECT_FALSE(SelectionBoxOf(board, {999}).has_value());

    // One item (a gone id does not count): its own rectangle and rotation.
    auto one = SelectionBoxOf(board, {999, a});
    ASSERT_TRUE(one.has_value());
    EXPECT_FLOAT_EQ(one->centre.x, 50);
    EXPECT_FLOAT_EQ(one->centre.y, 25);
    EXPECT_FLOAT_EQ(one->w, 100);
    EXPECT_FLOAT_EQ(one->h, 50);
    EXPECT_FLOAT_EQ(one->rotation, turned.rotation);

    // Several: the union of their rotated bounds, unrotated. The turned item spans x 25..75, y -25..75.
    auto both = SelectionBoxOf(board, {a, b});
    ASSERT_TRUE(both.has_value());
    EXPECT_NEAR(both->w, 210 - 25, 1e-3);
    EXPECT_NEAR(both->h, 310 + 25, 1e-3);
    EXPECT_NEAR(both->centre.x, (25 + 210) / 2.0, 1e-3);
    EXPECT_NEAR(both->centre.y, (-25 + 310) / 2.0, 1e-3);
    EXPECT_EQ(both->rotation, 0);
}

TEST(SelectionTest, WrapAngleKeepsHalfOpenRange) {
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        float in, out;
    };
    // The range is -π exclusive to π inclusive, so -π comes out as π. Other angles shift by a full
    // turn: 3π/2 - 2π = -π/2.
    const Case cases[] = {
        {0, 0}, {pi, pi}, {-pi, pi}, {3 * pi / 2, -pi / 2}, {-3 * pi / 2, pi / 2}, {5 * pi / 2, pi / 2}};
    for (const Case& c : cases) EXPECT_NEAR(WrapAngle(c.in), c.out, 1e-5) << c.in;
}

}  // namespace
}  // namespace pinwall
