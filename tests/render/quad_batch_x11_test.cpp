// Quads gathered into batches still land in the order they were asked for: across texture changes,
// colour quads, strokes and models, and only once flushed. What opaque pictures hide is left out
// without changing what shows.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "board/board.h"
#include "board/stroke_data.h"
#include "formats/settings.h"
#include "media/model/model_data.h"
#include "render/board_drawing.h"
#include "render/offscreen_target.h"
#include "render/renderer.h"

namespace pinwall {
namespace {

struct Target {
    GLFWwindow* window = nullptr;
    OffscreenTarget offscreen;
    bool ok = false;
    explicit Target(bool withStencil = false) {
        if (!glfwInit()) return;
        window = CreateHiddenGlWindow(64, 64, "quads");
        ok = window && CreateOffscreenTarget(offscreen, 240, 100, 0, withStencil);
    }
    ~Target() {
        if (window) {
            DestroyOffscreenTarget(offscreen);
            glfwDestroyWindow(window);
        }
        glfwTerminate();
    }
    // The pixel at (x, y) from the top.
    std::vector<int> At(int x, int y) const {
        uint8_t px[4] = {};
        glReadPixels(x, 100 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2]};
    }
};

GpuTexture Flat(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px;
    for (int i = 0; i < 4; ++i) px.insert(px.end(), {r, g, b, 255});
    GpuTexture t;
    UploadPicture(t, 2, 2, px.data());
    return t;
}

// A model of one triangle of the colour given.
ModelData Triangle(Rgba colour) {
    ModelData data;
    data.vertices = {{-1, -1, 0, 0, 0, 1, 0, 0}, {1, -1, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0.5f, 1}};
    data.indices = {0, 1, 2};
    data.subMeshes = {SubMesh{0, 3, colour, -1}};
    return data;
}

TEST(QuadBatch, QuadsKeepTheirOrderAcrossTexturesColoursAndStrokes) {
    Target target;
    if (!target.ok) GTEST_SKIP() << "no OpenGL 4.5 context";
    Renderer r;
    ASSERT_TRUE(r.Init("#version 450 core"));
    GpuTexture red = Flat(255, 0, 0), blue = Flat(0, 0, 255);
    r.BeginFrame(240, 100, 1.0f);
    r.ClearTarget({0, 0, 0, 1});

    const UvRect4 whole;
    r.DrawTexturedQuad(red, {50, 50, 80, 80, 0}, whole, 1, 0);             // x 10..90
    r.DrawColourQuad({70, 50, 40, 40, 0}, {0, 1, 0, 1}, {0, 1, 0, 1}, 0);  // green over it, x 50..90
    r.DrawTexturedQuad(blue, {90, 50, 40, 40, 0}, whole, 1, 0);            // blue over both, x 70..110
    for (int i = 0; i < 50; ++i)                                           // one texture, many quads
        r.DrawTexturedQuad(red, {150, 50, 40, 40, 0}, whole, 1, 0);
    r.DrawStrokes({{{130, 50}, {170, 50}, 4, {1, 1, 1, 1}}}, false);  // a white line over them
    r.DrawTexturedQuad(blue, {210, 20, 20, 20, 0}, whole, 1, 0);
    r.DrawTexturedQuad(red, {210, 25, 20, 10, 0}, whole, 1, 0);  // red over the blue's middle

    r.DrawTexturedQuad(blue, {168, 50, 6, 10, 0}, whole, 1, 0);  // over the line's end

    // Nothing is drawn before the flush, whatever the textures, the line included.
    EXPECT_EQ(target.At(210, 25), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(target.At(150, 50), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(r.quadBatch.size(), 56u);
    EXPECT_EQ(r.drawRuns.size(), 8u);  // red, colour, blue, red, the line, blue, red, blue
    r.Flush();
    EXPECT_TRUE(r.quadBatch.empty());

    EXPECT_EQ(target.At(30, 50), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(target.At(60, 50), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(target.At(80, 50), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(target.At(100, 50), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(target.At(150, 40), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(target.At(150, 50), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(target.At(210, 13), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(target.At(210, 25), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(target.At(168, 50), (std::vector<int>{0, 0, 255}));  // the line under the quad after it
    EXPECT_EQ(target.At(5, 5), (std::vector<int>{0, 0, 0}));

    // A quad wholly outside the target is never gathered.
    r.DrawColourQuad({-500, -500, 10, 10, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, 0);
    EXPECT_TRUE(r.quadBatch.empty());

    // The next frame starts from a fresh buffer and draws the same.
    r.BeginFrame(240, 100, 1.0f);
    r.ClearTarget({0, 0, 0, 1});
    r.DrawColourQuad({120, 50, 240, 100, 0}, {1, 1, 0, 1}, {1, 1, 0, 1}, 0);
    r.Flush();
    EXPECT_EQ(target.At(200, 90), (std::vector<int>{255, 255, 0}));

    ReleaseTexture(red);
    ReleaseTexture(blue);
    r.Destroy();
}

TEST(QuadBatch, GreyPicturesAreDrawnAndReadAsGrey) {
    Target target;
    if (!target.ok) GTEST_SKIP() << "no OpenGL 4.5 context";
    Renderer r;
    ASSERT_TRUE(r.Init("#version 450 core"));
    const uint8_t levels[4] = {30, 90, 150, 210};  // 2 x 2
    GpuTexture grey;
    ASSERT_TRUE(UploadGreyPicture(grey, 2, 2, levels));
    EXPECT_TRUE(grey.grey);
    uint8_t texel[4] = {};
    ASSERT_TRUE(ReadTexel(grey, 1, 1, texel));
    EXPECT_EQ(std::vector<int>(texel, texel + 4), (std::vector<int>{210, 210, 210, 255}));
    std::vector<uint8_t> all;
    ASSERT_TRUE(ReadTexture(grey, all));
    EXPECT_EQ(all, (std::vector<uint8_t>{30, 30, 30, 255, 90, 90, 90, 255, 150, 150, 150, 255, 210, 210, 210, 255}));

    r.BeginFrame(240, 100, 1.0f);
    r.ClearTarget({0, 0, 0, 1});
    r.DrawTexturedQuad(grey, {120, 50, 100, 100, 0}, {}, 1, 0);  // x 70..170
    r.Flush();
    // Drawn 50 times its size: each texel's centre shows its own level.
    for (const auto& [x, y, level] : {std::tuple{95, 25, 30}, {145, 25, 90}, {95, 75, 150}, {145, 75, 210}}) {
        const std::vector<int> c = target.At(x, y);
        EXPECT_EQ(c[0], c[1]);
        EXPECT_EQ(c[1], c[2]);
        EXPECT_NEAR(c[0], level, 3) << x << ", " << y;
    }
    ReleaseTexture(grey);
    EXPECT_FALSE(grey.grey);
    r.Destroy();
}

// An opaque picture at full strength replaces what is under it without blending; at half
// strength, with rounded corners or with translucent texels it still blends, and switching
// between the two keeps the order the quads were asked for.
TEST(QuadBatch, OpaquePicturesReplaceWhatIsUnderThemAndTheRestStillBlends) {
    Target target;
    if (!target.ok) GTEST_SKIP() << "no OpenGL 4.5 context";
    Renderer r;
    ASSERT_TRUE(r.Init("#version 450 core"));
    GpuTexture red = Flat(255, 0, 0);
    red.opaque = true;
    std::vector<uint8_t> px;
    for (int i = 0; i < 4; ++i) px.insert(px.end(), {0, 0, 255, 128});
    GpuTexture halfBlue;
    UploadPicture(halfBlue, 2, 2, px.data());
    r.BeginFrame(240, 100, 1.0f);
    r.ClearTarget({0, 1, 0, 1});

    const UvRect4 whole;
    r.DrawTexturedQuad(red, {30, 50, 40, 40, 0}, whole, 1, 0);        // opaque: replaces the green
    r.DrawTexturedQuad(red, {90, 50, 40, 40, 0}, whole, 0.5f, 0);     // half strength: blends
    r.DrawTexturedQuad(red, {150, 50, 40, 40, 0.3f}, whole, 1, 0);    // turned, opaque
    r.DrawTexturedQuad(halfBlue, {150, 50, 10, 10, 0}, whole, 1, 0);  // translucent over it
    r.DrawTexturedQuad(red, {210, 50, 40, 40, 0}, whole, 1, 12);      // rounded corners blend
    r.Flush();

    EXPECT_EQ(target.At(30, 50), (std::vector<int>{255, 0, 0}));
    const std::vector<int> half = target.At(90, 50);
    EXPECT_NEAR(half[0], 128, 2);
    EXPECT_NEAR(half[1], 127, 2);
    EXPECT_EQ(target.At(160, 50), (std::vector<int>{255, 0, 0}));
    const std::vector<int> over = target.At(150, 50);
    EXPECT_NEAR(over[0], 127, 2);
    EXPECT_NEAR(over[2], 128, 2);
    EXPECT_EQ(target.At(210, 50), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(target.At(191, 31), (std::vector<int>{0, 255, 0})) << "the rounded corner shows what is under it";
    EXPECT_EQ(target.At(5, 5), (std::vector<int>{0, 255, 0}));

    ReleaseTexture(red);
    ReleaseTexture(halfBlue);
    r.Destroy();
}

// A pile of pictures, opaque and translucent, turned and upright, with lines and models on cards
// among them, drawn as one batch (where what opaque pictures hide is left out) and one picture at
// a time (where nothing can be): with four samples a pixel, as the board is drawn, the two
// pictures match. The pieces a hidden picture is cut into meet without a crack; only a sample
// lying within a hair of a cut picture's own edge may fall the other way, as the rasteriser rounds
// the pieces' corners.
TEST(QuadBatch, LeavingOutWhatOpaquePicturesHideChangesNothingThatShows) {
    Target target;
    if (!target.ok) GTEST_SKIP() << "no OpenGL 4.5 context";
    OffscreenTarget samples;
    ASSERT_TRUE(CreateOffscreenTarget(samples, 240, 100, 4, true));
    Renderer r;
    ASSERT_TRUE(r.Init("#version 450 core"));
    // A picture with texels of many colours, so that a shifted texture read would show.
    std::vector<uint8_t> px;
    for (int i = 0; i < 32 * 32; ++i)
        px.insert(px.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13), static_cast<uint8_t>(i), 255});
    GpuTexture photo;
    ASSERT_TRUE(UploadPicture(photo, 32, 32, px.data()));
    photo.opaque = true;
    for (int i = 0; i < 32 * 32; ++i) px[4 * i + 3] = static_cast<uint8_t>(i % 200 + 40);
    GpuTexture veil;
    ASSERT_TRUE(UploadPicture(veil, 32, 32, px.data()));
    GpuModel model;
    ASSERT_TRUE(UploadModel(model, Triangle({0.9f, 0.3f, 0.6f, 1}), nullptr));

    std::vector<CardBox> boxes;
    for (int i = 0; i < 60; ++i)
        boxes.push_back({static_cast<float>((i * 37) % 240), static_cast<float>((i * 53) % 100),
                         18.0f + static_cast<float>(i % 5) * 9, 14.0f + static_cast<float>(i % 3) * 11,
                         0.07f * static_cast<float>(i % 9)});
    auto draw = [&](bool oneByOne) {
        r.BeginFrame(240, 100, 1.0f);
        r.ClearTarget({0.2f, 0.3f, 0.4f, 1});
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (i % 13 == 6) {  // a model on its translucent card, as the board draws one
                r.DrawQuad(boxes[i], {0.2f, 0.2f, 0.2f, 1}, {0.1f, 0.1f, 0.1f, 1}, 4, 0, {}, 0.6f);
                r.DrawModel(model, boxes[i], 4, ModelView{}, {1, 1, 1, 1});
            } else if (i % 7 == 3)
                r.DrawTexturedQuad(veil, boxes[i], {}, 1, 0);
            else if (i % 11 == 5)
                r.DrawTexturedQuad(photo, boxes[i], {}, 1, 6);  // rounded corners
            else
                r.DrawTexturedQuad(photo, boxes[i], {}, 1, 0);
            // Now and then a line across the pile: what is gathered before it is still cut by
            // pictures gathered after it, and the line keeps its place between them.
            if (i % 10 == 4) {
                const float y = static_cast<float>(i);
                r.DrawStrokes({{{10, y + 10}, {230, 90 - y}, 2.5f, {1, 0.9f, 0.2f, 0.7f}}}, false);
            }
            if (oneByOne) r.Flush();
        }
        r.Flush();
        ResolveOffscreenTarget(samples, target.offscreen);
        std::vector<uint8_t> out;
        ReadOffscreenTarget(target.offscreen, out);
        glBindFramebuffer(GL_FRAMEBUFFER, samples.fbo);
        return out;
    };
    // Whether the pixel at (x, y) from the top straddles the edge of a picture.
    auto onAnEdge = [&](int x, int y) {
        for (const CardBox& b : boxes) {
            const float dx = static_cast<float>(x) + 0.5f - b.cx, dy = static_cast<float>(y) + 0.5f - b.cy;
            const float c = std::cos(b.angle), s = std::sin(b.angle);
            const float u = std::fabs(c * dx + s * dy) - b.w / 2, v = std::fabs(c * dy - s * dx) - b.h / 2;
            if (std::max(u, v) > -0.75f && std::max(u, v) < 0.75f) return true;
        }
        return false;
    };
    const std::vector<uint8_t> cut = draw(false);
    const std::vector<uint8_t> whole = draw(true);
    int differing = 0, inside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 240; ++x) {
            const size_t at = 4 * (static_cast<size_t>(y) * 240 + x);
            int d = 0;
            for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(cut[at + k] - whole[at + k]));
            if (d <= 1) continue;
            ++differing;
            if (!onAnEdge(x, y)) ++inside;
        }
    EXPECT_EQ(inside, 0) << "pixels away from every edge differ";
    EXPECT_LE(differing, 24) << "of 24000";

    ReleaseTexture(photo);
    ReleaseTexture(veil);
    ReleaseModel(model);
    r.Destroy();
    DestroyOffscreenTarget(samples);
}

// A translucent stroke batch covers each pixel once however its segments overlap, and every batch
// draws over the ones before it: after hundreds of batches, and after a model card, whose mask is
// drawn into the same stencil.
TEST(QuadBatch, EveryTwoPassStrokeBatchDrawsOverTheOnesBefore) {
    Target target(true);
    if (!target.ok) GTEST_SKIP() << "no OpenGL 4.5 context";
    Renderer r;
    ASSERT_TRUE(r.Init("#version 450 core"));
    r.BeginFrame(240, 100, 1.0f);
    r.ClearTarget({0, 0, 0, 1});
    const Rgba halfWhite{1, 1, 1, 0.5f};
    auto cross = [&](float x) {
        // Two segments crossing at (x, 50).
        r.DrawStrokes({{{x - 10, 50}, {x + 10, 50}, 4, halfWhite}, {{x, 40}, {x, 60}, 4, halfWhite}}, true);
    };
    // Strokes are gathered: what was asked for so far is drawn before a pixel is read.
    auto at = [&](int x, int y) {
        r.Flush();
        return target.At(x, y);
    };
    cross(30);
    const int once = at(30, 50)[0];
    EXPECT_NEAR(once, 128, 2) << "a crossing is blended once within a batch";
    cross(30);
    const int twice = at(30, 50)[0];
    EXPECT_NEAR(twice, 191, 2) << "the second batch draws over the first";

    for (int i = 0; i < 300; ++i) cross(90);  // more batches than the stencil has values
    cross(150);
    EXPECT_NEAR(at(150, 50)[0], 128, 2);
    EXPECT_GE(at(90, 50)[0], 250);

    // A model card masks the stencil under it; strokes over the card still show, the first batch
    // of a frame among them.
    r.BeginFrame(240, 100, 1.0f);
    r.ClearTarget({0, 0, 0, 1});
    GpuModel model;
    ASSERT_TRUE(UploadModel(model, Triangle({0, 0, 1, 1}), nullptr));
    r.DrawModel(model, {210, 50, 50, 50, 0}, 4, ModelView{}, {1, 1, 1, 1});
    const int under = at(210, 75)[0];
    cross(210);
    r.DrawStrokes({{{195, 75}, {225, 75}, 4, halfWhite}}, true);
    EXPECT_GT(at(210, 75)[0], under + 60) << "a stroke over a model card is drawn";
    EXPECT_GT(at(210, 50)[0], 100);
    ReleaseModel(model);
    r.Destroy();
}

TEST(QuadBatch, MarksKeepTheirPlaceTheirClipAndAreHiddenByOpaquePicturesAbove) {
    Target target;
    if (!target.ok) GTEST_SKIP() << "no OpenGL 4.5 context";
    Renderer r;
    ASSERT_TRUE(r.Init("#version 450 core"));
    const GpuTexture white = Flat(255, 255, 255);
    GpuTexture red = Flat(255, 0, 0);
    red.opaque = true;
    r.BeginFrame(240, 100, 1.0f);
    r.ClearTarget({0, 0, 0, 1});
    const Rect whole{-kUnclipped, -kUnclipped, kUnclipped, kUnclipped};
    // A glyph-like quad tinted green, half covered by an opaque picture drawn after it.
    r.DrawTintedQuad({40, 50, 40, 40, 0}, {0, 1, 0, 1}, white.name, {}, whole);
    r.DrawTexturedQuad(red, {50, 50, 20, 40, 0}, {}, 1.0f, 0);
    // A blue triangle cut at x 140, and a tinted quad cut at x 200.
    const uint32_t blue = 0xFFFF0000u;  // RGBA8, red in the lowest byte
    const MarkVertex tri[3] = {{110, 20, 0.5f, 0.5f, blue}, {170, 50, 0.5f, 0.5f, blue}, {110, 80, 0.5f, 0.5f, blue}};
    r.DrawMarkTriangles(tri, 3, white.name, {0, 0, 140, 100});
    r.DrawTintedQuad({200, 50, 30, 30, 0}, {1, 1, 0, 0.5f}, white.name, {}, {0, 0, 200, 100});
    r.Flush();
    EXPECT_EQ(target.At(30, 50), (std::vector<int>{0, 255, 0})) << "the tinted quad";
    EXPECT_EQ(target.At(50, 50), (std::vector<int>{255, 0, 0})) << "the picture above hides it";
    EXPECT_EQ(target.At(125, 50), (std::vector<int>{0, 0, 255})) << "the triangle";
    EXPECT_EQ(target.At(150, 50), (std::vector<int>{0, 0, 0})) << "cut at its clip";
    const std::vector<int> half = target.At(195, 50);
    EXPECT_NEAR(half[0], 128, 2) << "a translucent tint blends";
    EXPECT_NEAR(half[2], 0, 2);
    EXPECT_EQ(target.At(205, 50), (std::vector<int>{0, 0, 0}));
    r.Destroy();
}

TEST(QuadBatch, ATranslucentStrokeCrossingItselfIsDrawnOncePerPixel) {
    Target target(true);
    if (!target.ok) GTEST_SKIP() << "no OpenGL 4.5 context";
    Renderer r;
    ASSERT_TRUE(r.Init("#version 450 core"));
    Board board;
    board.camera.viewW = 240, board.camera.viewH = 100;  // window (120, 50) shows board (0, 0)
    Item drawing;
    drawing.kind = ItemKind::Drawing;
    drawing.x = drawing.y = -40;
    drawing.w = drawing.h = 80;
    auto stroke = std::make_shared<StrokeData>();
    stroke->points = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};  // both diagonals, crossing in the middle
    stroke->colour = {1, 1, 1, 0.5f};
    stroke->width = 8;
    stroke->refWidth = stroke->refHeight = 80;
    drawing.strokes = stroke;
    board.Add(drawing);
    Settings settings;
    settings.background = {0, 0, 0, 1};
    settings.grid = 0;
    settings.boardFrame = false;
    r.BeginFrame(240, 100, 1.0f);
    DrawBoard(r, board, {&settings, 1.0f, 0.0f});
    EXPECT_NEAR(target.At(100, 30)[0], 128, 3) << "on one diagonal";
    EXPECT_NEAR(target.At(120, 50)[0], 128, 3) << "where the diagonals cross";
    r.Destroy();
}

}  // namespace
}  // namespace pinwall
