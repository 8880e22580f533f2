/*
 * Checks how a Board stores, numbers, orders, links and removes items. Each test fills its own
 * Board through Add or InsertBatch and finds the items again by the ids handed out, which count up
 * from 1. Links between items are plain ids in parent and attachedTo, with 0 for no link, so many
 * checks are about rewriting or zeroing them when items are copied in or erased. The InsertBatch
 * tests share a fixture of three items, which makes 4 the first id of a new batch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "board/board.h"
#include "board/model_mark.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

// The model id is passed on as given, so a test can name a model in the same batch, one already on
// the board, or one that does not exist, such as 99.
Item Comment(uint64_t model, uint32_t number, std::string text = "") {
    return test::AsComment(MakeNote(std::move(text), {0, 0}, 18), model, number);
}

TEST(BoardTest, AddHandsOutIdsThatAreNeverReused) {
    Board board;
    EXPECT_EQ(board.nextId, 1u);
    Item* first = board.Add(Box(ItemKind::Picture));
    EXPECT_EQ(first->id, 1u);
    EXPECT_EQ(board.Add(Box(ItemKind::Note))->id, 2u);
    Item* third = board.Add(Box(ItemKind::Note));
    EXPECT_EQ(third->id, 3u);
    EXPECT_EQ(board.nextId, 4u);
    board.Erase(3);
    // Erasing 3, the highest id, does not give it back. A counter taken from the highest id still
    // present would hand out 3 again here.
    EXPECT_EQ(board.Add(Box(ItemKind::Note))->id, 4u);
    // Pointers stay valid however the list grows and reorders.
    for (int i = 0; i < 100; ++i) board.Add(Box(ItemKind::Note));
    // Item 1 moves from the back to the front after 100 further adds, and Find must still return
    // the address that Add returned.
    board.BringToFront(1);
    EXPECT_EQ(board.Find(1), first);
    EXPECT_EQ(first->kind, ItemKind::Picture);
    EXPECT_EQ(board.Find(0), nullptr);
    EXPECT_EQ(board.Find(3), nullptr);
    board.Clear();
    EXPECT_TRUE(board.items.empty());
    // The loop used ids 5 to 104, so 105 comes next: Clear empties the list but leaves the counter
    // alone.
    EXPECT_EQ(board.Add(Box(ItemKind::Note))->id, 105u);
}

TEST(BoardTest, AddAndInsertBatchListTheStoredItemsAsArrivals) {
    Board board;
    const uint64_t first = board.Add(Box(ItemKind::Picture))->id;
    const std::vector<uint64_t> batch = board.InsertBatch({Box(ItemKind::Picture), Box(ItemKind::Note)}, false);
    const std::vector<uint64_t> arrived = board.TakeArrivals();
    // This has to be an ASSERT, because the indexing below would read past the end of a shorter
    // list.
    ASSERT_EQ(arrived.size(), 3u);
    EXPECT_EQ(arrived[0], first);
    EXPECT_EQ(arrived[1], batch[0]);
    EXPECT_EQ(arrived[2], batch[1]);
    for (uint64_t id : arrived) EXPECT_NE(board.Find(id), nullptr);
    // Taking the arrivals also empties the list, so an item is reported once.
    EXPECT_TRUE(board.TakeArrivals().empty());
}

TEST(BoardTest, ClearRemovesItemsAndViews) {
    Board board;
    board.Add(Box(ItemKind::Note));
    board.views.push_back({"one", 1, 2, 3});
    board.Clear();
    EXPECT_TRUE(board.items.empty());
    EXPECT_TRUE(board.views.empty());
    EXPECT_EQ(board.nextId, 2u);
}

// The board holds a group (1) with a picture in it (2) and a model (3).
class InsertBatchTest : public ::testing::Test {
protected:
    // The ids 1, 2 and 3 follow from the order of these calls and appear as literals in the tests.
    // Another Add here would shift the expected batch ids.
    void SetUp() override {
        board.Add(Box(ItemKind::Group));
        Item member = Box(ItemKind::Picture);
        member.parent = 1;
        board.Add(member);
        board.Add(Box(ItemKind::Model));
    }
    Board board;
};

TEST_F(InsertBatchTest, RemapsReferencesInsideTheBatch) {
    Item table = Box(ItemKind::Table, 0, 0, 200, 100);
    // The ids 20 to 24 serve only to express links within the batch. InsertBatch gives out new ids
    // and must translate parent and attachedTo with the same mapping.
    table.id = 20;
    table.columns = {0.5f};
    Item cellMember = Box(ItemKind::Picture);
    cellMember.id = 21;
    cellMember.parent = 20;
    cellMember.cellColumn = 1;
    cellMember.cellRow = 0;
    // The palette names only its picture, 21, and has no parent. The parent 4 expected below must
    // therefore come from the picture.
    Item palette = MakePalette(21, {{1, 0, 0, 1}});
    palette.id = 22;
    Item model = Box(ItemKind::Model);
    model.id = 23;
    Item comment = Comment(23, 1);
    comment.id = 24;
    Item anonymous = Box(ItemKind::Note);  // id 0 maps nothing

    const std::vector<uint64_t> ids = board.InsertBatch({table, cellMember, palette, model, comment, anonymous}, false);
    // In batch order: table 4, picture 5, palette 6, model 7, comment 8, note 9.
    EXPECT_EQ(ids, (std::vector<uint64_t>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(test::ItemOrder(board), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(board.nextId, 10u);
    EXPECT_EQ(board.Find(5)->parent, 4u);
    EXPECT_EQ(board.Find(5)->cellColumn, 1);
    EXPECT_EQ(board.Find(5)->cellRow, 0);
    EXPECT_EQ(board.Find(6)->attachedTo, 5u);
    EXPECT_EQ(board.Find(6)->parent, 4u);  // the palette joins its picture's cell
    EXPECT_EQ(board.Find(8)->attachedTo, 7u);
    EXPECT_NE(board.Find(8)->mark, nullptr);
    // If id 0 were mapped to 9, items without a parent would become members of this note, and the
    // note a member of itself.
    EXPECT_EQ(board.Find(9)->parent, 0u);
    EXPECT_GT(board.Find(6)->w, 1.0f);  // normalize ran: the palette is laid out
}

TEST_F(InsertBatchTest, OutsideParentsAreKeptOnlyWhenAskedAndPresent) {
    Item inGroup = Box(ItemKind::Picture);
    // This id is already taken by the picture on the board. The copy still gets a fresh one, so
    // both show up in MembersOf(1) below.
    inGroup.id = 2;
    inGroup.parent = 1;
    Item inMissing = Box(ItemKind::Picture);
    inMissing.id = 50;
    // 77 is neither in the batch nor on the board, so the parent is dropped although the call asks
    // to keep outside parents. The cell goes back to -1 with it, since it has no meaning without a
    // table.
    inMissing.parent = 77;
    inMissing.cellColumn = inMissing.cellRow = 3;

    const auto kept = board.InsertBatch({inGroup, inMissing}, true);
    EXPECT_EQ(board.Find(kept[0])->parent, 1u);
    EXPECT_EQ(board.Find(kept[1])->parent, 0u);
    EXPECT_EQ(board.Find(kept[1])->cellColumn, -1);
    EXPECT_EQ(board.Find(kept[1])->cellRow, -1);
    EXPECT_EQ(board.MembersOf(1), (std::vector<uint64_t>{2, kept[0]}));

    Item fromTable = inGroup;
    fromTable.cellColumn = fromTable.cellRow = 2;
    // The parent, group 1, does exist here. It is dropped because of the false argument alone.
    const auto dropped = board.InsertBatch({fromTable}, false);
    EXPECT_EQ(board.Find(dropped[0])->parent, 0u);
    EXPECT_EQ(board.Find(dropped[0])->cellColumn, -1);
    EXPECT_EQ(board.Find(dropped[0])->cellRow, -1);
}

TEST_F(InsertBatchTest, AttachmentsAlwaysPointIntoTheBatch) {
    Item palette = MakePalette(2, {{1, 0, 0, 1}});  // the picture on the board
    palette.x = 500;
    Item comment = Comment(3, 1, "hi");  // the model on the board
    comment.x = 600;
    // The true argument covers parents only. Links through attachedTo to items 2 and 3 are cut
    // even though both exist on the board.
    const auto ids = board.InsertBatch({palette, comment}, true);
    const Item* p = board.Find(ids[0]);
    const Item* c = board.Find(ids[1]);
    EXPECT_EQ(p->attachedTo, 0u);
    EXPECT_FLOAT_EQ(p->x, 500);  // a free block stays where it was
    EXPECT_EQ(c->attachedTo, 0u);
    // Without its model the comment loses its mark and lives on as an ordinary note.
    EXPECT_EQ(c->mark, nullptr);
    EXPECT_FLOAT_EQ(c->x, 600);
}

TEST(BoardTest, EraseCascade) {
    Board board;
    const uint64_t model = board.Add(Box(ItemKind::Model))->id;
    const uint64_t first = board.Add(Comment(model, 1))->id;
    const uint64_t second = board.Add(Comment(model, 2))->id;
    const uint64_t picture = board.Add(Box(ItemKind::Picture))->id;
    const uint64_t palette = board.Add(MakePalette(picture, {{1, 1, 1, 1}}))->id;
    // A palette on a comment is set free when the comment goes with its model.
    const uint64_t onComment = board.Add(MakePalette(first, {{1, 1, 1, 1}}))->id;
    const uint64_t table = board.Add(Box(ItemKind::Table))->id;
    Item member = Box(ItemKind::Picture);
    member.parent = table;
    member.cellColumn = 1;
    member.cellRow = 2;
    const uint64_t inTable = board.Add(member)->id;
    Item plainNote = Box(ItemKind::Note);
    plainNote.attachedTo = model;  // a note without a mark is not a comment
    const uint64_t note = board.Add(plainNote)->id;

    // One call has two outcomes: both comments go with the model, while the plain note stays and
    // is detached. The palette on the first comment must be freed too, so the clean-up has to
    // cover the erased comments as well as the model.
    board.Erase(model);
    EXPECT_EQ(board.Find(model), nullptr);
    EXPECT_EQ(board.Find(first), nullptr);
    EXPECT_EQ(board.Find(second), nullptr);
    ASSERT_NE(board.Find(note), nullptr);
    EXPECT_EQ(board.Find(note)->attachedTo, 0u);
    ASSERT_NE(board.Find(onComment), nullptr);
    EXPECT_EQ(board.Find(onComment)->attachedTo, 0u);

    board.Erase(picture);
    ASSERT_NE(board.Find(palette), nullptr);
    EXPECT_EQ(board.Find(palette)->attachedTo, 0u);

    board.Erase(table);
    // Members of an erased table survive, unlike comments of an erased model, and lose both parent
    // and cell.
    EXPECT_EQ(board.Find(inTable)->parent, 0u);
    EXPECT_EQ(board.Find(inTable)->cellColumn, -1);
    EXPECT_EQ(board.Find(inTable)->cellRow, -1);

    const auto before = test::ItemOrder(board);
    board.Erase(12345);
    // Id 0 matters here because unlinked items carry 0 in parent and attachedTo, and must not be
    // taken for links to an erased item.
    board.Erase(0);
    EXPECT_EQ(test::ItemOrder(board), before);
}

TEST(BoardTest, ZOrderMovesOneItemAndKeepsTheRest) {
    Board board;
    for (int i = 0; i < 5; ++i) board.Add(Box(ItemKind::Note));
    Item* second = board.Find(2);
    board.BringToFront(2);
    // The list runs from back to front, so the last entry is the topmost item.
    EXPECT_EQ(test::ItemOrder(board), (std::vector<uint64_t>{1, 3, 4, 5, 2}));
    board.SendToBack(4);
    EXPECT_EQ(test::ItemOrder(board), (std::vector<uint64_t>{4, 1, 3, 5, 2}));
    // Four calls that must change nothing: 4 is already at the back, 2 is already in front, and 99
    // and 0 name no item.
    board.SendToBack(4);
    board.BringToFront(2);
    board.BringToFront(99);
    board.SendToBack(0);
    EXPECT_EQ(test::ItemOrder(board), (std::vector<uint64_t>{4, 1, 3, 5, 2}));
    EXPECT_EQ(board.Find(2), second);
}

TEST(BoardTest, BoundsUniteVisibleRotatedItems) {
    Board board;
    EXPECT_EQ(board.Bounds().x0, 0);
    Item hidden = Box(ItemKind::Picture, 50, 50, 10, 10);
    hidden.hidden = true;
    board.Add(hidden);
    board.Add(hidden);
    const Rect none = board.Bounds();
    EXPECT_EQ(none.x0, 0);
    EXPECT_EQ(none.y0, 0);
    EXPECT_EQ(none.x1, 0);
    EXPECT_EQ(none.y1, 0);

    Item turned = Box(ItemKind::Picture, 10, 20, 40, 20);
    // The turn is about the centre (30, 30) and swaps the half sizes 20 and 10.
    turned.rotation = std::numbers::pi_v<float> / 2;  // spans x 20..40, y 10..50
    board.Add(turned);
    // Lies within the turned picture. Bounds taken from the last item alone would give 30 to 35.
    board.Add(Box(ItemKind::Note, 30, 30, 5, 5));
    const Rect r = board.Bounds();
    EXPECT_NEAR(r.x0, 20, 1e-4);
    EXPECT_NEAR(r.y0, 10, 1e-4);
    EXPECT_NEAR(r.x1, 40, 1e-4);
    EXPECT_NEAR(r.y1, 50, 1e-4);
}

TEST(BoardTest, QueriesByReference) {
    Board board;
    const uint64_t group = board.Add(Box(ItemKind::Group))->id;
    const uint64_t model = board.Add(Box(ItemKind::Model))->id;
    // The numbers differ from the order of adding, so CommentsOf has to sort by number to pass.
    Item a = Comment(model, 3), b = Comment(model, 1), c = Comment(model, 2);
    a.parent = group;
    const uint64_t third = board.Add(a)->id;
    const uint64_t firstC = board.Add(b)->id;
    const uint64_t secondC = board.Add(c)->id;
    board.Add(Comment(99, 1));
    Item plain = Box(ItemKind::Note);
    plain.attachedTo = model;
    board.Add(plain);
    const uint64_t palette = board.Add(MakePalette(model, {{1, 1, 1, 1}}))->id;
    Item member = Box(ItemKind::Picture);
    member.parent = group;
    const uint64_t last = board.Add(member)->id;

    std::vector<uint64_t> comments;
    for (Item* item : board.CommentsOf(model)) comments.push_back(item->id);
    EXPECT_EQ(comments, (std::vector<uint64_t>{firstC, secondC, third}));
    EXPECT_TRUE(board.CommentsOf(0).empty());
    ASSERT_EQ(board.PalettesOf(model).size(), 1u);
    EXPECT_EQ(board.PalettesOf(model)[0]->id, palette);
    EXPECT_TRUE(board.PalettesOf(group).empty());
    // The comment numbered 3 is a member as well: parent and attachedTo are independent links.
    EXPECT_EQ(board.MembersOf(group), (std::vector<uint64_t>{third, last}));
    // The model has parent 0, so a plain comparison with 0 would list it as a member.
    EXPECT_TRUE(board.MembersOf(0).empty());
}

}  // namespace
}  // namespace pinwall
