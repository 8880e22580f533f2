#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/membership.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

// The position of an item is its top left corner, so the width and height must be set before this
// is called.
void CentreAt(Item& item, Vec2 c) {
    item.x = c.x - item.w / 2;
    item.y = c.y - item.h / 2;
}

using Messages = std::vector<std::string>;

TEST(MembershipTest, TablesTakeAndReleaseItemsByTheirCentre) {
    struct Case {
        const char* what;
        uint8_t kind;
        bool inTable;     // starts in cell (0, 0)
        bool tableMoved;  // the table moved along
        bool tableRotated;
        bool tableHidden;
        Vec2 dropCentre;
        bool endsInTable;
        // Both are -1 for an item outside a table.
        int column, row;
        Messages messages;
    };
    const Case cases[] = {
        {"dropped into a cell",
         ItemKind::Picture,
         false,
         false,
         false,
         false,
         {225, 150},
         true,
         1,
         1,
         {"Put into the table"}},
        {"moved to another cell", ItemKind::Picture, true, false, false, false, {225, 50}, true, 1, 0, {}},
        {"moved out",
         ItemKind::Picture,
         true,
         false,
         false,
         false,
         {600, 600},
         false,
         -1,
         -1,
         {"Taken out of the table"}},
        {"moved with its table", ItemKind::Picture, true, true, false, false, {600, 600}, true, 0, 0, {}},
        {"a rotated table takes nothing", ItemKind::Picture, false, false, true, false, {150, 100}, false, -1, -1, {}},
        {"a hidden table takes nothing", ItemKind::Picture, false, false, false, true, {150, 100}, false, -1, -1, {}},
        {"drawings stay out", ItemKind::Drawing, false, false, false, false, {150, 100}, false, -1, -1, {}},
    };
    for (const Case& c : cases) {
        Board board;
        // Two columns and two rows in 300 by 200 make cells of about 150 by 100, so a centre at
        // (225, 150) falls in column 1, row 1. The refused cases use (150, 100), the middle of the
        // table, so that place cannot be the reason for the refusal.
        Item tableItem = MakeTable({0, 0, 300, 200}, 2, 2, Rgba{}, 3);
        tableItem.rotation = c.tableRotated ? 0.3f : 0;
        tableItem.hidden = c.tableHidden;
        const uint64_t table = board.Add(tableItem)->id;
        Item moving = Box(c.kind, 0, 0, 40, 40);
        if (c.inTable) {
            moving.parent = table;
            moving.cellColumn = moving.cellRow = 0;
        }
        // The item is placed after its old parent and cell were set, which is the state a finished
        // drag leaves behind: new position, old membership.
        CentreAt(moving, c.dropCentre);
        const uint64_t id = board.Add(moving)->id;
        std::vector<uint64_t> moved{id};
        // With the table in the list too, the item keeps its cell although its centre at (600,
        // 600) is outside. The test leaves the table where it was, so the list alone decides.
        if (c.tableMoved) moved.push_back(table);

        // Changing cells within one table gives no message; entering or leaving does.
        EXPECT_EQ(UpdateMembershipAfterMove(board, moved), c.messages) << c.what;
        const Item* item = board.Find(id);
        EXPECT_EQ(item->parent, c.endsInTable ? table : 0) << c.what;
        EXPECT_EQ(item->cellColumn, c.column) << c.what;
        EXPECT_EQ(item->cellRow, c.row) << c.what;
    }
}

// A picture dropped into a small table makes it grow over what lies beside it: those neighbours
// move out of its way (a table with its members), and what it does not reach stays.
TEST(MembershipTest, ATableGrowingForADroppedPictureMovesItsNeighboursClear) {
    Board board;
    Item t = Box(ItemKind::Table, 0, 0, 100, 100);
    t.lineWidth = 1;
    const uint64_t table = board.Add(t)->id;
    const uint64_t right = board.Add(Box(ItemKind::Picture, 110, 20, 40, 40))->id;
    const uint64_t below = board.Add(Box(ItemKind::Note, 20, 110, 40, 30))->id;
    Item other = Box(ItemKind::Table, 160, 200, 60, 60);
    other.lineWidth = 1;
    const uint64_t otherTable = board.Add(other)->id;
    const uint64_t otherMember = board.Add(Box(ItemKind::Picture, 170, 210, 40, 40, otherTable))->id;
    board.Find(otherMember)->cellColumn = board.Find(otherMember)->cellRow = 0;
    const uint64_t far = board.Add(Box(ItemKind::Picture, 2000, 0, 40, 40))->id;
    board.Normalize();
    const Item farBefore = *board.Find(far);
    const Vec2 memberOffset{board.Find(otherMember)->x - board.Find(otherTable)->x,
                            board.Find(otherMember)->y - board.Find(otherTable)->y};

    Item big = Box(ItemKind::Picture, 0, 0, 300, 300);
    CentreAt(big, {50, 50});
    const uint64_t dropped = board.Add(big)->id;
    EXPECT_EQ(UpdateMembershipAfterMove(board, {dropped}), Messages{"Put into the table"});

    const Item& grown = *board.Find(table);
    ASSERT_GT(grown.w, 300.0f) << "the table fits the picture";
    const Rect tableRect{grown.x, grown.y, grown.x + grown.w, grown.y + grown.h};
    for (uint64_t id : {right, below, otherTable, otherMember}) {
        const Rect b = ItemBounds(*board.Find(id));
        EXPECT_FALSE(b.x0 < tableRect.x1 && tableRect.x0 < b.x1 && b.y0 < tableRect.y1 && tableRect.y0 < b.y1)
            << id << " is covered by the grown table";
    }
    EXPECT_FLOAT_EQ(board.Find(right)->y, 20) << "moved sideways only";
    EXPECT_FLOAT_EQ(board.Find(below)->x, 20) << "moved down only";
    EXPECT_EQ(board.Find(otherMember)->parent, otherTable);
    EXPECT_FLOAT_EQ(board.Find(otherMember)->x - board.Find(otherTable)->x, memberOffset.x) << "moved with its table";
    EXPECT_FLOAT_EQ(board.Find(otherMember)->y - board.Find(otherTable)->y, memberOffset.y);
    EXPECT_FLOAT_EQ(board.Find(far)->x, farBefore.x) << "out of reach: stays";
    EXPECT_EQ(board.Find(dropped)->parent, table);
}

TEST(MembershipTest, AttachedPalettesAreLeftToTheirPicture) {
    Board board;
    const uint64_t table = board.Add(MakeTable({0, 0, 300, 200}, 1, 1, Rgba{}, 3))->id;
    const uint64_t picture = board.Add(Box(ItemKind::Picture, 500, 500, 40, 40))->id;
    Item palette = MakePalette(picture, {Rgba{}});
    // At (100, 100) the palette's corner lies well inside the table, and its attachment to the
    // picture is what keeps it out.
    palette.x = 100;
    palette.y = 100;
    const uint64_t p = board.Add(palette)->id;
    EXPECT_TRUE(UpdateMembershipAfterMove(board, {p}).empty());
    EXPECT_NE(board.Find(p)->parent, table);
}

struct GroupBoard {
    Board board;
    uint64_t group = 0, a = 0, b = 0;

    explicit GroupBoard(std::string name) {
        Item g = Box(ItemKind::Group, 0, 0, 1, 1);
        g.name = std::move(name);
        group = board.Add(g)->id;
        a = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100, group))->id;
        b = board.Add(Box(ItemKind::Picture, 150, 0, 100, 100, group))->id;
        // Fits the placeholder frame to both pictures, so the group starts out with a real
        // outline.
        board.Normalize();
    }

    // A move of b to x, with the frames fitted while it moved, as the frame loop does.
    Messages MoveB(float x) {
        board.Find(b)->x = x;
        board.Normalize();
        // Just b is reported as moved, which leaves a as the fixed member that the distance is
        // measured from.
        return UpdateMembershipAfterMove(board, {b});
    }
};

TEST(MembershipTest, LeavingAGroupNeedsDistanceFromTheOthers) {
    struct Case {
        const char* what;
        std::string name;
        // This is the new left edge of b, with y unchanged. The box of the other member ends at
        // 100 + 8 = 108, so 105 and 108 still reach it and 109 does not.
        float x;
        bool stays;
        Messages messages;
    };
    // The others span x 0..100; grown by 8 on every side.
    const Case cases[] = {
        {"a little", "Moodboard", 105, true, {}},
        {"just touching the grown box", "Moodboard", 108, true, {}},
        {"far", "Moodboard", 1000, false, {"Removed from Moodboard"}},
        {"just past the grown box, still inside its own frame", "Moodboard", 109, false, {"Removed from Moodboard"}},
        {"unnamed group", "", 1000, false, {"Removed from Group"}},
    };
    for (const Case& c : cases) {
        GroupBoard g(c.name);
        // The group frame has followed the item, so it still encloses it; leaving must hold anyway.
        EXPECT_EQ(g.MoveB(c.x), c.messages) << c.what;
        EXPECT_EQ(g.board.Find(g.b)->parent, c.stays ? g.group : 0) << c.what;
    }
}

TEST(MembershipTest, DroppedInsideAGroupFrameJoinsIt) {
    GroupBoard g("Moodboard");
    // A copy, so the outline read here stays the same while items are added below.
    const Item frame = *g.board.Find(g.group);
    Item loose = Box(ItemKind::Note, 0, 0, 20, 20);
    // The note is 20 wide and its centre lies 5 inside the corner, so it sticks out by 5 on the
    // right and at the bottom. The centre alone decides.
    CentreAt(loose, {frame.x + frame.w - 5, frame.y + frame.h - 5});
    const uint64_t c = g.board.Add(loose)->id;
    EXPECT_EQ(UpdateMembershipAfterMove(g.board, {c}), (Messages{"Added to Moodboard"}));
    EXPECT_EQ(g.board.Find(c)->parent, g.group);

    // A group whose members all moved does not take anything, and keeps its members.
    Item other = Box(ItemKind::Note, 0, 0, 20, 20);
    CentreAt(other, {50, 50});
    const uint64_t d = g.board.Add(other)->id;
    // The list holds all three members plus d. With no member left standing still, the group has
    // no fixed place to test d against, although d lies at (50, 50), inside its frame.
    EXPECT_TRUE(UpdateMembershipAfterMove(g.board, {g.a, g.b, c, d}).empty());
    EXPECT_EQ(g.board.Find(d)->parent, 0u);
    EXPECT_EQ(g.board.Find(g.a)->parent, g.group);
}

}  // namespace
}  // namespace pinwall
