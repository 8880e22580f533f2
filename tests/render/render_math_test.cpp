/*
 * Checks the arithmetic behind drawing with plain numbers: each test calls one function and
 * compares the result with values worked out by hand. The stroke tests append six vertices per
 * segment to a vector, so a segment's vertices are found by position. Culling, shader text and
 * camera tests look at return values alone. The camera tests go both ways between card and world,
 * projecting a point onto the card and casting a ray back from it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "board/model_camera.h"
#include "render/renderer.h"
#include "render/shader_sources.h"
#include "render/stroke_geometry.h"

namespace pinwall {
namespace {

TEST(StrokeGeometry, SixVerticesCoverTheSegmentAndItsCaps) {
    std::vector<StrokeVertex> v;
    // The segment has radius 4 and the scale is 2, so y = 20 becomes 40 and the radius 8. The quad
    // then spans x 10.5 to 229.5 and y 30.5 to 49.5.
    AppendStrokeVertices({{{10, 20}, {110, 20}, 4, {1, 0, 0, 0.5f}}}, 2.0f, v);
    ASSERT_EQ(v.size(), 6u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const StrokeVertex& p : v) {
        minX = std::min(minX, p.px), maxX = std::max(maxX, p.px);
        minY = std::min(minY, p.py), maxY = std::max(maxY, p.py);
        EXPECT_FLOAT_EQ(p.ax, 20);  // framebuffer pixels: window units times the scale
        EXPECT_FLOAT_EQ(p.bx, 220);
        EXPECT_FLOAT_EQ(p.radius, 8);
        EXPECT_FLOAT_EQ(p.a, 0.5f);
    }
    // The quad reaches radius + 1.5 pixels beyond both ends and both sides.
    EXPECT_FLOAT_EQ(minX, 20 - 9.5f);
    EXPECT_FLOAT_EQ(maxX, 220 + 9.5f);
    EXPECT_FLOAT_EQ(minY, 40 - 9.5f);
    EXPECT_FLOAT_EQ(maxY, 40 + 9.5f);
}

TEST(StrokeGeometry, ZeroLengthSegmentIsARoundDotAndThinLinesKeepHalfAPixel) {
    std::vector<StrokeVertex> v;
    // The first segment has no direction of its own, and the second is thinner than half a pixel.
    // Vertices 0 to 5 belong to the first and 6 to 11 to the second.
    AppendStrokeVertices({{{5, 5}, {5, 5}, 3, {}}, {{0, 0}, {0, 10}, 0.01f, {}}}, 1.0f, v);
    ASSERT_EQ(v.size(), 12u);
    float w = 0;
    for (int i = 0; i < 6; ++i) w = std::max(w, std::fabs(v[i].px - 5));
    EXPECT_FLOAT_EQ(w, 4.5f);  // (m, 0) direction: a square of half side r + 1.5 around the dot
    EXPECT_FLOAT_EQ(v[6].radius, 0.5f);
}

TEST(QuadCulling, RotatedQuadTouchingACornerIsDrawnOneFullyLeftIsNot) {
    const float pi = 3.14159265f;
    // A 100 x 100 box turned 45 degrees reaches 70.7 from its centre.
    EXPECT_TRUE(QuadVisible({-70, -70, 100, 100, pi / 4}, 1, 800, 600));
    // The first two numbers are the box's centre: -71 + 70.7 leaves it 0.3 short of the view. At
    // (-70, -70) the bounding box reaches 0.7 past the corner, which counts as visible although
    // the turned box itself stays outside.
    EXPECT_FALSE(QuadVisible({-71, 300, 100, 100, pi / 4}, 1, 800, 600));
    // Without rotation the reach is 50, so the right edge is at -1 here and at +1 in the next
    // line.
    EXPECT_FALSE(QuadVisible({-51, 300, 100, 100, 0}, 1, 800, 600));
    EXPECT_TRUE(QuadVisible({-49, 300, 100, 100, 0}, 1, 800, 600));
    // The left edge is (420 - 5) * 2 = 830, beyond the 800 pixel view; without the scale it would
    // be inside.
    EXPECT_FALSE(QuadVisible({420, 300, 10, 10, 0}, 2, 800, 600));  // scale 2: at 840 px
}

TEST(ShaderSources, VersionLineIsSwapped) {
    for (const ShaderSource* s : {&kQuadShader, &kBackgroundShader, &kStrokeShader, &kModelShader}) {
        for (const char* src : {s->vertex, s->fragment}) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(std::string(src).rfind("#version 460 core\n", 0), 0u);
            const std::string old = WithGlslVersion(src, "#version 450 core");
            EXPECT_EQ(old.rfind("#version 450 core\n", 0), 0u);
            EXPECT_EQ(old.size(), std::string(src).size());
        }
    }
}

TEST(ModelCamera, SphereFitsWithFivePercentMarginAndTargetProjectsToCentre) {
    // At a height of 300, width 400 makes the height the tighter direction and width 200 makes it
    // the width.
    for (float w : {400.0f, 200.0f}) {
        const CardBox card{300, 200, w, 300 * 1.0f, 0};
        ModelView view;
        view.yaw = 0.3f;
        view.pitch = -0.2f;
        ModelCamera cam = MakeModelCamera({1, 2, 3}, 2.0f, card, view);
        CardPoint c = ProjectToCard(cam, {1, 2, 3});
        ASSERT_TRUE(c.ok);
        EXPECT_NEAR(c.x, 300, 1e-3);
        EXPECT_NEAR(c.y, 200, 1e-3);
        // The sphere's silhouette in the narrower direction spans 1/1.05 of the card.
        const float dist = Length(cam.eye - Vec3{1, 2, 3});
        const float half = std::asin(2.0f / dist);  // angular radius of the sphere
        const float narrow = std::min(card.w, card.h);
        // cam.t is the tangent of half the vertical angle, and the aspect turns it into the
        // horizontal one.
        const float fitHalf = card.w < card.h ? std::atan(cam.aspect * cam.t) : std::atan(cam.t);
        EXPECT_NEAR(std::sin(half), std::sin(fitHalf) / 1.05f, 1e-4) << narrow;
    }
}

TEST(ModelCamera, RayThroughTheCentreLooksAtTheTarget) {
    ModelCamera cam = MakeModelCamera({0, 0, 0}, 1, {50, 60, 100, 80, 0.4f}, ModelView{});
    Ray r = RayThroughCard(cam, 50, 60);
    // Both vectors have length 1, so a dot product of 1 means the same direction. The card's turn
    // of 0.4 must not matter at its centre.
    const Vec3 toTarget = NormalizeOr(cam.target - cam.eye, {0, 0, 1});
    EXPECT_NEAR(Dot(r.direction, toTarget), 1.0f, 1e-5);
}

}  // namespace
}  // namespace pinwall
