#include "board/stroke_simplification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/stroke_checks.h"

namespace pinwall {
namespace {

using test::FarthestFromPolyline;
using test::IsOrderedSubset;

// One million points along a line across a 2000-unit drawing, each pushed off the line by up to
// a tenth of the tolerance, and the same pen gone back over its own line at a slant: the first
// reads back as its ends, the second as its three corners.
TEST(StrokeSimplification, AMillionPointsOnALineBecomeTheirEnds) {
    constexpr size_t n = 1000000;
    const float w = 2000, h = 1000;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> jitter(-0.1f * kStrokeTolerance, 0.1f * kStrokeTolerance);
    struct Case {
        const char* name;
        size_t expected;
        Vec2 (*at)(double t);
    };
    const Case cases[] = {
        {"a straight line", 2,
         [](double t) {
             return Vec2{float(t), float(0.25 + 0.5 * t)};
         }},
        {"there and half-way back", 3,
         [](double t) {
             const double u = t < 2.0 / 3 ? t * 1.5 : 1 - (t - 2.0 / 3) * 1.5;
             return Vec2{float(u), float(u)};
         }},
    };
    for (const Case& c : cases) {
        std::vector<Vec2> stored(n);
        for (size_t i = 0; i < n; ++i) {
            const Vec2 p = c.at(double(i) / double(n - 1));
            stored[i] = {p.x + jitter(random) / w, p.y + jitter(random) / h};
        }
        std::vector<Vec2> points = stored;
        SimplifyStroke(points, w, h);
        EXPECT_EQ(points.size(), c.expected) << c.name;
        EXPECT_TRUE(IsOrderedSubset(points, stored)) << c.name;
        EXPECT_LE(FarthestFromPolyline(stored, points, w, h), kStrokeTolerance) << c.name;
    }
}

// A hand-drawn stroke: the pen's points 1.5 units apart on a wavering curve, as drawn at 100 %.
// What it shows stays: nearly every point is kept, and none that goes strays past the tolerance.
TEST(StrokeSimplification, AHandDrawnStrokeKeepsItsLook) {
    const float w = 600, h = 400;
    std::mt19937 random(3);
    std::normal_distribution<float> hand(0, 0.3f);
    std::vector<Vec2> stored;
    double x = 20, y = 200, heading = 0;
    for (int i = 0; i < 3000; ++i) {
        heading += 0.03 * std::sin(i * 0.01) + 0.002 * hand(random);
        x += 1.5 * std::cos(heading);
        y += 1.5 * std::sin(heading);
        stored.push_back({float((x + hand(random) * 0.1) / w), float((y + hand(random) * 0.1) / h)});
    }
    std::vector<Vec2> points = stored;
    SimplifyStroke(points, w, h);
    EXPECT_GE(points.size(), stored.size() * 9 / 10);
    EXPECT_EQ(points.front().x, stored.front().x);
    EXPECT_EQ(points.back().y, stored.back().y);
    EXPECT_TRUE(IsOrderedSubset(points, stored));
    EXPECT_LE(FarthestFromPolyline(stored, points, w, h), kStrokeTolerance);

    // A stroke of the pen's usual length stays as stored, even where points lie on one line.
    std::vector<Vec2> line;
    for (size_t i = 0; i < kSimplifyStrokesAbove; ++i) line.push_back({float(i) / 2000, 0.5f});
    SimplifyStroke(line, w, h);
    EXPECT_EQ(line.size(), kSimplifyStrokesAbove);
}

// A scribble where every point lies across the drawing from the one before keeps every point
// (nothing in it is hidden), and the work stays bounded: splits that peel one point at a time
// give up on the rest of the piece instead of going on for n * n steps.
TEST(StrokeSimplification, AScribbleOverAnAreaKeepsEveryPoint) {
    std::vector<Vec2> stored;
    for (int i = 0; i < 200000; ++i) stored.push_back({float(i) / 200000, float(i % 2)});
    std::vector<Vec2> points = stored;
    SimplifyStroke(points, 2000, 2000);
    EXPECT_EQ(points.size(), stored.size());
}

}  // namespace
}  // namespace pinwall
