// Comments on a real model through the screenshot scenes: --mark draws them, --fly turns the
// model to one of them, --zoom closes in; checked in the picture and in the board saved.
#include <cmath>
#include <filesystem>

#include "board/model_mark.h"
#include "e2e/e2e_support.h"
#include "formats/board_file.h"
#include "media/media_items.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/png_encode.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

constexpr const char* kBox = "/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";

BoardLoad ReadBoard(const std::string& path) {
    BoardLoad load;
    std::string message;
    const FileBytes bytes = ReadWholeFile(path);
    if (bytes.ok) ParseBoard(bytes.bytes, load, message);
    return load;
}

int CountNear(const Picture& p, int r, int g, int b, int tolerance) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), r, g, b) <= tolerance) ++n;
    return n;
}

struct CommentScenes : E2eRun {
    void SetUp() override {
        E2eRun::SetUp();
        if (!std::filesystem::exists(kBox)) GTEST_SKIP() << "assimp-testmodels missing";
    }
    ProgramResult Shot(const std::string& name, std::vector<std::string> args) {
        args.insert(args.begin(), {"--shot", home / name, "--grid", "0"});
        args.push_back(kBox);
        ProgramResult r = Pinwall(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    }
};

// The demonstration comments: 1 red, 2 yellow, 3 blue.
constexpr int kYellow[3] = {250, 199, 64};

TEST_F(CommentScenes, MarkDrawsNumberedCommentsAndFlyTurnsTheModelToOne) {
    Shot("mark.png", {"--mark", "3", "--save", home / "mark.wall"});
    Shot("fly.png", {"--mark", "3", "--fly", "2", "--save", home / "fly.wall"});

    const BoardLoad marked = ReadBoard(home / "mark.wall");
    std::vector<const Item*> comments;
    const Item* model = nullptr;
    for (const Item& it : marked.items) {
        if (IsCommentNote(it)) comments.push_back(&it);
        if (it.kind == ItemKind::Model) model = &it;
    }
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(comments.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(comments[i]->mark->number, i + 1);
        EXPECT_EQ(comments[i]->name, "Comment " + std::to_string(i + 1));
        EXPECT_EQ(comments[i]->attachedTo, model->id);
        EXPECT_FALSE(comments[i]->text.empty());
        ASSERT_EQ(comments[i]->mark->strokes.size(), 1u);
        EXPECT_EQ(comments[i]->mark->strokes[0].points.size(), 41u);
        EXPECT_GT(comments[i]->x, model->x + model->w) << "written comments stack right of the model";
    }
    // Each was drawn from its own turn; the model was left at the last one's.
    EXPECT_NEAR(model->yaw, comments[2]->mark->yaw, 1e-4f);
    EXPECT_GT(std::fabs(comments[1]->mark->yaw - comments[2]->mark->yaw), 0.5f);

    const BoardLoad flown = ReadBoard(home / "fly.wall");
    const Item* turned = nullptr;
    const Item* second = nullptr;
    for (const Item& it : flown.items) {
        if (it.kind == ItemKind::Model) turned = &it;
        if (IsCommentNote(it) && it.mark->number == 2) second = &it;
    }
    ASSERT_TRUE(turned && second);
    EXPECT_NEAR(turned->yaw, second->mark->yaw, 1e-3f);
    EXPECT_NEAR(turned->pitch, second->mark->pitch, 1e-3f);
    EXPECT_GE(turned->viewZoom, second->mark->viewZoom);

    // The second comment's yellow ring shows only once the model is turned to it, and larger.
    const Picture before = LoadPicture(home / "mark.png"), after = LoadPicture(home / "fly.png");
    const int yellowBefore = CountNear(before, kYellow[0], kYellow[1], kYellow[2], 40);
    const int yellowAfter = CountNear(after, kYellow[0], kYellow[1], kYellow[2], 40);
    EXPECT_GT(yellowAfter, 3 * yellowBefore + 2000) << yellowBefore << " " << yellowAfter;
    // Three pins and chips: the red and blue markers show in both pictures.
    EXPECT_GT(CountNear(before, 255, 92, 82, 30), 60);
    EXPECT_GT(CountNear(before, 89, 158, 255, 30), 150);
}

TEST_F(CommentScenes, ZoomClosesInRightOfTheModelsCentre) {
    Shot("plain.png", {"--save", home / "plain.wall"});
    Shot("zoom.png", {"--zoom", "3", "--save", home / "zoom.wall"});
    const BoardLoad plain = ReadBoard(home / "plain.wall"), zoomed = ReadBoard(home / "zoom.wall");
    ASSERT_TRUE(plain.hasCamera && zoomed.hasCamera);
    EXPECT_NEAR(zoomed.camera.zoom, plain.camera.zoom * 3, plain.camera.zoom * 0.01f);
    const Item* model = nullptr;
    for (const Item& it : zoomed.items)
        if (it.kind == ItemKind::Model) model = &it;
    ASSERT_NE(model, nullptr);
    EXPECT_NEAR(zoomed.camera.x, model->x + 0.62f * model->w, 0.5f);
    EXPECT_NEAR(zoomed.camera.y, model->y + 0.5f * model->h, 0.5f);
}

TEST_F(CommentScenes, AModelsCommentsUnderAPictureAreHiddenAndShowAgainAbove) {
    Shot("mark.png", {"--mark", "3", "--save", home / "mark.wall"});
    const BoardLoad marked = ReadBoard(home / "mark.wall");
    const Item* model = nullptr;
    for (const Item& it : marked.items)
        if (it.kind == ItemKind::Model) model = &it;
    ASSERT_NE(model, nullptr);
    // A green picture over the model's card, a margin of it showing all round.
    const uint8_t pixel[4] = {0, 200, 0, 255};
    std::string error;
    Item cover = MakePictureItem(MakeImageAsset(EncodePng(pixel, 1, 1), error), "green.png");
    ASSERT_TRUE(cover.image) << error;
    cover.id = 900;
    const float m = 0.15f * std::min(model->w, model->h);
    cover.x = model->x - m, cover.y = model->y - m, cover.w = model->w + 2 * m, cover.h = model->h + 2 * m;
    auto shot = [&](const std::string& name, bool modelOnTop) {
        std::vector<const Item*> items;
        for (const Item& it : marked.items)
            if (!modelOnTop || &it != model) items.push_back(&it);
        items.push_back(&cover);
        if (modelOnTop) items.push_back(model);
        const std::vector<uint8_t> bytes =
            SerializeBoard(items, marked.camera, marked.views, marked.thumbnail, marked.header);
        EXPECT_TRUE(WriteFileAtomic(home / (name + ".wall"), bytes));
        const ProgramResult r = Pinwall({"--shot", home / (name + ".png"), "--grid", "0", home / (name + ".wall")});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return LoadPicture(home / (name + ".png"));
    };
    // The yellow of comment 2 (its strokes and pin) inside the green picture's bounds.
    auto yellowOnTheCover = [&](const Picture& p) {
        int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
        for (int y = 45; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (ChannelDistance(p.At(x, y), 0, 200, 0) <= 12)
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        int n = 0;
        for (int y = y0 + 2; y < y1 - 2; ++y)
            for (int x = x0 + 2; x < x1 - 2; ++x)
                if (ChannelDistance(p.At(x, y), kYellow[0], kYellow[1], kYellow[2]) <= 60) ++n;
        return x1 > x0 ? n : -1;
    };
    const Picture under = shot("under", false);
    EXPECT_EQ(yellowOnTheCover(under), 0) << "the comment's strokes and pin under the picture";
    const Picture above = shot("above", true);
    EXPECT_GT(yellowOnTheCover(above), 30) << "brought to front, the model shows its comments again";
}

}  // namespace
}  // namespace pinwall::test
