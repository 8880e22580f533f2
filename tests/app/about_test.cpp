// The about window names the author new boards are saved with.
#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/files.h"
#include "ui/help_and_about.h"

namespace pinwall {
namespace {

TEST(About, SavingAsShowsTheNameNewBoardsReceive) {
    App app;
    app.settings.authorName = "  ";
    ASSERT_FALSE(UserName().empty());
    EXPECT_EQ(app.AboutWindowInputs(0).authorName, UserName()) << "no name set: the account name, as saves use";
    app.settings.authorName = "Mira  ";
    EXPECT_EQ(app.AboutWindowInputs(0).authorName, "Mira");
    EXPECT_EQ(app.AboutWindowInputs(0).authorName, app.EffectiveAuthor());
}

}  // namespace
}  // namespace pinwall
