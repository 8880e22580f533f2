// Comments on a real model under real input: a pen ring drawn on the model becomes comment 1 with
// its pin, the model turned away hides the ring, Tab flies the model back to it, and a save and a
// reopen keep the comment, its view and its strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "board/model_mark.h"
#include "e2e/window/saved_board.h"
#include "e2e/window/x_session.h"

namespace pinwall::test {
namespace {

constexpr const char* kBox = "/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";

// Pixels of the pen's default colour inside a screen rectangle.
int PenPixels(const Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x)
            if (ChannelDistance(p.At(x, y), 255, 92, 82) < 40) ++n;
    return n;
}

using Comments = WindowRun;

const Item* TheModel(const BoardLoad& load) {
    for (const Item& it : load.items)
        if (it.kind == ItemKind::Model) return &it;
    return nullptr;
}
std::vector<const Item*> CommentsIn(const BoardLoad& load) {
    std::vector<const Item*> out;
    for (const Item& it : load.items)
        if (IsCommentNote(it)) out.push_back(&it);
    return out;
}

TEST_F(Comments, ARingDrawnOnAModelIsACommentThatTabFliesBackToAndASaveKeeps) {
    for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/import", kBox})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " missing";
    const std::string board = home / "board.wall";
    ASSERT_EQ(Pinwall({"--shot", home / "made.png", kBox, "--save", board}).exitCode, 0);
    BackgroundProgram app(PinwallExe(), {board}, Env());
    ASSERT_GT(app.pid, 0);
    const std::string window = WindowOf(app.pid);
    ASSERT_FALSE(window.empty());
    const Geometry at = GeometryOf(window);
    const std::string saved = "board.wall  \xE2\x80\x94  Pinwall";
    ASSERT_TRUE(WaitFor([&] { return Title(window) == saved; })) << Title(window);
    auto save = [&] {
        Xdotool({"key", "ctrl+s"});
        EXPECT_TRUE(WaitFor([&] { return Title(window) == saved; })) << Title(window);
        return SavedBoard(board);
    };
    auto unsaved = [&] { EXPECT_TRUE(WaitFor([&] { return Title(window) != saved; })) << Title(window); };

    const BoardLoad start = SavedBoard(board);
    const Item* model = TheModel(start);
    ASSERT_NE(model, nullptr);
    const Camera& cam = start.camera;
    auto screen = [&](float bx, float by) {
        return std::pair<int, int>{at.x + static_cast<int>(std::lround((bx - cam.x) * cam.zoom + at.w * 0.5f)),
                                   at.y + static_cast<int>(std::lround((by - cam.y) * cam.zoom + at.h * 0.5f))};
    };
    const auto centre = screen(model->x + model->w * 0.5f, model->y + model->h * 0.55f);
    const auto corner = screen(model->x + model->w * 0.06f, model->y + model->h * 0.94f);
    const int card[4] = {screen(model->x, model->y).first, screen(model->x, model->y).second,
                         screen(model->x + model->w, 0).first, screen(0, model->y + model->h).second};

    // The pen, and a ring round the middle of the front face.
    ASSERT_TRUE(SendAndDraw(window, {"mousemove", std::to_string(corner.first), std::to_string(corner.second)}));
    ASSERT_TRUE(SendAndDraw(window, {"key", "d"}));
    std::vector<std::string> ring = {"mousemove", std::to_string(centre.first + 60), std::to_string(centre.second),
                                     "mousedown", "1"};
    for (int i = 1; i <= 48; ++i) {
        const double t = i * 2 * M_PI / 48;
        ring.insert(ring.end(), {"mousemove", std::to_string(centre.first + static_cast<int>(60 * std::cos(t))),
                                 std::to_string(centre.second + static_cast<int>(45 * std::sin(t)))});
    }
    ring.insert(ring.end(), {"mouseup", "1"});
    Xdotool(ring);
    // Once every motion has been taken in, the comment's editor is open: its text, Enter, then
    // back to selecting.
    ASSERT_TRUE(WaitUntilQuiet(app.pid));
    Xdotool({"type", "--delay", "30", "Edge"});
    ASSERT_TRUE(SendAndSettle(window, {"key", "Return"}));
    ASSERT_TRUE(SendAndSettle(window, {"key", "Escape"}));
    const BoardLoad written = save();
    std::vector<const Item*> comments = CommentsIn(written);
    ASSERT_EQ(comments.size(), 1u);
    const Item& comment = *comments[0];
    EXPECT_EQ(comment.name, "Comment 1");
    EXPECT_EQ(comment.text, "Edge");
    ASSERT_EQ(comment.mark->strokes.size(), 1u);
    EXPECT_GT(comment.mark->strokes[0].points.size(), 20u);
    EXPECT_NEAR(comment.mark->yaw, TheModel(written)->yaw, 1e-4f);
    const ModelMark mark = *comment.mark;
    ASSERT_TRUE(WindowQuiet(window));
    const int drawn = PenPixels(Screen(home / "drawn.png"), card[0], card[1], card[2], card[3]);
    EXPECT_GT(drawn, 600) << "the ring and its pin";

    // Turned away with Alt and a drag, the ring is not drawn; the pin and the chip stay. Alt goes
    // down a frame before the button, as a hand would press them.
    ASSERT_TRUE(SendAndDraw(
        window, {"mousemove", std::to_string(corner.first), std::to_string(corner.second), "keydown", "alt"}));
    ASSERT_TRUE(SendAndDraw(window, {"mousedown", "1"}));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(SendAndDraw(
            window, {"mousemove", std::to_string(corner.first + 40 * step), std::to_string(corner.second)}));
    ASSERT_TRUE(SendAndDraw(window, {"mouseup", "1"}));
    ASSERT_TRUE(SendAndSettle(window, {"keyup", "alt"}));
    const int away = PenPixels(Screen(home / "away.png"), card[0], card[1], card[2], card[3]);
    EXPECT_LT(away, drawn / 2) << drawn << " " << away;
    EXPECT_GT(away, 40) << "the pin";

    // Select the model and press Tab: its camera flies back to the comment.
    ASSERT_TRUE(
        SendAndDraw(window, {"mousemove", std::to_string(corner.first), std::to_string(corner.second), "click", "1"}));
    Xdotool({"key", "Tab"});
    unsaved();
    const BoardLoad flown = save();
    const Item* back = TheModel(flown);
    EXPECT_NEAR(back->yaw, mark.yaw, 1e-3f);
    EXPECT_NEAR(back->pitch, mark.pitch, 1e-3f);
    EXPECT_GE(back->viewZoom, mark.viewZoom);
    ASSERT_TRUE(WindowQuiet(window));
    EXPECT_GT(PenPixels(Screen(home / "back.png"), card[0], card[1], card[2], card[3]), away + 300);

    // Another run of the program reads the comment back whole.
    ASSERT_EQ(Pinwall({"--shot", home / "again.png", board, "--save", home / "again.wall"}).exitCode, 0);
    const BoardLoad again = SavedBoard(home / "again.wall");
    comments = CommentsIn(again);
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0]->text, "Edge");
    EXPECT_EQ(comments[0]->attachedTo, TheModel(again)->id);
    const ModelMark& kept = *comments[0]->mark;
    EXPECT_EQ(kept.number, 1u);
    EXPECT_FLOAT_EQ(kept.yaw, mark.yaw);
    EXPECT_FLOAT_EQ(kept.viewZoom, mark.viewZoom);
    ASSERT_EQ(kept.strokes.size(), 1u);
    ASSERT_EQ(kept.strokes[0].points.size(), mark.strokes[0].points.size());
    EXPECT_FLOAT_EQ(kept.strokes[0].points[5].x, mark.strokes[0].points[5].x);
    EXPECT_EQ(kept.anchor, mark.anchor);
}

}  // namespace
}  // namespace pinwall::test
