// The flags byte of an item record: a group read with every bit set stays on the board, shown,
// through being opened and saved again.
#include <gtest/gtest.h>

#include "board/board.h"
#include "formats/board_file.h"
#include "formats/board_file_fixtures.h"
#include "media/media_items.h"

namespace pinwall {
namespace {

// A group of two notes, the group first in the file, with the group's flags byte replaced.
std::vector<uint8_t> GroupWithFlags(uint8_t flags) {
    Item group;
    group.kind = ItemKind::Group;
    group.id = 1;
    group.name = "Refs";
    group.w = group.h = 100;
    Item a = MakeNote("first member", {0, 0}, 12), b = MakeNote("second member", {300, 0}, 12);
    a.id = 2;
    b.id = 3;
    a.parent = b.parent = 1;
    std::vector<uint8_t> bytes = SerializeBoard({&group, &a, &b});
    const test::StoredLayout layout = test::ReadLayout(bytes);
    EXPECT_TRUE(layout.ok);
    bytes.at(layout.itemsAt + 21) = flags;  // after the kind and the five floats
    return bytes;
}

// What opening a board does with the items: inserted with fresh ids, then normalised.
std::vector<uint8_t> OpenAndSave(const BoardLoad& load) {
    Board board;
    board.InsertBatch(load.items, false);
    std::vector<const Item*> items;
    for (const auto& p : board.items) items.push_back(p.get());
    return SerializeBoard(items);
}

TEST(BoardFileFlagsTest, AGroupWithEveryFlagBitSetKeepsItsMembersThroughASave) {
    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(GroupWithFlags(0xFF), load, message));
    EXPECT_EQ(message, "");
    ASSERT_EQ(load.items.size(), 3u);
    EXPECT_FALSE(load.items[0].hidden) << "a hidden group would be neither drawn nor hit";
    EXPECT_TRUE(load.items[0].pinned) << "the bits that mean something to a group are read";

    BoardLoad again;
    ASSERT_TRUE(ParseBoard(OpenAndSave(load), again, message));
    EXPECT_EQ(message, "");
    ASSERT_EQ(again.items.size(), 3u);
    const Item* group = nullptr;
    for (const Item& item : again.items)
        if (item.kind == ItemKind::Group) group = &item;
    ASSERT_NE(group, nullptr) << "the group is still there";
    EXPECT_EQ(group->name, "Refs");
    EXPECT_FALSE(group->hidden);
    EXPECT_TRUE(group->pinned);
    for (const Item& item : again.items)
        if (item.kind == ItemKind::Note) EXPECT_EQ(item.parent, group->id) << item.text;
}

// A red picture shown in grey: the field rides in bit 6 of the flags byte, which readers before it
// skip, so the file keeps its version and layout.
TEST(BoardFileFlagsTest, GreyscaleIsAFlagBitThatOlderReadersSkip) {
    auto red = test::Picture(test::SolidPng(4, 3, {255, 0, 0, 255}));
    Item grey = MakePictureItem(red, "red.png"), colour = MakePictureItem(red, "red.png");
    grey.id = colour.id = 1;
    grey.greyscale = true;
    grey.flipX = colour.flipX = true;
    const std::vector<uint8_t> withGrey = SerializeBoard({&grey}), without = SerializeBoard({&colour});

    // Saved and opened again.
    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(withGrey, load, message));
    EXPECT_EQ(message, "");
    ASSERT_EQ(load.items.size(), 1u);
    EXPECT_TRUE(load.items[0].greyscale);
    EXPECT_TRUE(load.items[0].flipX);
    ASSERT_TRUE(ParseBoard(without, load, message));
    EXPECT_FALSE(load.items[0].greyscale);

    // The same bytes but for that one bit: the version field and every offset stay as they were.
    ASSERT_EQ(withGrey.size(), without.size());
    const test::StoredLayout layout = test::ReadLayout(withGrey);
    ASSERT_TRUE(layout.ok);
    const size_t flagsAt = layout.itemsAt + 21;
    for (size_t i = 0; i < withGrey.size(); ++i)
        if (i != flagsAt) ASSERT_EQ(withGrey[i], without[i]) << "byte " << i;
    EXPECT_EQ(withGrey[flagsAt], without[flagsAt] | 0x40);
    EXPECT_EQ(withGrey[4], kBoardFileVersion);

    // A reader that knows only bits 0 to 5 (the bit cleared, as it never looks at it) opens it
    // with every other field intact.
    std::vector<uint8_t> older = withGrey;
    older[flagsAt] &= 0x3F;
    ASSERT_TRUE(ParseBoard(older, load, message));
    EXPECT_EQ(message, "");
    ASSERT_EQ(load.items.size(), 1u);
    EXPECT_TRUE(load.items[0].flipX);
    EXPECT_FALSE(load.items[0].greyscale);
    EXPECT_EQ(load.items[0].name, "red.png");
}

}  // namespace
}  // namespace pinwall
