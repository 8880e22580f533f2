// Paste under the test X server (its clipboard is shared, so these run one at a time with the other
// clipboard tests): this window's own copy, a text from the clipboard, an empty one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app.h"
#include "app/command_table.h"
#include "support/item_fixtures.h"
#include "ui/clipboard.h"

namespace pinwall {
namespace {

using test::Box;

std::string LastStatus(const App& app) { return app.status.empty() ? "" : app.status.back().text; }

struct PasteTest : testing::Test {
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    }
    void TearDown() override { StopClipboard(); }
};

TEST_F(PasteTest, OwnCopiesLandAsNewItemsSelectedInOneUndoStep) {
    App app;
    Item note = Box(ItemKind::Note, 0, 0, 40, 20);
    note.text = "milk";
    const uint64_t original = app.Active().board.Add(note)->id;
    app.Active().selection = {original};
    ASSERT_TRUE(app.CopySelection());
    EXPECT_EQ(LastStatus(app), "Copied");
    const size_t undoBefore = app.Active().history.undo.size();
    app.Paste();
    ASSERT_EQ(app.Active().board.items.size(), 2u);
    ASSERT_EQ(app.Active().selection.size(), 1u);
    const Item* pasted = app.Active().board.Find(app.Active().selection[0]);
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted->id, original);
    EXPECT_EQ(pasted->text, "milk");
    // Centred on the window centre (no pointer in the window here), which is the board point 0, 0.
    EXPECT_NEAR(pasted->x + 0.5f * pasted->w, app.Active().board.camera.x, 0.01);
    EXPECT_EQ(app.Active().history.undo.size(), undoBefore + 1);
    EXPECT_TRUE(app.Active().doc.dirty);
    // Other programs get the note's text and other windows the items.
    EXPECT_EQ(ClipboardReadText(), "milk");
    EXPECT_TRUE(ClipboardReadItems());
}

TEST_F(PasteTest, TextBecomesANoteAndAnEmptyClipboardSaysSo) {
    App app;
    ClipboardContent words;
    words.text = "reference: hands";
    ASSERT_TRUE(ClipboardWrite(words));
    app.Paste();
    ASSERT_EQ(app.Active().board.items.size(), 1u);
    EXPECT_EQ(app.Active().board.items[0]->kind, ItemKind::Note);
    EXPECT_EQ(app.Active().board.items[0]->text, "reference: hands");

    ASSERT_TRUE(ClipboardWrite(ClipboardContent{}));
    App empty;
    empty.Paste();
    EXPECT_TRUE(empty.Active().board.items.empty());
    EXPECT_EQ(LastStatus(empty), "Clipboard is empty");
}

// "Paste all pictures of the page" (Ctrl+Shift+V, no menu row) with no address on the clipboard
// says so and starts nothing.
TEST_F(PasteTest, PastingAPagesPicturesWithoutAnAddressSaysSo) {
    App app;
    ClipboardContent words;
    words.text = "no address here";
    ClipboardWrite(words);
    ASSERT_TRUE(RunCommand(app, CommandId::PastePagePictures));
    ASSERT_FALSE(app.status.empty());
    EXPECT_EQ(app.status.back().text, "The clipboard holds no web address");
    EXPECT_EQ(app.load.loader.pending.load(), 0);
}

}  // namespace
}  // namespace pinwall
