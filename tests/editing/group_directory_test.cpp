#include "editing/group_directory.h"

#include <gtest/gtest.h>

#include "board/camera.h"
#include "editing/grouping.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

// Two groups side by side (the right one made first), a palette on a member, a hidden group.
struct GroupedBoard {
    Board board;
    uint64_t left = 0, right = 0, hiddenOnly = 0;
    GroupedBoard() {
        Item r = Box(ItemKind::Group, 0, 0, 1, 1);
        r.name = "Right";
        right = board.Add(r)->id;
        Item l = Box(ItemKind::Group, 0, 0, 1, 1);
        l.name = "Left";
        left = board.Add(l)->id;
        hiddenOnly = board.Add(Box(ItemKind::Group, 0, 0, 1, 1))->id;
        board.Add(Box(ItemKind::Picture, 500, 0, 50, 50, right));
        board.Add(Box(ItemKind::Picture, 600, 0, 50, 50, right));
        const uint64_t pic = board.Add(Box(ItemKind::Picture, 0, 0, 50, 50, left))->id;
        board.Add(MakePalette(pic, {Rgba{1, 0, 0, 1}}));
        Item hidden = Box(ItemKind::Picture, 0, 900, 50, 50, hiddenOnly);
        hidden.hidden = true;
        board.Add(hidden);
        board.Normalize();
    }
};

TEST(GroupDirectoryTest, ListsGroupsInReadingOrderWithTheCountsOfOnePass) {
    GroupedBoard f;
    GroupDirectory d;
    ASSERT_TRUE(RefreshGroupDirectory(d, f.board, {1, 0, f.board.items.size()}));
    ASSERT_EQ(d.groups.size(), 2u);  // a group of hidden members is not listed
    EXPECT_EQ(d.groups[0].id, f.left);
    EXPECT_EQ(d.groups[0].name, "Left");
    EXPECT_EQ(d.groups[1].id, f.right);
    std::vector<uint64_t> order;
    for (const GroupDirectoryEntry& g : d.groups) order.push_back(g.id);
    EXPECT_EQ(order, GroupReadingOrder(f.board));
    for (uint64_t id : {f.left, f.right, f.hiddenOnly})
        EXPECT_EQ(DirectoryMemberCount(d, id), GroupMemberCount(f.board, id)) << id;
    EXPECT_EQ(d.groups[1].members, 2);
    EXPECT_EQ(DirectoryMemberCount(d, 987654), 0);
}

TEST(GroupDirectoryTest, KeptWhileTheKeyHoldsAndRebuiltWhenItChanges) {
    GroupedBoard f;
    GroupDirectory d;
    const GroupDirectoryKey key{1, 5, f.board.items.size()};
    ASSERT_TRUE(RefreshGroupDirectory(d, f.board, key));
    EXPECT_FALSE(RefreshGroupDirectory(d, f.board, key));  // no work on an unchanged board

    f.board.Add(Box(ItemKind::Picture, 700, 0, 50, 50, f.right));
    EXPECT_TRUE(RefreshGroupDirectory(d, f.board, {1, 5, f.board.items.size()}));
    EXPECT_EQ(DirectoryMemberCount(d, f.right), 3);

    f.board.Find(f.right)->name = "Renamed";
    EXPECT_TRUE(RefreshGroupDirectory(d, f.board, {1, 6, f.board.items.size()}));
    EXPECT_EQ(d.groups[1].name, "Renamed");
    // Another tab with the same counter and size is another board.
    EXPECT_TRUE(RefreshGroupDirectory(d, f.board, {2, 6, f.board.items.size()}));
}

}  // namespace
}  // namespace pinwall
