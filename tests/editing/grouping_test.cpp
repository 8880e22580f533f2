#include "editing/grouping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "editing/arrange.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

// The 1 by 1 box is a placeholder that Normalize replaces with a frame around the members. The
// group is added before them because they need its id as their parent.
uint64_t AddGroup(Board& board, std::string name = "") {
    Item group = Box(ItemKind::Group, 0, 0, 1, 1);
    group.name = std::move(name);
    return board.Add(group)->id;
}

// ---- Colours --------------------------------------------------------------------------------

TEST(GroupColoursTest, SeedAndStepFollowThe32BitGenerator) {
    // 12345 - 1000 * 1640531535 wraps in 32 bits.
    const uint32_t seeded = 12345u - 1000u * 1640531535u;
    // The expected seed relies on unsigned arithmetic, which wraps in C++ by definition, so the
    // subtraction below zero gives the same bits on every platform.
    GroupColours colours = SeedGroupColours(1000);
    EXPECT_EQ(colours.state, seeded);
    // Only the low 32 bits of the clock count.
    EXPECT_EQ(SeedGroupColours(1000 + (uint64_t{1} << 32)).state, seeded);

    NextGroupColour(colours);
    // One colour advances the state by exactly one multiply and add. A second hidden step would
    // shift every later colour.
    EXPECT_EQ(colours.state, seeded * 1664525u + 1013904223u);
}

TEST(GroupColoursTest, ColoursAreMutedAndRepeatForTheSameSeed) {
    GroupColours a = SeedGroupColours(1'734'000'000'000ull), b = SeedGroupColours(1'734'000'000'000ull);
    for (int i = 0; i < 500; ++i) {
        const Rgba c = NextGroupColour(a);
        // Both generators have to advance once per round, so this call also keeps b in step with
        // a.
        EXPECT_EQ(c, NextGroupColour(b));
        EXPECT_FLOAT_EQ(c.a, 0.55f);
        // Value 0.30: the largest channel is 0.126 + 0.174, the smallest 0.174.
        EXPECT_NEAR(std::max({c.r, c.g, c.b}), 0.30f, 1e-5f) << i;
        // The spread of 0.126 against the value 0.30 is a saturation of 0.42, whichever hue was
        // drawn.
        EXPECT_NEAR(std::min({c.r, c.g, c.b}), 0.174f, 1e-5f) << i;
    }
}

TEST(GroupColoursTest, HueSectorsPickTheirChannels) {
    // Each colour checked against the hue its own generator step gives.
    GroupColours colours{42};
    for (int i = 0; i < 200; ++i) {
        // The state must be read before NextGroupColour runs, because that call overwrites it with
        // this same value.
        const uint32_t next = colours.state * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a fraction below 1, so h stays below 6 and the
        // sector is a valid index from 0 to 5.
        const double h = static_cast<double>(next >> 8) / 16777216.0 * 6.0;
        const Rgba c = NextGroupColour(colours);
        const int sector = static_cast<int>(h);
        // x is the middle channel, which rises and falls between the two fixed ones. At h 0.5 it
        // is 0.126 * 0.5 + 0.174 = 0.237, and at h 1.0 it reaches 0.30.
        const float x = static_cast<float>(0.126 * (1 - std::fabs(std::fmod(h, 2.0) - 1))) + 0.174f;
        // In each sector one channel is at the top, one at the bottom and one is x. For h 2.5 the
        // sector is 2: green 0.30, red 0.174 and blue 0.237.
        const Rgba expected[6] = {{0.30f, x, 0.174f, 0.55f}, {x, 0.30f, 0.174f, 0.55f}, {0.174f, 0.30f, x, 0.55f},
                                  {0.174f, x, 0.30f, 0.55f}, {x, 0.174f, 0.30f, 0.55f}, {0.30f, 0.174f, x, 0.55f}};
        EXPECT_NEAR(c.r, expected[sector].r, 1e-5f) << "h " << h;
        EXPECT_NEAR(c.g, expected[sector].g, 1e-5f) << "h " << h;
        EXPECT_NEAR(c.b, expected[sector].b, 1e-5f) << "h " << h;
    }
}

// ---- Group the selection --------------------------------------------------------------------

TEST(GroupSelectionTest, TwoGroupsAndAFreeItemMergeIntoOneNewGroupAtTheBottom) {
    Board board;
    const uint64_t g1 = AddGroup(board, "A");
    const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 50, 50, g1))->id;
    const uint64_t g2 = AddGroup(board, "B");
    const uint64_t b = board.Add(Box(ItemKind::Picture, 200, 0, 50, 50, g2))->id;
    const uint64_t free = board.Add(Box(ItemKind::Picture, 400, 0, 50, 50))->id;
    // The palette hangs on the free picture and is left out of the selection, to show that it
    // follows its picture into the group.
    const uint64_t palette = board.Add(MakePalette(free, {Rgba{1, 0, 0, 1}}))->id;
    board.Normalize();
    UndoHistory history;
    GroupColours colours{7};
    Selection selection{g1, g2, free};

    const uint64_t group = GroupSelection(board, history, selection, colours);
    ASSERT_NE(group, 0u);
    EXPECT_EQ(history.undo.size(), 1u);
    EXPECT_EQ(board.Find(g1), nullptr);
    EXPECT_EQ(board.Find(g2), nullptr);
    // The old group ids are gone from the board, so the selection has to be replaced by the new
    // group or it would point at nothing.
    EXPECT_EQ(selection, Selection{group});
    const Item& g = *board.Find(group);
    EXPECT_EQ(g.name, "Group 3");  // two groups were on the board
    // The alpha is the one NextGroupColour gives, so a new group's fill comes from the generator.
    EXPECT_EQ(g.fill.a, 0.55f);
    // The front of the item list is the bottom of the stack. A group placed higher would cover its
    // own members.
    EXPECT_EQ(board.items.front()->id, group);
    for (uint64_t id : {a, b, free, palette}) EXPECT_EQ(board.Find(id)->parent, group) << id;
    // The frame encloses the members.
    EXPECT_LE(g.x, 0.0f);
    // The free picture is the rightmost member and ends at 400 + 50 = 450.
    EXPECT_GE(g.x + g.w, 450.0f);

    // A single undo must restore the dissolved groups together with the parent links into them.
    ASSERT_TRUE(Undo(history, board).changed);
    EXPECT_EQ(board.Find(a)->parent, g1);
    EXPECT_EQ(board.Find(b)->parent, g2);
}

TEST(GroupSelectionTest, SelectedTableGivesItsMembersButATableInsideAGroupKeepsThem) {
    Board board;
    const uint64_t table = board.Add(MakeTable({0, 0, 200, 200}, 1, 2, Rgba{}, 3))->id;
    Item member = Box(ItemKind::Picture, 20, 20, 40, 40, table);
    // A cell is set along with the parent, because an item in a table needs both to have a place
    // in it.
    member.cellColumn = member.cellRow = 0;
    const uint64_t inTable = board.Add(member)->id;
    board.Normalize();
    UndoHistory history;
    GroupColours colours{1};

    // Selected directly: the members leave the table for the new group.
    Selection selection{table};
    const uint64_t first = GroupSelection(board, history, selection, colours);
    ASSERT_NE(first, 0u);
    // The table itself joins the new group next to its former member, so it is kept although it is
    // now empty.
    EXPECT_EQ(board.Find(table)->parent, first);
    EXPECT_EQ(board.Find(inTable)->parent, first);
    // Outside a table the cell is -1. A cell left over from the old table would describe a place
    // the item no longer has.
    EXPECT_EQ(board.Find(inTable)->cellColumn, -1);

    // A table that sits in a selected group is regrouped whole.
    ASSERT_TRUE(Undo(history, board).changed);
    const uint64_t outer = AddGroup(board);
    board.Find(table)->parent = outer;
    board.Normalize();
    // The undo removed the first new group, and the selection still held its id, so it is set
    // afresh.
    selection = {outer};
    const uint64_t second = GroupSelection(board, history, selection, colours);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(board.Find(outer), nullptr);
    EXPECT_EQ(board.Find(table)->parent, second);
    // The grouping takes the direct members of a selected group and goes no deeper, so the table
    // moves and its contents stay in their cells.
    EXPECT_EQ(board.Find(inTable)->parent, table);
    EXPECT_EQ(board.Find(inTable)->cellColumn, 0);
}

TEST(GroupSelectionTest, NothingToGroupRecordsNoStep) {
    Board board;
    UndoHistory history;
    GroupColours colours{3};
    // The id 99 belongs to no item, as when a selected item has since been deleted. It must count
    // as nothing to group.
    Selection none, gone{99};
    // A return of 0 means that no group was made. This is decided before a step is recorded or the
    // generator advances, as the checks below show.
    EXPECT_EQ(GroupSelection(board, history, none, colours), 0u);
    EXPECT_EQ(GroupSelection(board, history, gone, colours), 0u);
    EXPECT_TRUE(history.undo.empty());
    EXPECT_EQ(colours.state, 3u);  // no colour was drawn
}

// ---- Ungroup --------------------------------------------------------------------------------

TEST(UngroupSelectionTest, SelectedGroupsAreDissolvedAndTheirMembersSelected) {
    Board board;
    const uint64_t group = AddGroup(board, "G");
    const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 50, 50, group))->id;
    const uint64_t b = board.Add(Box(ItemKind::Picture, 100, 0, 50, 50, group))->id;
    board.Normalize();
    UndoHistory history;
    Selection selection{group};

    // With a whole group selected, the group disappears and its members become the selection, in
    // board order here.
    ASSERT_TRUE(UngroupSelection(board, history, selection));
    EXPECT_EQ(board.Find(group), nullptr);
    EXPECT_EQ(board.Find(a)->parent, 0u);
    EXPECT_EQ(board.Find(b)->parent, 0u);
    EXPECT_EQ(selection, (Selection{a, b}));
    EXPECT_EQ(history.undo.size(), 1u);
}

TEST(UngroupSelectionTest, SelectedMembersLeaveTheirGroupOrTable) {
    Board board;
    const uint64_t group = AddGroup(board);
    const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 50, 50, group))->id;
    const uint64_t stays = board.Add(Box(ItemKind::Picture, 100, 0, 50, 50, group))->id;
    const uint64_t table = board.Add(MakeTable({0, 300, 200, 200}, 2, 2, Rgba{}, 3))->id;
    Item m = Box(ItemKind::Picture, 20, 320, 40, 40, table);
    // The assignment runs from right to left and puts the picture in the first cell, so that
    // leaving the table has a cell to clear.
    m.cellColumn = m.cellRow = 0;
    const uint64_t inTable = board.Add(m)->id;
    const uint64_t free = board.Add(Box(ItemKind::Note, 600, 0, 50, 50))->id;
    board.Normalize();
    UndoHistory history;

    // The three items cover the three cases: one in a group, one in a table and one that is
    // already free and must pass through unchanged.
    Selection selection{a, inTable, free};
    ASSERT_TRUE(UngroupSelection(board, history, selection));
    EXPECT_EQ(board.Find(a)->parent, 0u);
    EXPECT_EQ(board.Find(inTable)->parent, 0u);
    EXPECT_EQ(board.Find(inTable)->cellColumn, -1);
    // Leaving applies to the selected member alone. The group survives because its other picture
    // was not selected.
    EXPECT_EQ(board.Find(stays)->parent, group);
    EXPECT_EQ(selection, (Selection{a, inTable, free}));

    // Nothing grouped left in the selection: nothing happens.
    EXPECT_FALSE(UngroupSelection(board, history, selection));
    // The second call finds three free items and returns false without adding a step.
    EXPECT_EQ(history.undo.size(), 1u);
}

// ---- Move to group --------------------------------------------------------------------------

struct MoveBoard {
    Board board;
    // An id of 0 means not set yet. AddTargetGroup fills both in.
    uint64_t group = 0, member = 0;
};

// A group whose one member is the box (0, 0)–(200, 100).
void AddTargetGroup(MoveBoard& b, std::string name) {
    b.group = AddGroup(b.board, std::move(name));
    b.member = b.board.Add(Box(ItemKind::Picture, 0, 0, 200, 100, b.group))->id;
    // Fitting the frame here gives the group its member's width of 200, the number the row layout
    // works from.
    b.board.Normalize();
}

// Where every item is, to compare before and after.
std::map<uint64_t, Vec2> Positions(const Board& board) {
    std::map<uint64_t, Vec2> at;
    for (const auto& it : board.items) at[it->id] = {it->x, it->y};
    return at;
}

Rect FrameOf(const Item& item) { return Rect{item.x, item.y, item.x + item.w, item.y + item.h}; }

// Pictures arranged into rows, then each row grouped: each new frame keeps clear of the rows
// and frames already there, so every group's whole title band shows and a click anywhere on it
// picks that group. Undoing the groupings puts every picture back where the arrangement left it.
TEST(GroupSelectionTest, EachRowGroupedAfterArrangingKeepsItsTitleClickable) {
    // Top row first (each frame pushes the free rows below it), and bottom row first (each frame
    // clears the rows above it, and pushes the groups made before it down).
    for (const bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom row first" : "top row first");
        Board board;
        UndoHistory history;
        GroupColours colours;
        Selection all;
        for (int i = 0; i < 9; ++i) all.push_back(board.Add(Box(ItemKind::Picture, 300.0f * i, 0, 240, 160))->id);
        ASSERT_TRUE(ArrangeSelection(board, history, all).changed);
        const std::map<uint64_t, Vec2> arranged = Positions(board);
        std::map<float, Selection> rows;
        for (uint64_t id : all) rows[board.Find(id)->y].push_back(id);
        ASSERT_GE(rows.size(), 3u);
        std::vector<Selection> order;
        for (auto& [y, row] : rows) order.push_back(row);
        if (bottomUp) std::reverse(order.begin(), order.end());
        std::vector<uint64_t> groups;
        std::map<uint64_t, int> rowSize;
        for (const Selection& row : order) {
            Selection selection = row;
            groups.push_back(GroupSelection(board, history, selection, colours));
            ASSERT_NE(groups.back(), 0u);
            rowSize[groups.back()] = static_cast<int>(row.size());
        }
        board.Normalize();
        for (uint64_t id : groups) {
            const Item& g = *board.Find(id);
            EXPECT_EQ(GroupMemberCount(board, id), rowSize[id]) << g.name << " keeps its row";
            for (uint64_t other : groups)
                if (other != id) EXPECT_FALSE(Overlaps(FrameOf(g), FrameOf(*board.Find(other)))) << g.name;
            const float band = std::min(g.h, 2.05f * g.fontSize);
            for (int i = 0; i <= 40; ++i)
                for (int j = 0; j <= 8; ++j) {
                    const Vec2 p{g.x + 1 + (g.w - 2) * i / 40.0f, g.y + 1 + (band - 2) * j / 8.0f};
                    for (const auto& it : board.items)
                        EXPECT_FALSE(it->kind == ItemKind::Picture && HitTest(*it, p, 0))
                            << g.name << "'s title band is covered at " << p.x << ", " << p.y;
                    const Item* hit = board.Pick(p, 0);
                    ASSERT_NE(hit, nullptr);
                    EXPECT_EQ(hit->id, id) << g.name << " at " << p.x << ", " << p.y;
                }
        }

        for (size_t i = 0; i < groups.size(); ++i) ASSERT_TRUE(Undo(history, board).changed);
        const std::map<uint64_t, Vec2> restored = Positions(board);
        for (uint64_t id : all) {
            EXPECT_FLOAT_EQ(restored.at(id).x, arranged.at(id).x) << id;
            EXPECT_FLOAT_EQ(restored.at(id).y, arranged.at(id).y) << id;
        }
    }
}

// A group with nothing near it, or only things outside its frame, stays exactly where its
// members were.
TEST(GroupSelectionTest, AGroupWithNothingInItsWayDoesNotMove) {
    Board board;
    const uint64_t a = board.Add(Box(ItemKind::Picture, 100, 100, 200, 120))->id;
    const uint64_t b = board.Add(Box(ItemKind::Picture, 320, 100, 80, 200))->id;
    const uint64_t far = board.Add(Box(ItemKind::Picture, 100, 600, 300, 100))->id;
    board.Normalize();
    const std::map<uint64_t, Vec2> before = Positions(board);
    UndoHistory history;
    GroupColours colours{5};
    Selection selection{a, b};
    const uint64_t group = GroupSelection(board, history, selection, colours);
    ASSERT_NE(group, 0u);
    for (uint64_t id : {a, b, far}) {
        EXPECT_EQ(board.Find(id)->x, before.at(id).x) << id;
        EXPECT_EQ(board.Find(id)->y, before.at(id).y) << id;
    }
    EXPECT_LT(board.Find(group)->y, 100.0f);  // the title band above the members, in free space
}

// Pictures laid out on a large backdrop picture are grouped where they lie: the backdrop under
// them is not in the new frame's way.
TEST(GroupSelectionTest, PicturesOnABackdropAreGroupedWhereTheyLie) {
    Board board;
    const uint64_t backdrop = board.Add(Box(ItemKind::Picture, 0, 0, 1000, 800))->id;
    const uint64_t a = board.Add(Box(ItemKind::Picture, 300, 300, 150, 100))->id;
    const uint64_t b = board.Add(Box(ItemKind::Picture, 500, 300, 150, 100))->id;
    board.Normalize();
    const std::map<uint64_t, Vec2> before = Positions(board);
    UndoHistory history;
    GroupColours colours{5};
    Selection selection{a, b};
    ASSERT_NE(GroupSelection(board, history, selection, colours), 0u);
    for (uint64_t id : {backdrop, a, b}) {
        EXPECT_EQ(board.Find(id)->x, before.at(id).x) << id;
        EXPECT_EQ(board.Find(id)->y, before.at(id).y) << id;
    }
}

// A frame that would reach over a picture above its members moves them down below it; what it
// then covers below moves down out of its way, and what that lands on moves on. One undo step
// takes all of it back.
TEST(GroupSelectionTest, ANewFrameClearsWhatIsAboveAndPushesWhatIsBelow) {
    Board board;
    const uint64_t above = board.Add(Box(ItemKind::Picture, 0, 0, 400, 100))->id;
    const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 110, 190, 100))->id;
    const uint64_t b = board.Add(Box(ItemKind::Picture, 210, 110, 190, 100))->id;
    const uint64_t palette = board.Add(MakePalette(a, {Rgba{1, 0, 0, 1}}))->id;
    const uint64_t below = board.Add(Box(ItemKind::Note, 50, 220, 100, 40))->id;
    const uint64_t underBelow = board.Add(Box(ItemKind::Picture, 50, 270, 100, 40))->id;
    const uint64_t aside = board.Add(Box(ItemKind::Picture, 2000, 110, 100, 100))->id;
    board.Normalize();
    const std::map<uint64_t, Vec2> before = Positions(board);
    UndoHistory history;
    GroupColours colours{9};
    Selection selection{a, b};
    const uint64_t group = GroupSelection(board, history, selection, colours);
    ASSERT_NE(group, 0u);
    EXPECT_EQ(history.undo.size(), 1u);

    const Rect frame = FrameOf(*board.Find(group));
    EXPECT_EQ(board.Find(palette)->parent, group);
    for (uint64_t id : {above, below, underBelow, aside})
        EXPECT_FALSE(Overlaps(frame, ItemBounds(*board.Find(id)))) << id;
    EXPECT_FALSE(Overlaps(ItemBounds(*board.Find(below)), ItemBounds(*board.Find(underBelow))));
    // The members kept their places to each other; the one above and the one aside stayed.
    EXPECT_GT(board.Find(a)->y, 110.0f);
    EXPECT_FLOAT_EQ(board.Find(b)->y - board.Find(a)->y, 0.0f);
    EXPECT_FLOAT_EQ(board.Find(b)->x, 210.0f);
    for (uint64_t id : {above, aside}) EXPECT_EQ(board.Find(id)->y, before.at(id).y) << id;
    // Things below moved straight down.
    for (uint64_t id : {below, underBelow}) {
        EXPECT_EQ(board.Find(id)->x, before.at(id).x) << id;
        EXPECT_GT(board.Find(id)->y, before.at(id).y) << id;
    }

    ASSERT_TRUE(Undo(history, board).changed);
    for (const auto& [id, at] : before) {
        ASSERT_NE(board.Find(id), nullptr);
        EXPECT_EQ(board.Find(id)->x, at.x) << id;
        EXPECT_EQ(board.Find(id)->y, at.y) << id;
    }
}

// A picture taken out of its table into a new group does not push the table it left aside, nor
// move off it: the table does not count as in the way.
TEST(GroupSelectionTest, TheTableAMemberLeftIsNotInTheWay) {
    Board board;
    const uint64_t table = board.Add(MakeTable({0, 0, 400, 400}, 2, 2, Rgba{}, 3))->id;
    Item member = Box(ItemKind::Picture, 100, 100, 80, 80, table);
    member.cellColumn = member.cellRow = 0;
    const uint64_t picture = board.Add(member)->id;
    board.Normalize();
    const std::map<uint64_t, Vec2> before = Positions(board);
    UndoHistory history;
    GroupColours colours{2};
    Selection selection{picture};
    ASSERT_NE(GroupSelection(board, history, selection, colours), 0u);
    for (uint64_t id : {table, picture}) {
        EXPECT_EQ(board.Find(id)->x, before.at(id).x) << id;
        EXPECT_EQ(board.Find(id)->y, before.at(id).y) << id;
    }
}

TEST(MoveSelectionToGroupTest, LaysCandidatesOutInRowsUnderTheGroupAndGlidesThemThere) {
    MoveBoard b;
    AddTargetGroup(b, "Refs");
    Board& board = b.board;
    // Gap: max(12 / 1, 0.03 × 200) = 12; row limit: 200.
    const uint64_t p1 = board.Add(Box(ItemKind::Picture, 1000, 1000, 80, 40))->id;
    // p1 takes x 0 to 80 and a gap of 12 follows, so p2 starts at 92 and ends at 172. The next
    // place would be 172 + 12 = 184.
    const uint64_t p2 = board.Add(Box(ItemKind::Picture, 2000, 1000, 80, 60))->id;
    const uint64_t p3 = board.Add(Box(ItemKind::Picture, 3000, 1000, 50, 30))->id;  // 184 + 50 > 200
    const uint64_t palette = board.Add(MakePalette(p1, {Rgba{0, 1, 0, 1}}))->id;
    const uint64_t other = AddGroup(board);
    board.Add(Box(ItemKind::Note, 5000, 0, 20, 20, other));
    board.Normalize();
    UndoHistory history;
    MoveGlides glides;
    // The other group, the picture that is already a member and the attached palette are not
    // candidates. That leaves p1, p2 and p3, which is the 3 in the message.
    Selection selection{p1, other, p2, b.member, palette, p3};

    const EditResult result = MoveSelectionToGroup(board, history, selection, b.group, 1.0f, glides);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.message, "3 items moved to Refs");
    EXPECT_EQ(history.undo.size(), 1u);
    // The new parents are set straight away, before any glide has run. The palette comes along
    // because of p1, not because it was selected.
    for (uint64_t id : {p1, p2, p3, palette}) EXPECT_EQ(board.Find(id)->parent, b.group) << id;
    EXPECT_NE(board.Find(other), nullptr);

    // The items stay put until the glides run; then they sit in rows under the member.
    EXPECT_EQ(board.Find(p1)->x, 1000.0f);
    // The palette gets no glide of its own, so the number matches the three candidates.
    ASSERT_EQ(glides.size(), 3u);
    // This jumps to the end of the glides, so the test need not step through time.
    FinishGlides(glides, board);
    auto at = [&](uint64_t id) { return Vec2{board.Find(id)->x, board.Find(id)->y}; };
    EXPECT_FLOAT_EQ(at(p1).x, 0);
    EXPECT_FLOAT_EQ(at(p1).y, 112);
    EXPECT_FLOAT_EQ(at(p2).x, 92);
    EXPECT_FLOAT_EQ(at(p2).y, 112);
    EXPECT_FLOAT_EQ(at(p3).x, 0);
    // The second row starts below the tallest item of the first, which is p2 at 60, not p1 at 40:
    // 112 + 60 + 12 = 184.
    EXPECT_FLOAT_EQ(at(p3).y, 112 + 60 + 12);
}

// The spots under the group already hold pictures: the moved items go past them and land on
// nothing.
TEST(MoveSelectionToGroupTest, MovedItemsLandWhereNothingLiesAlready) {
    MoveBoard b;
    AddTargetGroup(b, "Refs");
    Board& board = b.board;
    // Gap 12, rows from (0, 112), 200 wide: the first spot is taken, and so is the whole of the
    // row after the first picture's place.
    const uint64_t taken = board.Add(Box(ItemKind::Picture, 0, 112, 80, 40))->id;
    const uint64_t wide = board.Add(Box(ItemKind::Note, 100, 180, 100, 50))->id;
    const uint64_t p1 = board.Add(Box(ItemKind::Picture, 1000, 1000, 80, 40))->id;
    const uint64_t p2 = board.Add(Box(ItemKind::Picture, 2000, 1000, 80, 60))->id;
    const uint64_t p3 = board.Add(Box(ItemKind::Picture, 3000, 1000, 150, 30))->id;
    board.Normalize();
    UndoHistory history;
    MoveGlides glides;
    ASSERT_TRUE(MoveSelectionToGroup(board, history, {p1, p2, p3}, b.group, 1.0f, glides).changed);
    FinishGlides(glides, board);
    auto bounds = [&](uint64_t id) { return ItemBounds(*board.Find(id)); };
    auto overlap = [](const Rect& a, const Rect& c) {
        return a.x0 < c.x1 && c.x0 < a.x1 && a.y0 < c.y1 && c.y0 < a.y1;
    };
    for (uint64_t moved : {p1, p2, p3}) {
        const Rect r = bounds(moved);
        for (uint64_t other : {taken, wide, b.member})
            EXPECT_FALSE(overlap(r, bounds(other))) << moved << " on " << other;
        EXPECT_GE(r.y0, 112.0f) << "under the group";
        EXPECT_GE(r.x0, 0.0f);
        EXPECT_LE(r.x1, 200.0f) << "within the group's width";
    }
    for (uint64_t a : {p1, p2, p3})
        for (uint64_t c : {p1, p2, p3})
            if (a < c) EXPECT_FALSE(overlap(bounds(a), bounds(c)));
    // The first goes just past the picture in the way.
    EXPECT_FLOAT_EQ(bounds(p1).x0, 92);
    EXPECT_FLOAT_EQ(bounds(p1).y0, 112);
}

TEST(MoveSelectionToGroupTest, MessagesNameTheGroupOrSayTheGroup) {
    struct Case {
        std::string name;
        int count;
        std::string message;
    };
    const Case cases[] = {
        {"Sky", 1, "Moved to Sky"},
        {"", 1, "Moved to the group"},
        {"", 2, "2 items moved to the group"},
    };
    for (const Case& c : cases) {
        MoveBoard b;
        AddTargetGroup(b, c.name);
        Selection selection;
        for (int i = 0; i < c.count; ++i)
            selection.push_back(b.board.Add(Box(ItemKind::Picture, 500.0f * (i + 1), 500, 30, 30))->id);
        UndoHistory history;
        MoveGlides glides;
        // A single item is reported without a number, and an empty name becomes "the group".
        EXPECT_EQ(MoveSelectionToGroup(b.board, history, selection, b.group, 2.0f, glides).message, c.message);
    }
}

TEST(MoveSelectionToGroupTest, NothingToMoveChangesNothing) {
    MoveBoard b;
    AddTargetGroup(b, "G");
    Board& board = b.board;
    const uint64_t model = board.Add(Box(ItemKind::Model, 600, 0, 50, 50))->id;
    const uint64_t comment = board.Add(test::AsComment(Box(ItemKind::Note, 700, 0, 20, 20), model, 1))->id;
    const uint64_t table = board.Add(MakeTable({0, 600, 100, 100}, 1, 1, Rgba{}, 2))->id;
    const uint64_t palette = board.Add(MakePalette(model, {Rgba{}}))->id;
    board.Normalize();
    UndoHistory history;
    MoveGlides glides;

    // The selections are an empty one, one whose item is already in the group, and one of kinds
    // that do not move by themselves: a comment and a palette belong to their model, and a table
    // is no candidate.
    for (const Selection& selection : {Selection{}, Selection{b.member}, Selection{comment, table, palette}}) {
        const EditResult result = MoveSelectionToGroup(board, history, selection, b.group, 1.0f, glides);
        EXPECT_FALSE(result.changed);
        EXPECT_TRUE(result.message.empty());
    }
    // Not a group.
    EXPECT_FALSE(MoveSelectionToGroup(board, history, Selection{model}, table, 1.0f, glides).changed);
    // None of the refused calls, including the one aimed at a table, may leave a step or a glide
    // behind.
    EXPECT_TRUE(history.undo.empty());
    EXPECT_TRUE(glides.empty());
    EXPECT_EQ(board.Find(model)->parent, 0u);
}

TEST(MoveSelectionToGroupTest, AModelBringsItsCommentsIntoTheGroup) {
    MoveBoard b;
    AddTargetGroup(b, "G");
    const uint64_t model = b.board.Add(Box(ItemKind::Model, 600, 0, 50, 50))->id;
    Item note = test::AsComment(Box(ItemKind::Note, 700, 0, 20, 20), model, 1);
    note.text = "look";
    const uint64_t comment = b.board.Add(note)->id;
    b.board.Normalize();
    UndoHistory history;
    MoveGlides glides;
    // The comment changes its parent with the model but is not counted, so the message is the one
    // for a single item.
    EXPECT_EQ(MoveSelectionToGroup(b.board, history, Selection{model}, b.group, 1.0f, glides).message, "Moved to G");
    EXPECT_EQ(b.board.Find(comment)->parent, b.group);
    // The two are the picture that was there from the start and the model.
    EXPECT_EQ(GroupMemberCount(b.board, b.group), 2);  // the comment does not count
}

// ---- Name and colour ------------------------------------------------------------------------

TEST(GroupNameAndColourTest, ChangesRecordOneStepAndNoChangeNone) {
    Board board;
    const uint64_t group = AddGroup(board, "Old");
    board.Add(Box(ItemKind::Picture, 0, 0, 10, 10, group));
    UndoHistory history;

    // An unchanged name and an id that is not on the board are both refused before a step is
    // recorded.
    EXPECT_FALSE(RenameGroup(board, history, group, "Old"));
    EXPECT_FALSE(RenameGroup(board, history, 12345, "New"));
    EXPECT_TRUE(history.undo.empty());
    ASSERT_TRUE(RenameGroup(board, history, group, "New"));
    EXPECT_EQ(board.Find(group)->name, "New");
    EXPECT_EQ(history.undo.size(), 1u);

    ASSERT_TRUE(SetGroupColour(board, history, group, kGroupColourPresets[2]));
    EXPECT_EQ(board.Find(group)->fill, kGroupColourPresets[2]);
    // Setting the colour the group already has is no change, so the count below stays at one step
    // for the name and one for the colour.
    EXPECT_FALSE(SetGroupColour(board, history, group, kGroupColourPresets[2]));
    EXPECT_EQ(history.undo.size(), 2u);

    // The custom picker sets RGB and lifts a faint alpha to 0.35, with no step of its own.
    board.Find(group)->fill = kGroupColourPresets[5];  // alpha 0.05
    // The alpha passed in is ignored: the argument is 0.0, while the group's own 0.05 is raised to
    // 0.35.
    SetGroupCustomColour(board, group, Rgba{0.9f, 0.1f, 0.2f, 0.0f});
    EXPECT_EQ(board.Find(group)->fill, (Rgba{0.9f, 0.1f, 0.2f, 0.35f}));
    board.Find(group)->fill.a = 0.8f;
    SetGroupCustomColour(board, group, Rgba{0.1f, 0.1f, 0.1f, 1.0f});
    // An alpha of 0.8 is already above 0.35 and stays, even though the picker passed 1.0.
    EXPECT_EQ(board.Find(group)->fill.a, 0.8f);
    EXPECT_EQ(history.undo.size(), 2u);
}

}  // namespace
}  // namespace pinwall
