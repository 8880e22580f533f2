// Segments made from strokes: the line styles and arrow heads, and what a stroke of a million
// points costs to draw.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/stroke_data.h"
#include "formats/board_file.h"
#include "render/stroke_geometry.h"

namespace pinwall {
namespace {

constexpr Rgba kInk{1, 0, 0, 1};

TEST(BuildStrokeSegments, LineStylesAlongTheArcLength) {
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        uint8_t style;
        size_t segments;
    };
    const Case cases[] = {
        {"no points draw nothing", {}, 0, 0},
        {"one point is a dot", {{5, 5}}, 1, 1},
        {"solid: one segment per pair", {{0, 0}, {10, 0}, {10, 10}}, 0, 2},
        // Dash 6, gap 4.5 at radius 1: dashes start at 0, 10.5, 21, 31.5 along 40 units.
        {"dashed over two segments", {{0, 0}, {20, 0}, {20, 20}}, 1, 4},
        {"dashed shorter than a dash is one solid piece", {{0, 0}, {4, 0}}, 1, 1},
        // Dots every 3.4 units from 0 to 20.4 (20.4 <= 20 + 0.001 is false): 6 dots.
        {"dotted", {{0, 0}, {20, 0}}, 2, 6},
        {"dotted of length 0 is one dot", {{3, 3}, {3, 3}}, 2, 1},
    };
    for (const Case& c : cases) {
        std::vector<StrokeSegment> out;
        BuildStrokeSegments(c.points, 1.0f, kInk, c.style, 0, out);
        EXPECT_EQ(out.size(), c.segments) << c.name;
        for (const StrokeSegment& s : out) EXPECT_EQ(s.radius, 1.0f) << c.name;
    }
    // The second dash runs from 10.5 to 16.5 on the first leg, the third from 21 to 27 on the
    // second.
    std::vector<StrokeSegment> dashes;
    BuildStrokeSegments({{0, 0}, {20, 0}, {20, 20}}, 1.0f, kInk, 1, 0, dashes);
    ASSERT_EQ(dashes.size(), 4u);
    EXPECT_NEAR(dashes[1].a.x, 10.5f, 1e-4f);
    EXPECT_NEAR(dashes[1].b.x, 16.5f, 1e-4f);
    EXPECT_NEAR(dashes[2].a.x, 20.0f, 1e-4f);
    EXPECT_NEAR(dashes[2].a.y, 1.0f, 1e-4f);
    EXPECT_NEAR(dashes[2].b.y, 7.0f, 1e-4f);
}

TEST(BuildStrokeSegments, ArrowHeadBaseAtHalfTheLengthOfAShortArrow) {
    // An arrow 10 units long around a corner: the head is min(10 / 2, max(8, 7)) = 5 long, so
    // its base is the corner (5, 0) and the barbs of the head at (5, 5) open around the -y axis.
    std::vector<StrokeSegment> out;
    BuildStrokeSegments({{0, 0}, {5, 0}, {5, 5}}, 1.0f, kInk, 0, 3, out);
    ASSERT_EQ(out.size(), 6u);  // two pieces, two barbs at the end, two at the start
    const float along = 7.0f * std::cos(0.48f), across = 7.0f * std::sin(0.48f);
    for (int i : {2, 3}) {
        EXPECT_EQ(out[i].a.x, 5.0f);
        EXPECT_EQ(out[i].a.y, 5.0f);
        EXPECT_NEAR(out[i].b.y, 5.0f - along, 1e-4f);
        EXPECT_NEAR(std::fabs(out[i].b.x - 5.0f), across, 1e-4f);
    }
    EXPECT_NEAR(out[2].b.x + out[3].b.x, 10.0f, 1e-4f);
    // The start's head points from (5, 0) back to (0, 0).
    for (int i : {4, 5}) {
        EXPECT_EQ(out[i].a.x, 0.0f);
        EXPECT_NEAR(out[i].b.x, along, 1e-4f);
    }
}

TEST(BuildStrokeSegments, PiecesOffTheViewAreLeftOutWithoutMovingTheDashes) {
    std::vector<Vec2> line;
    for (int i = 0; i <= 1000; ++i) line.push_back({float(i * 10), 0});
    std::vector<StrokeSegment> all, clipped;
    BuildStrokeSegments(line, 1.0f, kInk, 1, 0, all);
    BuildStrokeSegments(line, 1.0f, kInk, 1, 0, clipped, StrokeClip{4000, -10, 4100, 10});
    ASSERT_FALSE(clipped.empty());
    EXPECT_LT(clipped.size(), 20u);
    // Every piece drawn lies on a dash of the unclipped stroke.
    for (const StrokeSegment& s : clipped) {
        bool within = false;
        for (const StrokeSegment& d : all) within |= s.a.x >= d.a.x - 1e-3f && s.b.x <= d.b.x + 1e-3f;
        EXPECT_TRUE(within) << s.a.x << " .. " << s.b.x;
    }
}

Item DrawingOf(std::shared_ptr<const StrokeData> stroke, Rect box) {
    Item d;
    d.kind = ItemKind::Drawing;
    d.x = box.x0;
    d.y = box.y0;
    d.w = box.Width();
    d.h = box.Height();
    d.strokes = std::move(stroke);
    return d;
}

TEST(AppendStrokeSegments, AFlippedDrawingIsMirroredArrowHeadsIncluded) {
    auto stroke = std::make_shared<StrokeData>();
    stroke->points = {{0, 0.5f}, {1, 0.5f}};
    stroke->arrows = 1;
    stroke->width = 2;
    Camera cam;
    cam.viewW = 400, cam.viewH = 400;
    cam.x = 50, cam.y = 50;
    Item d = DrawingOf(stroke, {0, 0, 100, 100});
    StrokeScratch scratch;
    std::vector<StrokeSegment> plain, flipped;
    AppendStrokeSegments(d, *stroke, nullptr, cam, scratch, plain);
    d.flipX = true;
    AppendStrokeSegments(d, *stroke, nullptr, cam, scratch, flipped);
    ASSERT_EQ(plain.size(), 3u);
    ASSERT_EQ(flipped.size(), 3u);
    EXPECT_FLOAT_EQ(plain[1].a.x, 250);    // the tip at the right end
    EXPECT_FLOAT_EQ(flipped[1].a.x, 150);  // the tip at the left end
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(plain[i].a.x + flipped[i].a.x, 400, 1e-3f);
        EXPECT_NEAR(plain[i].b.x + flipped[i].b.x, 400, 1e-3f);
    }
}

// A million points on a spiral of twenty turns: the thinned levels together hold fewer points than the
// stroke, and a frame draws what the screen can show, not a segment per point.
TEST(AppendStrokeSegments, AMillionPointsCostAFewBytesEachAndFewSegments) {
    constexpr size_t kPoints = 1000000;
    auto stroke = std::make_shared<StrokeData>();
    stroke->points.reserve(kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
        const float t = float(i) / kPoints;
        const float a = t * 125.0f, r = 0.05f + 0.45f * t;
        stroke->points.push_back({0.5f + r * std::cos(a), 0.5f + r * std::sin(a)});
    }
    stroke->refWidth = stroke->refHeight = 800;  // drawn at the size it is shown: 4 units wide
    const StrokeDetail detail = BuildStrokeDetail(stroke->points);
    ASSERT_FALSE(detail.levels.empty());
    EXPECT_LE(detail.Bytes(), kPoints * sizeof(Vec2) + 4096);
    for (size_t k = 1; k < detail.levels.size(); ++k)
        EXPECT_LE(2 * detail.levels[k].size(), detail.levels[k - 1].size());

    struct View {
        const char* name;
        float zoom;
        size_t maxSegments;
    };
    // The drawing is 800 units wide on a 1920 x 1080 view.
    const View views[] = {
        {"whole drawing on screen", 1.0f, 100000},
        {"far out", 0.02f, 2000},
        {"close in: most of it off the view", 64.0f, 20000},
    };
    StrokeScratch scratch;
    Item d = DrawingOf(stroke, {-400, -400, 400, 400});
    for (const View& v : views) {
        Camera cam;
        cam.viewW = 1920, cam.viewH = 1080;
        cam.x = 100, cam.y = 0;
        cam.zoom = v.zoom;
        std::vector<StrokeSegment> out;
        AppendStrokeSegments(d, *stroke, &detail, cam, scratch, out);
        EXPECT_GT(out.size(), 0u) << v.name;
        EXPECT_LE(out.size(), v.maxSegments) << v.name;
        // Per point: the stored point, its share of the levels, the window scratch and the
        // frame's segments and their six vertices.
        const double bytes = double(stroke->points.capacity() * sizeof(Vec2) + detail.Bytes() +
                                    scratch.window.capacity() * sizeof(Vec2) +
                                    out.size() * (sizeof(StrokeSegment) + 6 * sizeof(StrokeVertex)));
        EXPECT_LT(bytes / kPoints, 48.0) << v.name;
    }
}

// A million-point zig-zag over the whole height of its box (a scribble that fills an area, the
// worst case for thinning by distance: no point lies near the one before it). Going back and
// forth over the same segment is drawn once, so the levels shrink it and a frame makes about as
// many segments as the drawing covers columns of pixels, at every zoom.
TEST(AppendStrokeSegments, AMillionPointZigZagCostsWhatItCoversOnScreen) {
    constexpr size_t kPoints = 1000000;
    auto stroke = std::make_shared<StrokeData>();
    stroke->points.reserve(kPoints);
    for (size_t i = 0; i < kPoints; ++i) stroke->points.push_back({float(i) / kPoints, float(i % 2)});
    stroke->refWidth = stroke->refHeight = 800;
    const StrokeDetail detail = BuildStrokeDetail(stroke->points);
    ASSERT_FALSE(detail.levels.empty());
    EXPECT_LT(detail.levels.front().size(), kPoints / 8);

    struct View {
        const char* name;
        float zoom;
        size_t maxSegments;
    };
    // 800 x 800 units on a 1920 x 1080 view: the zigs are 0.0008 units apart, 0.05 window units
    // even at zoom 64, so a column of half a window unit takes at most three segments.
    const View views[] = {
        {"whole drawing on screen", 1.0f, 4 * 800},
        {"far out", 0.02f, 4 * 16},
        {"close in", 64.0f, 3 * 2 * 1920},
    };
    StrokeScratch scratch;
    Item d = DrawingOf(stroke, {-400, -400, 400, 400});
    for (const View& v : views) {
        Camera cam;
        cam.viewW = 1920, cam.viewH = 1080;
        cam.zoom = v.zoom;
        std::vector<StrokeSegment> out;
        AppendStrokeSegments(d, *stroke, &detail, cam, scratch, out);
        EXPECT_GT(out.size(), 0u) << v.name;
        EXPECT_LE(out.size(), v.maxSegments) << v.name;
    }
}

// Back over the last segment and on elsewhere: the way back is kept, so the stroke reaches on from
// where the pen really was; a true retrace twice over is drawn once.
std::vector<std::pair<float, float>> Pairs(const std::vector<Vec2>& points) {
    std::vector<std::pair<float, float>> out;
    for (Vec2 p : points) out.emplace_back(p.x, p.y);
    return out;
}

TEST(ThinStroke, ABackAndForthStretchIsDrawnOnceAndTheWayOnStartsWhereThePenWas) {
    using P = std::vector<std::pair<float, float>>;
    std::vector<Vec2> out;
    ThinStroke({{0, 0}, {10, 0}, {0, 0}, {0, 10}}, 0.5f, out);
    EXPECT_EQ(Pairs(out), (P{{0, 0}, {10, 0}, {0, 0}, {0, 10}}));
    ThinStroke({{0, 0}, {10, 0}, {0.2f, 0}, {9.9f, 0}, {0, 0.1f}, {10, 0}, {20, 0}}, 0.5f, out);
    EXPECT_EQ(Pairs(out), (P{{0, 0}, {10, 0}, {20, 0}}));
    // The mapping applies before the tolerance.
    ThinStroke({{0, 0}, {0.1f, 0}, {0.2f, 0}}, 0.5f, out, [](Vec2 p) { return Vec2{p.x * 100, p.y}; });
    EXPECT_EQ(Pairs(out), (P{{0, 0}, {10, 0}, {20, 0}}));
}

// The same stroke read back from a board file, and the cap on points per stroke.
TEST(AppendStrokeSegments, AStrokeOverThePointCapIsThinnedOnReading) {
    auto stroke = std::make_shared<StrokeData>();
    for (int i = 0; i < 1001; ++i) stroke->points.push_back({i / 1000.0f, (i % 2) * 0.5f});
    Item d = DrawingOf(stroke, {0, 0, 100, 100});
    BoardLimits limits;
    limits.strokePoints = 100;
    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(SerializeBoard({&d}), load, message, {}, limits));
    EXPECT_EQ(message, kDamagedBoardMessage);
    ASSERT_EQ(load.items.size(), 1u);
    const std::vector<Vec2>& kept = load.items[0].strokes->points;
    EXPECT_LE(kept.size(), 100u);
    EXPECT_GE(kept.size(), 90u);
    EXPECT_EQ(kept.front().x, 0.0f);
    EXPECT_EQ(kept.back().x, 1.0f);
}

}  // namespace
}  // namespace pinwall
