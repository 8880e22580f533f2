/*
 * Checks what a right-click does to the selection and which two lines of text head the menu. The
 * fixture fills a fresh board before each test and keeps the ids of its items, which then serve as
 * both targets and selection members. OpenContextMenu records the target in the MenuState and may
 * replace the selection; ContextMenuHeader works from the board, a selection and a target.
 */
#include "ui/context_menu.h"

#include <gtest/gtest.h>

#include "support/item_fixtures.h"

namespace pinwall {
namespace {

using test::Box;

struct ContextMenu : ::testing::Test {
    Board board;
    uint64_t note = 0, model = 0, drawing = 0, other = 0;
    void SetUp() override {
        const test::MenuBoard b = test::AddMenuBoard(board);
        note = b.note, model = b.model, drawing = b.drawing, other = b.other;
    }
};

TEST_F(ContextMenu, RightClickTargetsTheItemAndKeepsASelectionItBelongsTo) {
    MenuState menu;
    Selection selection{note, drawing, other};
    OpenContextMenu(menu, selection, {5, 6}, board.Find(model));
    EXPECT_TRUE(menu.requested);
    EXPECT_EQ(menu.target, model);
    EXPECT_EQ(selection, (Selection{model})) << "an unselected target becomes the only selected item";
    selection = {note, drawing, other};
    OpenContextMenu(menu, selection, {5, 6}, board.Find(drawing));
    EXPECT_EQ(selection, (Selection{note, drawing, other}));
    // A click on no item arrives as null and is stored as target 0, replacing the earlier target,
    // so 0 has to stay free of real item ids.
    OpenContextMenu(menu, selection, {5, 6}, nullptr);
    EXPECT_EQ(menu.target, 0u);
}

TEST_F(ContextMenu, HeadersNameTheTarget) {
    struct Case {
        Selection selection;
        uint64_t target;
        std::string title, subtitle;
    } cases[] = {
        {{}, 0, "Moodboard", "4 items on this board"},
        {{note, drawing, other}, note, "3 items", "Selection"},
        {{note}, note, "Shopping list", "Note"},
        {{other}, other, "Note", "Note"},  // an empty title takes the subtitle
        {{drawing}, drawing, "Drawing", "Drawing"},
        {{model}, model, "a very long model name that goes\xE2\x80\xA6", "3D model"},
    };
    // A selection of several items outranks the target: with three selected the title is their
    // count, though the target note has a title of its own. The long model name is cut after 32
    // characters and closed with one ellipsis character, three bytes in UTF-8.
    for (const Case& c : cases) {
        const MenuHeader h =
            ContextMenuHeader(board, c.selection, c.target ? board.Find(c.target) : nullptr, "Moodboard");
        EXPECT_EQ(h.title, c.title);
        EXPECT_EQ(h.subtitle, c.subtitle);
    }
}

}  // namespace
}  // namespace pinwall
