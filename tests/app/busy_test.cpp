// What keeps the frame loop drawing without input.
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
    app.tab.doc.dirtySince = now;
    EXPECT_TRUE(app.Busy());
    app.tab.doc.dirtySince = now - 1.5;
    EXPECT_FALSE(app.Busy());

    app.tabs.emplace_back();
    app.tabs.back().doc.dirty = true;
    app.tabs.back().doc.dirtySince = now - 0.5;
    EXPECT_TRUE(app.Busy()) << "another tab's mark animates too";
}

}  // namespace
}  // namespace pinwall
