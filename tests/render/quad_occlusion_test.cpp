#include "render/quad_occlusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace pinwall {
namespace {

QuadInstance Quad(float cx, float cy, float w, float h, float angle) {
    QuadInstance q{};
    q.centre[0] = cx, q.centre[1] = cy;
    q.half[0] = w / 2, q.half[1] = h / 2;
    q.rot[0] = std::cos(angle), q.rot[1] = std::sin(angle);
    q.alpha = 1;
    return q;
}

bool Inside(const QuadInstance& q, float x, float y) {
    const float dx = x - q.centre[0], dy = y - q.centre[1];
    return std::fabs(q.rot[0] * dx + q.rot[1] * dy) < q.half[0] && std::fabs(q.rot[0] * dy - q.rot[1] * dx) < q.half[1];
}

bool InClip(const QuadInstance& q, float x, float y) {
    return x > q.clip[0] && y > q.clip[1] && x < q.clip[2] && y < q.clip[3];
}

struct Cut {
    std::vector<QuadInstance> out;
    std::vector<uint32_t> pieces;
    // The pieces of quad i.
    std::vector<QuadInstance> Of(size_t i) const {
        size_t at = 0;
        for (size_t k = 0; k < i; ++k) at += pieces[k];
        return {out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + pieces[i])};
    }
};

Cut CutAll(const std::vector<QuadInstance>& quads, const std::vector<uint8_t>& opaque, int w, int h) {
    Cut c;
    CutHiddenQuads(quads, opaque, w, h, c.out, c.pieces);
    return c;
}

// Every sample point of every quad that no opaque quad after it covers is still inside one of its
// pieces, and no two pieces of a quad overlap; the pieces also keep the quads' order.
void ExpectNothingVisibleLost(const std::vector<QuadInstance>& quads, const std::vector<uint8_t>& opaque,
                              const Cut& cut, int w, int h) {
    ASSERT_EQ(cut.pieces.size(), quads.size());
    const float offsets[4][2] = {{0.375f, 0.125f}, {0.875f, 0.375f}, {0.125f, 0.625f}, {0.625f, 0.875f}};
    int lost = 0, doubled = 0;
    for (size_t i = 0; i < quads.size(); ++i) {
        const std::vector<QuadInstance> pieces = cut.Of(i);
        for (const QuadInstance& p : pieces) EXPECT_EQ(p.centre[0], quads[i].centre[0]) << "out of order at " << i;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (const auto& o : offsets) {
                    const float sx = static_cast<float>(x) + o[0], sy = static_cast<float>(y) + o[1];
                    if (!Inside(quads[i], sx, sy)) continue;
                    int in = 0;
                    for (const QuadInstance& p : pieces) in += InClip(p, sx, sy);
                    doubled += in > 1;
                    if (in > 0) continue;
                    bool hidden = false;
                    for (size_t j = i + 1; j < quads.size() && !hidden; ++j)
                        hidden = opaque[j] && Inside(quads[j], sx, sy);
                    lost += !hidden;
                }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(doubled, 0);
}

TEST(QuadOcclusion, WhatOpaqueQuadsAboveHideIsLeftOutAndNothingElse) {
    // A big picture, a translucent card over it, an opaque picture over both, turned.
    const std::vector<QuadInstance> quads = {Quad(100, 60, 160, 100, 0), Quad(100, 60, 36, 36, 0),
                                             Quad(110, 60, 90, 70, 0.3f)};
    const std::vector<uint8_t> opaque = {1, 0, 1};
    const Cut cut = CutAll(quads, opaque, 240, 140);
    ExpectNothingVisibleLost(quads, opaque, cut, 240, 140);
    EXPECT_EQ(cut.pieces[2], 1u);
    EXPECT_EQ(cut.Of(2)[0].clip[0], -kUnclipped) << "the top quad is drawn whole";
    EXPECT_GT(cut.pieces[0], 1u) << "the big picture is cut around the hole";
    EXPECT_EQ(cut.pieces[1], 0u) << "the card lies wholly under the turned picture";

    // Only an opaque quad hides anything: a translucent one over a picture leaves it whole.
    const Cut see = CutAll({Quad(100, 60, 40, 40, 0), Quad(100, 60, 160, 100, 0)}, {1, 0}, 240, 140);
    EXPECT_EQ(see.pieces, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(see.out[0].clip[2], kUnclipped);
}

TEST(QuadOcclusion, RandomPilesLoseNoVisibleSample) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(-20, 180), size(4, 90), turn(-0.6f, 0.6f);
    for (int pile = 0; pile < 12; ++pile) {
        std::vector<QuadInstance> quads;
        std::vector<uint8_t> opaque;
        for (int i = 0; i < 30; ++i) {
            quads.push_back(Quad(at(random), at(random), size(random), size(random), i % 4 == 0 ? 0.0f : turn(random)));
            opaque.push_back(i % 5 != 3);
        }
        const Cut cut = CutAll(quads, opaque, 163, 150);  // not a whole number of cells
        SCOPED_TRACE(pile);
        ExpectNothingVisibleLost(quads, opaque, cut, 163, 150);
    }
}

TEST(QuadOcclusion, APileOfPicturesDrawsFarFewerPixels) {
    // Pictures laid over one another like a pile on a board: most of each lies under the next.
    std::vector<QuadInstance> quads;
    for (int i = 0; i < 400; ++i)
        quads.push_back(Quad(static_cast<float>((i * 37) % 320), static_cast<float>((i * 53) % 200), 48, 36,
                             0.01f * static_cast<float>(i % 30)));
    const std::vector<uint8_t> opaque(quads.size(), 1);
    const Cut cut = CutAll(quads, opaque, 320, 200);
    double before = 0, after = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const float sx = static_cast<float>(x) + 0.5f, sy = static_cast<float>(y) + 0.5f;
            for (size_t i = 0; i < quads.size(); ++i) before += Inside(quads[i], sx, sy);
            for (const QuadInstance& p : cut.out) after += Inside(p, sx, sy) && InClip(p, sx, sy);
        }
    EXPECT_LT(after, 0.5 * before);
    EXPECT_GE(after, 320.0 * 200.0 * 0.99);
}

TEST(QuadOcclusion, QuadsItCannotReasonAboutAreDrawnWhole) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Off the target, not finite, or cut into too many pieces: each is passed on unclipped.
    std::vector<QuadInstance> quads = {Quad(-500, 50, 20, 20, 0), Quad(nan, 50, 20, 20, 0),
                                       Quad(2000, 1000, 4000, 2000, 0)};
    std::vector<uint8_t> opaque = {1, 1, 0};
    for (int y = 0; y < 64; ++y)  // a checkerboard of opaque cell-sized squares over the big quad
        for (int x = y % 2; x < 64; x += 2) {
            quads.push_back(Quad((static_cast<float>(x) + 0.5f) * kOcclusionCell,
                                 (static_cast<float>(y) + 0.5f) * kOcclusionCell, kOcclusionCell + 2.0f,
                                 kOcclusionCell + 2.0f, 0));
            opaque.push_back(1);
        }
    quads.push_back(Quad(50, 50, 400, 400, 0));  // and everything under one that covers all
    opaque.push_back(1);
    const Cut cut = CutAll(quads, opaque, 512, 512);
    EXPECT_EQ(cut.pieces[0], 1u);
    EXPECT_EQ(cut.pieces[1], 1u);
    EXPECT_EQ(cut.pieces[2], 1u) << "a checkerboard would cut it into thousands";
    EXPECT_EQ(cut.Of(2)[0].clip[2], kUnclipped);
    EXPECT_EQ(cut.pieces[3], 0u) << "the first square lies under the last quad";
}

}  // namespace
}  // namespace pinwall
