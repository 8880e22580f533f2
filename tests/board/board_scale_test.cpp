// Boards of hundreds of thousands of items: reading and laying out stays linear, lookups by id
// stay right while the list changes, and memory follows the item count.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>

#include "board/board.h"
#include "board/model_mark.h"
#include "formats/board_file.h"
#include "support/sanitizers.h"

namespace pinwall {
namespace {

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "re")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// 20,000 groups of nine notes each, plus a table holding a note in each of its cells every 100
// groups: 200,000 items or so, written with the board writer.
std::vector<uint8_t> GroupedBoard(int groups) {
    std::vector<Item> items;
    uint64_t id = 1;
    for (int g = 0; g < groups; ++g) {
        Item group;
        group.kind = ItemKind::Group;
        group.id = id++;
        items.push_back(group);
        for (int m = 0; m < 9; ++m) {
            Item note = MakeNote(
                "note", {float(g % 200) * 500 + float(m % 3) * 120, float(g / 200) * 500 + float(m / 3) * 60}, 12);
            note.w = 100, note.h = 40;
            note.id = id++;
            note.parent = group.id;
            items.push_back(note);
        }
        if (g % 100 == 0) {
            Item table = MakeTable({0, float(-1000 - g * 10), 200, 200}, 2, 2, {1, 1, 1, 1}, 1);
            table.id = id++;
            items.push_back(table);
            for (int c = 0; c < 4; ++c) {
                Item cell = MakeNote("cell", {0, 0}, 12);
                cell.w = cell.h = 30;
                cell.id = id++;
                cell.parent = table.id;
                cell.cellColumn = c % 2, cell.cellRow = c / 2;
                items.push_back(cell);
            }
        }
    }
    std::vector<const Item*> list;
    for (const Item& item : items) list.push_back(&item);
    return SerializeBoard(list);
}

TEST(BoardScaleTest, TwoHundredThousandGroupedItemsOpenWithMemoryFollowingTheItems) {
    constexpr int kGroups = 20000;
    const std::vector<uint8_t> bytes = GroupedBoard(kGroups);
    const long before = ResidentKiB();
    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(bytes, load, message));
    EXPECT_EQ(message, "");
    const size_t count = load.items.size();
    EXPECT_EQ(count, size_t(kGroups) * 10 + (kGroups / 100) * 5);
    Board board;
    board.InsertBatch(std::move(load.items), false);
    ASSERT_EQ(board.items.size(), count) << "no group lost its members";
    // What opening does next: every arrival is looked up once.
    size_t found = 0;
    for (uint64_t arrival : board.TakeArrivals()) found += board.Find(arrival) != nullptr;
    EXPECT_EQ(found, count);
    for (const auto& item : board.items)
        if (item->kind == ItemKind::Group) {
            ASSERT_GT(item->w, 340.0f);  // the frame wraps three notes side by side
            ASSERT_GT(item->h, 160.0f);
        }
    // Each item costs its record and its allocation, a few hundred bytes; a quadratic or a
    // per-pass copy of the list would show here long before it shows in the time. (The address
    // sanitizer's quarantine and shadow make resident memory say nothing of that.)
    if (!test::UnderAddressSanitizer()) {
        const double perItem = double(ResidentKiB() - before) * 1024.0 / double(count);
        EXPECT_LT(perItem, 2048.0);
    }
}

TEST(BoardScaleTest, FindStaysRightWhileTheListChanges) {
    Board board;
    std::vector<uint64_t> ids;
    for (int i = 0; i < 50; ++i) ids.push_back(board.Add(MakeNote("n", {float(i), 0}, 12))->id);
    for (uint64_t id : ids) ASSERT_EQ(board.Find(id)->id, id);
    board.BringToFront(ids[3]);
    board.SendToBack(ids[40]);
    board.Erase(ids[10]);
    EXPECT_EQ(board.Find(ids[10]), nullptr);
    for (uint64_t id : ids)
        if (id != ids[10]) ASSERT_EQ(board.Find(id)->id, id);
    // The list rebuilt from outside the board, as the undo restore does.
    std::vector<std::unique_ptr<Item>> copy;
    for (auto it = board.items.rbegin(); it != board.items.rend(); ++it) copy.push_back(std::make_unique<Item>(**it));
    board.items = std::move(copy);
    for (uint64_t id : ids)
        if (id != ids[10]) {
            const Item* item = board.Find(id);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->id, id);
            bool listed = false;
            for (const auto& p : board.items) listed |= p.get() == item;
            EXPECT_TRUE(listed) << "Find answers with the item on the list, not a freed one";
        }
    board.Clear();
    EXPECT_EQ(board.Find(ids[0]), nullptr);
}

TEST(BoardScaleTest, ErasingManyAtOnceCascadesLikeErasingOneByOne) {
    Board board;
    const uint64_t group = [&] {
        Item g;
        g.kind = ItemKind::Group;
        return board.Add(g)->id;
    }();
    Item member = MakeNote("m", {0, 0}, 12);
    member.parent = group;
    const uint64_t memberId = board.Add(member)->id;
    Item model;
    model.kind = ItemKind::Model;
    const uint64_t modelId = board.Add(model)->id;
    Item comment = MakeNote("c", {0, 0}, 12);
    comment.attachedTo = modelId;
    comment.mark = std::make_shared<ModelMark>();
    board.Add(comment);
    const uint64_t palette = board.Add(MakePalette(memberId, {{1, 0, 0, 1}}))->id;
    board.EraseAll({group, modelId, memberId});
    ASSERT_EQ(board.items.size(), 1u) << "the comment went with its model";
    EXPECT_EQ(board.items[0]->id, palette);
    EXPECT_EQ(board.items[0]->attachedTo, 0u);
}

}  // namespace
}  // namespace pinwall
