// What keeps the frame loop drawing without input, and what pinning on top puts down.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "app/app.h"

namespace pinwall {
namespace {

// A board that has just changed keeps drawing while its unsaved mark animates in (1.4 s), in the
// active tab and in the others, and lets the loop sleep after that.
TEST(Busy, AFreshlyChangedBoardDrawsUntilItsUnsavedMarkHasAnimatedIn) {
    App app;
    ASSERT_FALSE(app.Busy());
    app.MarkChanged();
    const double now = glfwGetTime();
    app.Active().doc.dirtySince = now;
    EXPECT_TRUE(app.Busy());
    app.Active().doc.dirtySince = now - 1.5;
    EXPECT_FALSE(app.Busy());

    app.tabs.emplace_back();
    app.tabs.back().doc.dirty = true;
    app.tabs.back().doc.dirtySince = now - 0.5;
    EXPECT_TRUE(app.Busy()) << "another tab's mark animates too";
}

// Pinning on top puts the tool back to selecting and closes the panels, so that unpinning later
// finds the board as it was left for selecting.
TEST(Pinning, PinningPutsTheToolBackToSelecting) {
    App app;
    app.SetTool(Tool::Pen);
    app.panels.settingsOpen = app.panels.libraryOpen = true;
    app.SetPinned(true);
    EXPECT_EQ(app.tool, Tool::Select);
    EXPECT_FALSE(app.panels.settingsOpen || app.panels.libraryOpen);
    app.SetPinned(false);
    EXPECT_EQ(app.tool, Tool::Select);
}

}  // namespace
}  // namespace pinwall
