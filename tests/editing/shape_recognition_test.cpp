#include "editing/shape_recognition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace pinwall {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
using Stroke = std::vector<Vec2>;

// ---- Synthetic strokes (board units, y grows downwards as on screen) ----------------------

// A repeatable jitter in -1..1.
struct Jitter {
    uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state % 20001) / 10000.0f - 1.0f;
    }
};

// The corners joined by straight pieces sampled every `spacing` units. A hand's shake is
// smooth: each point is moved by a slow wobble of up to `wobble` units in x and y.
Stroke Polyline(std::initializer_list<Vec2> corners, double spacing = 2, double wobble = 0, uint32_t seed = 7) {
    Jitter jitter{seed};
    const double phaseX = 3 * jitter.Next(), phaseY = 3 * jitter.Next();
    Stroke out;
    const Vec2* c = corners.begin();
    double walked = 0;
    const auto add = [&](double x, double y) {
        out.push_back({static_cast<float>(x + wobble * std::sin(walked / 37 + phaseX)),
                       static_cast<float>(y + wobble * std::sin(walked / 29 + phaseY))});
    };
    for (size_t k = 0; k + 1 < corners.size(); ++k) {
        const double ax = c[k].x, ay = c[k].y, dx = c[k + 1].x - ax, dy = c[k + 1].y - ay;
        const double length = std::hypot(dx, dy);
        const int steps = std::max(1, static_cast<int>(length / spacing));
        for (int i = 0; i < steps; ++i, walked += length / steps) add(ax + dx * i / steps, ay + dy * i / steps);
    }
    add(c[corners.size() - 1].x, c[corners.size() - 1].y);
    return out;
}

// An elliptic arc from `from` to `to` degrees (semi-axes a along the angle, b across it).
Stroke Arc(Vec2 c, float a, float b, float fromDeg, float toDeg, int count, float noise = 0, float angleDeg = 0,
           uint32_t seed = 11) {
    Jitter jitter{seed};
    Stroke out;
    const double turn = angleDeg * kDeg;
    for (int i = 0; i < count; ++i) {
        const double t = (fromDeg + (toDeg - fromDeg) * i / (count - 1.0)) * kDeg;
        const double x = a * std::cos(t), y = b * std::sin(t);
        out.push_back({static_cast<float>(c.x + x * std::cos(turn) - y * std::sin(turn) + noise * jitter.Next()),
                       static_cast<float>(c.y + x * std::sin(turn) + y * std::cos(turn) + noise * jitter.Next())});
    }
    return out;
}

// A five-pointed star with its tips `outer` and its inner corners `inner` from the centre.
Stroke Star(float outer, float inner) {
    Stroke corners;
    for (int i = 0; i <= 10; ++i) {
        const double r = i % 2 ? inner : outer, t = (-90 + 36 * i) * kDeg;
        corners.push_back({static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t))});
    }
    Stroke out;
    for (size_t k = 0; k + 1 < corners.size(); ++k)
        for (int i = 0; i < 20; ++i) out.push_back(corners[k] + (corners[k + 1] - corners[k]) * (i / 20.0f));
    out.push_back(corners.back());
    return out;
}

Stroke Scaled(Stroke s, float factor) {
    for (Vec2& p : s) p = p * factor;
    return s;
}

Stroke Join(Stroke a, const Stroke& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Stroke Rotated(Stroke s, Vec2 about, float degrees) {
    const float c = std::cos(degrees * static_cast<float>(kDeg)), sn = std::sin(degrees * static_cast<float>(kDeg));
    for (Vec2& p : s) {
        const Vec2 d = p - about;
        p = about + Vec2{d.x * c - d.y * sn, d.x * sn + d.y * c};
    }
    return s;
}

double Dist(Vec2 a, Vec2 b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

double DirectionDeg(Vec2 from, Vec2 to) { return std::atan2(double(to.y) - from.y, double(to.x) - from.x) / kDeg; }

void ExpectFinite(const Stroke& s) {
    for (Vec2 p : s) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// ---- Kinds and their names ----------------------------------------------------------------

TEST(ShapeKindNameTest, NamesEveryKindAndNothingElse) {
    const char* names[] = {"",        "Line",  "Ellipse", "Circle", "Triangle", "Rectangle",
                           "Rhombus", "Shape", "Check",   "Cross",  "Bend"};
    for (int kind = 0; kind <= kShapeBend; ++kind) EXPECT_STREQ(ShapeKindName(kind), names[kind]) << kind;
    EXPECT_STREQ(ShapeKindName(-1), "");
    EXPECT_STREQ(ShapeKindName(11), "");
}

// ---- Which kind a stroke becomes ----------------------------------------------------------

struct KindCase {
    const char* name;
    Stroke stroke;
    int kind;
};

void ExpectKinds(const std::vector<KindCase>& cases, float zoom = 1) {
    for (const KindCase& c : cases) {
        Stroke out;
        const int kind = RecogniseShape(c.stroke, zoom, out);
        EXPECT_EQ(kind, c.kind) << c.name << " became " << ShapeKindName(kind);
        if (kind == kShapeNone) {
            EXPECT_TRUE(out.empty()) << c.name;
        }
        ExpectFinite(out);
    }
}

TEST(RecogniseShapeTest, ClosedStrokes) {
    ExpectKinds({
        {"rough circle", Arc({300, 200}, 80, 80, 0, 355, 120, 3), kShapeCircle},
        {"circle drawn on past its start", Arc({300, 200}, 80, 80, 0, 430, 150, 2), kShapeCircle},
        {"oval left open", Arc({0, 0}, 120, 60, -90, 210, 100, 1.5f), kShapeEllipse},
        {"tilted oval", Arc({0, 0}, 120, 50, 0, 360, 100, 1, 30), kShapeEllipse},
        {"rough rectangle", Polyline({{0, 0}, {200, 0}, {200, 120}, {0, 120}, {0, 4}}, 3, 2.5f), kShapeRectangle},
        {"rotated rectangle",
         Rotated(Polyline({{0, 0}, {200, 0}, {200, 120}, {0, 120}, {0, 0}}, 3, 1.5f), {100, 60}, 25), kShapeRectangle},
        {"triangle", Polyline({{0, 150}, {90, 0}, {180, 150}, {2, 148}}, 3, 2), kShapeTriangle},
        {"rhombus", Polyline({{100, 0}, {170, 120}, {100, 240}, {30, 120}, {100, 2}}, 3, 2), kShapeRhombus},
        {"irregular quadrilateral", Polyline({{0, 0}, {220, 30}, {160, 170}, {40, 120}, {0, 0}}, 3, 1.5f), kShapeShape},
        // Near misses: closed, but no clean shape.
        {"five-pointed star", Star(100, 38), kShapeNone},
        {"figure of eight", Join(Arc({-50, 0}, 50, 50, 0, 360, 80), Arc({50, 0}, 50, 50, 180, -180, 80)), kShapeNone},
        {"heart",
         Join(Join(Arc({-40, 0}, 40, 40, 0, -180, 40), Polyline({{-80, 0}, {0, 100}, {80, 0}})),
              Arc({40, 0}, 40, 40, 0, -180, 40)),
         kShapeNone},
        {"crescent", Join(Arc({0, 0}, 80, 80, -90, 90, 60), Arc({-40, 0}, 60, 80, 90, -90, 60)), kShapeNone},
    });
}

TEST(RecogniseShapeTest, OpenStrokes) {
    ExpectKinds({
        {"shaky straight line", Polyline({{0, 0}, {300, 40}}, 3, 2.5f), kShapeLine},
        {"line with a round hook",
         Join(Polyline({{0, 0}, {200, 0}}),
              Join(Arc({200, 14}, 14, 14, -90, 90, 30), Polyline({{200, 28}, {160, 28}}))),
         kShapeBend},
        {"corner with straight legs", Polyline({{0, 0}, {200, 0}, {200, 150}}, 2, 0.5f), kShapeBend},
        // Near misses.
        {"scrawl", Polyline({{0, 0}, {40, 60}, {80, 0}, {120, 60}, {160, 0}, {200, 60}, {240, 0}}, 2, 0.5f),
         kShapeNone},
    });
}

// Check marks: y grows downwards, so the first leg goes down and the second up.
TEST(RecogniseShapeTest, CheckMarksNeatAndSloppy) {
    const std::vector<KindCase> checks = {
        {"neat check", Polyline({{0, 0}, {30, 40}, {100, -50}}, 2, 0.5f), kShapeCheck},
        // The sloppy ones: the neat rule turns each of them down.
        {"hook at the start", Polyline({{10, 12}, {0, 0}, {30, 40}, {100, -50}}, 2, 0.5f), kShapeCheck},
        {"flick at the end", Polyline({{0, 0}, {30, 40}, {100, -50}, {115, -42}}, 2, 0.5f), kShapeCheck},
        {"round corner",
         Join(Polyline({{0, 0}, {20, 30}}), Join(Arc({38, 22}, 20, 20, 150, 60, 16), Polyline({{48, 40}, {100, -50}}))),
         kShapeCheck},
        {"equal arms", Polyline({{0, 0}, {40, 50}, {95, 5}}, 2, 0.5f), kShapeCheck},
        {"wide angle, nearly straight", Polyline({{0, 0}, {55.6f, 22.5f}, {146.2f, -19.8f}}, 2, 0.5f), kShapeCheck},
    };
    for (const KindCase& c : checks) {
        Stroke out;
        if (RecogniseShape(c.stroke, 1, out) != kShapeCheck) {
            ADD_FAILURE() << c.name << " is no check";
            continue;
        }
        ASSERT_EQ(out.size(), 3u) << c.name;
        // The clean check: a short leg down-right at 45°, a long leg 2.2 times as long rising at
        // atan(1.3), its corner at the drawn stroke's lowest point.
        EXPECT_NEAR(DirectionDeg(out[0], out[1]), 45, 0.01) << c.name;
        EXPECT_NEAR(DirectionDeg(out[1], out[2]), -std::atan(1.3) / kDeg, 0.01) << c.name;
        EXPECT_NEAR(Dist(out[1], out[2]) / Dist(out[0], out[1]), 2.2, 1e-3) << c.name;
        float lowest = c.stroke[0].y;
        for (Vec2 p : c.stroke) lowest = std::max(lowest, p.y);
        EXPECT_NEAR(out[1].y, lowest, 3) << c.name;
    }
    ExpectKinds({
        {"arc, not a check", Arc({50, 0}, 50, 50, 170, 10, 60), kShapeBend},
        {"upside-down check", Polyline({{0, 0}, {30, -40}, {100, 50}}, 2, 0.5f), kShapeBend},
        {"check drawn leftwards", Polyline({{100, -50}, {30, 40}, {0, 0}}, 2, 0.5f), kShapeBend},
    });
}

// ---- What the clean shapes look like ------------------------------------------------------

TEST(RecogniseShapeTest, CircleKeepsCentreAndRadius) {
    Stroke out;
    ASSERT_EQ(RecogniseShape(Arc({300, 200}, 80, 80, 0, 355, 120, 3), 1, out), kShapeCircle);
    ASSERT_EQ(out.size(), 73u);
    EXPECT_EQ(out.front().x, out.back().x);
    EXPECT_EQ(out.front().y, out.back().y);
    for (Vec2 p : out) EXPECT_NEAR(Dist(p, {300, 200}), 80, 4);
    // Angle 0: the first point lies straight right of the centre.
    EXPECT_NEAR(out[0].y, out[36].y, 1e-3);
}

TEST(RecogniseShapeTest, OpenOvalBecomesEllipseWithItsAxes) {
    Stroke out;
    ASSERT_EQ(RecogniseShape(Arc({0, 0}, 120, 60, -90, 210, 100, 1.5f), 1, out), kShapeEllipse);
    ASSERT_EQ(out.size(), 73u);
    EXPECT_EQ(out.front().x, out.back().x);
    // Axes snapped to horizontal: the a axis runs along x.
    const Vec2 c = (out[0] + out[36]) * 0.5f;
    EXPECT_NEAR(out[0].y, out[36].y, 1e-3);
    const double a = Dist(out[0], c), b = Dist(out[18], c);
    EXPECT_GT(a / b, 1.6);
    EXPECT_LT(a / b, 2.4);

    ASSERT_EQ(RecogniseShape(Arc({0, 0}, 120, 50, 0, 360, 100, 1, 30), 1, out), kShapeEllipse);
    EXPECT_NEAR(std::fmod(DirectionDeg(out[36], out[0]) + 180, 180), 30, 3);
}

TEST(RecogniseShapeTest, RectanglesComeOutSquareCornered) {
    struct Case {
        const char* name;
        Stroke stroke;
        double angle;  // of the drawn top edge, degrees
    };
    const Case cases[] = {
        {"rough", Polyline({{0, 0}, {200, 0}, {200, 120}, {0, 120}, {0, 4}}, 3, 2.5f), 0},
        {"slightly tilted snaps level",
         Rotated(Polyline({{0, 0}, {200, 0}, {200, 120}, {0, 120}, {0, 0}}, 3, 1), {100, 60}, 5), 0},
        {"rotated", Rotated(Polyline({{0, 0}, {200, 0}, {200, 120}, {0, 120}, {0, 0}}, 3, 1.5f), {100, 60}, 25), 25},
    };
    for (const Case& c : cases) {
        Stroke out;
        ASSERT_EQ(RecogniseShape(c.stroke, 1, out), kShapeRectangle) << c.name;
        ASSERT_EQ(out.size(), 5u) << c.name;
        EXPECT_EQ(out[0].x, out[4].x) << c.name;
        EXPECT_EQ(out[0].y, out[4].y) << c.name;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(VertexAngle(out[(k + 3) % 4], out[k], out[k + 1]), 90, 0.01) << c.name << " corner " << k;
        EXPECT_NEAR(DirectionDeg(out[0], out[1]), c.angle, 1.5) << c.name;
        const double sides[] = {Dist(out[0], out[1]), Dist(out[1], out[2])};
        EXPECT_NEAR(std::max(sides[0], sides[1]), 200, 8) << c.name;
        EXPECT_NEAR(std::min(sides[0], sides[1]), 120, 8) << c.name;
    }
}

TEST(RecogniseShapeTest, TriangleRhombusAndQuadrilateralCorners) {
    Stroke out;
    ASSERT_EQ(RecogniseShape(Polyline({{0, 150}, {90, 0}, {180, 150}, {2, 148}}, 3, 2), 1, out), kShapeTriangle);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].x, out[3].x);
    EXPECT_EQ(out[0].y, out[3].y);
    // The nearly level base is made level; the apex stays where it was drawn.
    int level = 0;
    for (int k = 0; k < 3; ++k) level += out[k].y == out[k + 1].y;
    EXPECT_EQ(level, 1);
    for (Vec2 corner : {Vec2{0, 150}, Vec2{90, 0}, Vec2{180, 150}}) {
        double nearest = 1e9;
        for (int k = 0; k < 3; ++k) nearest = std::min(nearest, Dist(out[k], corner));
        EXPECT_LT(nearest, 6) << corner.x << "," << corner.y;
    }

    ASSERT_EQ(RecogniseShape(Polyline({{100, 0}, {170, 120}, {100, 240}, {30, 120}, {100, 2}}, 3, 2), 1, out),
              kShapeRhombus);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].y, out[4].y);
    // Top, right, bottom, left of the centre, on level and upright diagonals.
    EXPECT_EQ(out[0].x, out[2].x);
    EXPECT_EQ(out[1].y, out[3].y);
    EXPECT_NEAR(out[0].y, 0, 5);
    EXPECT_NEAR(out[1].x, 170, 5);
    EXPECT_NEAR(out[2].y, 240, 5);
    EXPECT_NEAR(out[3].x, 30, 5);

    ASSERT_EQ(RecogniseShape(Polyline({{0, 0}, {220, 30}, {160, 170}, {40, 120}, {0, 0}}, 3, 1.5f), 1, out),
              kShapeShape);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].x, out[4].x);
    for (Vec2 corner : {Vec2{0, 0}, Vec2{220, 30}, Vec2{160, 170}, Vec2{40, 120}}) {
        double nearest = 1e9;
        for (int k = 0; k < 4; ++k) nearest = std::min(nearest, Dist(out[k], corner));
        EXPECT_LT(nearest, 6) << corner.x << "," << corner.y;
    }
}

// A thin wedge or a flat triangle has two or three nearly level sides. Only the most nearly
// level one is made level: levelling each in turn would squash the triangle towards a line.
TEST(RecogniseShapeTest, FlatTrianglesKeepTheirHeight) {
    struct Case {
        const char* name;
        Stroke stroke;
        double height;
    };
    const Case cases[] = {
        {"wedge", Polyline({{0, 0}, {300, -20}, {300, 20}, {0, 0}}, 3), 40},
        {"flat", Polyline({{0, 0}, {150, -10}, {300, 0}, {0, 0}}, 3), 10},
    };
    for (const Case& c : cases) {
        Stroke out;
        ASSERT_EQ(RecogniseShape(c.stroke, 1, out), kShapeTriangle) << c.name;
        double top = out[0].y, bottom = out[0].y;
        for (Vec2 p : out) {
            top = std::min<double>(top, p.y);
            bottom = std::max<double>(bottom, p.y);
        }
        EXPECT_GT(bottom - top, 0.7 * c.height) << c.name;
        int level = 0;
        for (int k = 0; k < 3; ++k) level += out[k].y == out[k + 1].y;
        EXPECT_EQ(level, 1) << c.name;
    }
}

TEST(RecogniseShapeTest, LinesSnapToMultiplesOf45WithinFiveDegrees) {
    struct Case {
        double drawn, snapped;  // snapped < -360: keeps the drawn direction
    };
    const double none = -999;
    for (const Case c : {Case{43, 45}, Case{39, none}, Case{-2, 0}, Case{94, 90}, Case{-131, -135}, Case{60, none}}) {
        const Vec2 end{static_cast<float>(250 * std::cos(c.drawn * kDeg)),
                       static_cast<float>(250 * std::sin(c.drawn * kDeg))};
        const Stroke stroke = Polyline({{0, 0}, end}, 3, 1);
        Stroke out;
        ASSERT_EQ(RecogniseShape(stroke, 1, out), kShapeLine) << c.drawn;
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].x, stroke.front().x);
        EXPECT_EQ(out[0].y, stroke.front().y);
        EXPECT_NEAR(DirectionDeg(out[0], out[1]),
                    c.snapped > -360 ? c.snapped : DirectionDeg(stroke.front(), stroke.back()), 1e-3)
            << c.drawn;
        EXPECT_NEAR(Dist(out[0], out[1]), Dist(stroke.front(), stroke.back()), 1e-3) << c.drawn;
    }
}

TEST(RecogniseShapeTest, RoundHookKeepsItsRadiusAndStraightPartsBecomeExact) {
    const float r = 14;
    const Stroke hook =
        Join(Polyline({{0, 0}, {200, 0}}, 2, 0.8f),
             Join(Arc({200, r}, r, r, -90, 90, 30, 0.3f), Polyline({{200, 2 * r}, {150, 2 * r}}, 2, 0.8f)));
    Stroke out;
    ASSERT_EQ(RecogniseShape(hook, 1, out), kShapeBend);
    ASSERT_GE(out.size(), 3u);
    EXPECT_LT(out.size(), hook.size());
    // The long straight part is one exact piece: its two ends are consecutive in the output.
    EXPECT_GT(Dist(out[0], out[1]), 150);
    int onHook = 0;
    for (Vec2 p : out) {
        if (p.x <= 205) continue;
        ++onHook;
        EXPECT_NEAR(Dist(p, {200, r}), r, 0.25 * r);
    }
    EXPECT_GT(onHook, 5);
}

// Two long straight legs meeting at a slight angle, densely sampled: near the corner each leg's
// points lie close to the other leg's line too. The straight runs must not grow over each other,
// or the corner between them is dropped and the bend comes out as one straight chord.
TEST(RecogniseShapeTest, SlightBendKeepsItsCorner) {
    const double turn = 13 * kDeg;
    const Vec2 corner{300, 0};
    const Stroke stroke = Polyline(
        {{0, 0}, corner, {static_cast<float>(300 + 300 * std::cos(turn)), static_cast<float>(300 * std::sin(turn))}},
        0.5);
    Stroke out;
    ASSERT_EQ(RecogniseShape(stroke, 1, out), kShapeBend);
    double nearest = 1e9;
    for (Vec2 p : out) nearest = std::min(nearest, Dist(p, corner));
    EXPECT_LT(nearest, 3);
    // Both legs stay exact lines: the first output point starts the first leg, the last ends
    // the second, and each leg's far end is the next point along.
    EXPECT_NEAR(DirectionDeg(out[0], out[1]), 0, 0.1);
    EXPECT_NEAR(DirectionDeg(out[out.size() - 2], out.back()), 13, 0.1);
}

// ---- Strokes left alone, whatever they hold -----------------------------------------------

TEST(RecogniseShapeTest, SmallShortOrHostileStrokesStayAsDrawn) {
    const Stroke circle = Arc({0, 0}, 40, 40, 0, 360, 60);
    const Stroke steepCheck = Polyline({{0, 0}, {40, 50}, {60, -10}}, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Stroke withNan = circle, withInf = circle;
    withNan[10].x = nan;
    withInf[20].y = -inf;
    struct Case {
        const char* name;
        Stroke stroke;
        float zoom;
    };
    const Case cases[] = {
        {"under 24 window units on screen", circle, 0.2f},  // diagonal 113 board units
        {"five points", Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, 1000), 1},
        {"zoom 0", circle, 0},
        {"negative zoom", circle, -1},
        {"NaN zoom", circle, nan},
        {"infinite zoom", circle, inf},
        {"NaN coordinate", withNan, 1},
        {"infinite coordinate", withInf, 1},
        {"all points identical", Stroke(500, Vec2{7, 7}), 1000},
        {"no points", {}, 1},
        // Its clean version reaches out beyond the largest float.
        {"check too big to draw clean", Scaled(steepCheck, 5.5e36f), 1},
    };
    for (const Case& c : cases) {
        Stroke out{{1, 2}};
        EXPECT_EQ(RecogniseShape(c.stroke, c.zoom, out), kShapeNone) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
    // A stroke can be cleaned in place.
    Stroke inPlace = circle;
    EXPECT_EQ(RecogniseShape(inPlace, 1, inPlace), kShapeCircle);
    EXPECT_EQ(inPlace.size(), 73u);

    // The same strokes big enough on screen are recognised.
    Stroke out;
    EXPECT_EQ(RecogniseShape(circle, 0.25f, out), kShapeCircle);
    EXPECT_EQ(RecogniseShape(steepCheck, 1, out), kShapeCheck);
    EXPECT_EQ(RecogniseShape(Scaled(steepCheck, 3e36f), 1, out), kShapeCheck);
}

TEST(RecogniseShapeTest, HugeStrokesGiveFiniteShapes) {
    Stroke out;
    ASSERT_EQ(RecogniseShape(Arc({1e6f, -1e6f}, 1e36f, 1e36f, 0, 360, 100), 1, out), kShapeCircle);
    ExpectFinite(out);
    EXPECT_NEAR(Dist(out[0], {1e6f, -1e6f}) / 1e36, 1, 0.02);

    ASSERT_EQ(RecogniseShape(Polyline({{-1e37f, -1e37f}, {1e37f, 1e37f}}, 1e35f), 1, out), kShapeLine);
    ExpectFinite(out);
    EXPECT_NEAR(DirectionDeg(out[0], out[1]), 45, 0.01);
}

TEST(RecogniseShapeTest, HundredThousandPointsFinish) {
    Stroke out;
    EXPECT_EQ(RecogniseShape(Arc({0, 0}, 300, 300, 0, 360, 100000, 0.5f), 1, out), kShapeCircle);
    EXPECT_EQ(out.size(), 73u);

    EXPECT_EQ(RecogniseShape(Polyline({{0, 0}, {3000, 1000}}, 0.03f, 1), 1, out), kShapeLine);

    // A tall zigzag keeps every corner at every tolerance the recogniser tries; it must not take
    // quadratic time to find that out.
    Stroke saw;
    for (int i = 0; i < 100000; ++i) saw.push_back({static_cast<float>(i) * 0.01f, i % 2 ? 1000.0f : 0.0f});
    EXPECT_EQ(RecogniseShape(saw, 1, out), kShapeNone);

    // A dense scribble over and over the same box.
    Jitter jitter{99};
    Stroke scribble;
    for (int i = 0; i < 100000; ++i) scribble.push_back({500 * jitter.Next(), 500 * jitter.Next()});
    RecogniseShape(scribble, 1, out);
    ExpectFinite(out);
}

// ---- One arm of an X ----------------------------------------------------------------------

TEST(IsStraightStrokeTest, StraightEnoughForAnX) {
    struct Case {
        const char* name;
        Stroke stroke;
        bool straight;
    };
    const Case cases[] = {
        {"clean line", Polyline({{0, 0}, {100, 100}}, 10), true},
        {"two points", {{0, 0}, {50, 0}}, true},
        {"slightly bent", Polyline({{0, 0}, {50, 8}, {100, 0}}, 10), true},
        {"bent too far", Polyline({{0, 0}, {50, 13}, {100, 0}}, 10), false},
        {"zigzag too long", Polyline({{0, 0}, {3, 3}, {6, 0}, {9, 3}, {12, 0}, {15, 3}, {18, 0}, {21, 3}, {24, 0}}, 1),
         false},
        {"closed loop", Polyline({{0, 0}, {50, 0}, {0, 0}}, 5), false},
        {"one point", {{3, 3}}, false},
        {"NaN", {{0, 0}, {std::numeric_limits<float>::quiet_NaN(), 1}, {5, 5}}, false},
    };
    for (const Case& c : cases) {
        Vec2 first{-1, -1}, last{-1, -1};
        EXPECT_EQ(IsStraightStroke(c.stroke, first, last), c.straight) << c.name;
        if (c.straight) {
            EXPECT_EQ(first.x, c.stroke.front().x);
            EXPECT_EQ(last.y, c.stroke.back().y);
        }
    }
}

// ---- Two strokes that cross ---------------------------------------------------------------

TEST(CrossOfTwoStrokesTest, AcceptsCrossingArmsOnly) {
    struct Case {
        const char* name;
        Vec2 a, b, c, d;
        bool cross;
    };
    const Case cases[] = {
        {"crossing diagonals", {0, 0}, {100, 100}, {100, 0}, {0, 100}, true},
        {"upright plus", {50, 0}, {50, 100}, {0, 50}, {100, 50}, true},
        {"unequal and off-centre", {0, 0}, {100, 0}, {70, -30}, {70, 10}, true},
        {"at 30°", {0, 0}, {100, 0}, {20, -25}, {20 + 100 * 0.8660254f, 25}, true},
        {"parallel", {0, 0}, {100, 0}, {0, 10}, {100, 10}, false},
        {"at 20°", {0, 0}, {100, 0}, {10, -17}, {104, 17.2f}, false},
        {"L corner", {0, 0}, {100, 0}, {5, 80}, {5, -5}, false},
        {"crossing near one end only", {0, 0}, {100, 0}, {50, -95}, {50, 5}, false},
        {"missing each other", {0, 0}, {100, 0}, {150, -50}, {150, 50}, false},
        {"one over three times the other", {0, 0}, {100, 0}, {50, -15}, {50, 15}, false},
        {"a point", {0, 0}, {0, 0}, {0, -5}, {0, 5}, false},
        {"NaN", {0, 0}, {100, 100}, {100, 0}, {0, std::numeric_limits<float>::quiet_NaN()}, false},
    };
    for (const Case& c : cases) {
        Vec2 x[4];
        EXPECT_EQ(CrossOfTwoStrokes(c.a, c.b, c.c, c.d, x), c.cross) << c.name;
    }
}

TEST(CrossOfTwoStrokesTest, CleanXIsCentredOnTheCrossing) {
    Vec2 x[4];
    ASSERT_TRUE(CrossOfTwoStrokes({0, 0}, {100, 100}, {100, 0}, {0, 100}, x));
    // Half the mean arm length along each diagonal: the same X back.
    const Vec2 expected[4] = {{0, 0}, {100, 100}, {100, 0}, {0, 100}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(x[k].x, expected[k].x, 1e-3);
        EXPECT_NEAR(x[k].y, expected[k].y, 1e-3);
    }
    ASSERT_TRUE(CrossOfTwoStrokes({0, 0}, {100, 0}, {70, -30}, {70, 10}, x));
    const double u = (100 + 40) * 0.25 * 0.70710677;
    EXPECT_NEAR(x[0].x, 70 - u, 1e-3);
    EXPECT_NEAR(x[0].y, -u, 1e-3);
    EXPECT_NEAR(x[1].x, 70 + u, 1e-3);
    EXPECT_NEAR(x[2].x, 70 + u, 1e-3);
    EXPECT_NEAR(x[2].y, -u, 1e-3);
    EXPECT_NEAR(x[3].y, u, 1e-3);
}

TEST(CrossArmOfStrokeTest, RecognisedLineOrStraightEnoughStroke) {
    Vec2 a, b;
    // A recognised line offers its clean points.
    EXPECT_TRUE(CrossArmOfStroke(kShapeLine, {{1, 2}, {90, 95}}, Polyline({{0, 0}, {91, 96}}, 10), a, b));
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(b.y, 95);

    // A fast stroke has few points and is never recognised, yet it is straight enough.
    const Stroke fast{{0, 0}, {30, 6}, {60, 9}, {100, 4}};
    Stroke out;
    EXPECT_EQ(RecogniseShape(fast, 1, out), kShapeNone);
    EXPECT_TRUE(CrossArmOfStroke(kShapeNone, out, fast, a, b));
    EXPECT_EQ(b.x, 100);

    // A slightly bent line comes out as a bend, but still counts as straight for an X.
    const Stroke bent = Polyline({{0, 0}, {100, 20}, {200, 0}}, 2);
    const int kind = RecogniseShape(bent, 1, out);
    EXPECT_NE(kind, kShapeLine);
    EXPECT_TRUE(CrossArmOfStroke(kind, out, bent, a, b));
    EXPECT_EQ(b.x, 200);

    // A check mark is no arm.
    const Stroke check = Polyline({{0, 0}, {30, 40}, {100, -50}}, 2);
    EXPECT_FALSE(CrossArmOfStroke(RecogniseShape(check, 1, out), out, check, a, b));
}

// ---- Remembering the first arm ------------------------------------------------------------

TEST(NextCrossStepTest, SecondCrossingArmWithinFiveSecondsMakesTheX) {
    CrossMemory memory;
    EXPECT_FALSE(NextCrossStep(memory, false, 1, true, {0, 0}, {100, 100}, 10.0).makeCross);
    EXPECT_TRUE(memory.valid);
    EXPECT_EQ(memory.itemId, 1u);

    const CrossStep step = NextCrossStep(memory, true, 2, true, {100, 0}, {0, 100}, 14.9);
    EXPECT_TRUE(step.makeCross);
    EXPECT_EQ(step.partnerId, 1u);
    EXPECT_NEAR(step.diagonals[1].x, 100, 1e-3);
    EXPECT_FALSE(memory.valid);  // nothing remembered after an X

    // A third crossing stroke starts afresh.
    EXPECT_FALSE(NextCrossStep(memory, true, 3, true, {0, 0}, {100, 100}, 15.0).makeCross);
    EXPECT_EQ(memory.itemId, 3u);
}

TEST(NextCrossStepTest, NoXWhenLateGoneInterruptedOrNotCrossing) {
    struct Case {
        const char* name;
        bool firstCandidate;
        bool firstStillThere;
        bool secondCandidate;
        Vec2 c, d;  // the second arm
        double later;
        bool cross;
        bool remembersSecond;
    };
    const Case cases[] = {
        {"crossing in time", true, true, true, {100, 0}, {0, 100}, 4.9, true, false},
        {"five seconds later", true, true, true, {100, 0}, {0, 100}, 5.0, false, true},
        {"first arm's item deleted", true, false, true, {100, 0}, {0, 100}, 1, false, true},
        {"first stroke no candidate", false, true, true, {100, 0}, {0, 100}, 1, false, true},
        {"second stroke no candidate", true, true, false, {100, 0}, {0, 100}, 1, false, false},
        {"parallel second arm", true, true, true, {10, 0}, {110, 100}, 1, false, true},
    };
    for (const Case& c : cases) {
        CrossMemory memory;
        NextCrossStep(memory, false, 1, c.firstCandidate, {0, 0}, {100, 100}, 100);
        const CrossStep step = NextCrossStep(memory, c.firstStillThere, 2, c.secondCandidate, c.c, c.d, 100 + c.later);
        EXPECT_EQ(step.makeCross, c.cross) << c.name;
        EXPECT_EQ(memory.valid, c.remembersSecond) << c.name;
        if (c.remembersSecond) {
            EXPECT_EQ(memory.itemId, 2u) << c.name;
            EXPECT_EQ(memory.a.x, c.c.x) << c.name;
            EXPECT_EQ(memory.time, 100 + c.later) << c.name;
        }
    }

    // A stroke that is no candidate between the two arms breaks the X.
    CrossMemory memory;
    NextCrossStep(memory, false, 1, true, {0, 0}, {100, 100}, 0);
    NextCrossStep(memory, true, 2, false, {}, {}, 1);
    EXPECT_FALSE(NextCrossStep(memory, true, 3, true, {100, 0}, {0, 100}, 2).makeCross);
}

// ---- Building blocks ----------------------------------------------------------------------

TEST(ShapeBuildingBlocksTest, ResampleSpreadsPointsEvenlyAlongThePath) {
    // Length 100 with a repeated point and a corner 35 along: a point every 10 along the path.
    const Stroke r = Resample({{0, 0}, {35, 0}, {35, 0}, {35, 65}}, 11);
    ASSERT_EQ(r.size(), 11u);
    const Vec2 expected[] = {{0, 0}, {30, 0}, {35, 5}, {35, 35}, {35, 65}};
    const int at[] = {0, 3, 4, 7, 10};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(r[at[k]].x, expected[k].x, 1e-4) << at[k];
        EXPECT_NEAR(r[at[k]].y, expected[k].y, 1e-4) << at[k];
    }
    EXPECT_TRUE(Resample(Stroke(10, Vec2{4, 4}), 96).empty());
    EXPECT_TRUE(Resample({}, 96).empty());
    const Stroke dense = Resample(Arc({0, 0}, 50, 50, 0, 360, 100000), 96);
    ASSERT_EQ(dense.size(), 96u);
    EXPECT_NEAR(dense.back().x, 50, 1e-3);
}

TEST(ShapeBuildingBlocksTest, RdpKeepsCornersOnly) {
    const Stroke l = Polyline({{0, 0}, {100, 0}, {100, 100}}, 1, 0.5f);
    const std::vector<int> kept = RDP(l, 3);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept.front(), 0);
    EXPECT_EQ(kept[1], 100);
    EXPECT_EQ(kept.back(), static_cast<int>(l.size()) - 1);
    // A long zigzag keeps every corner.
    Stroke saw;
    for (int i = 0; i < 2000; ++i) saw.push_back({static_cast<float>(i), i % 2 ? 10.0f : 0.0f});
    EXPECT_EQ(RDP(saw, 1).size(), 2000u);
}

TEST(ShapeBuildingBlocksTest, DeviationAngleAndSnap) {
    const Stroke p{{0, 0}, {50, 10}, {100, 0}};
    EXPECT_NEAR(Deviation(p, 0, 2, p[0], p[2]), 0.1, 1e-6);
    EXPECT_EQ(Deviation(p, 0, 2, p[0], p[0]), 1e9);
    EXPECT_NEAR(VertexAngle({1, 0}, {0, 0}, {0, 5}), 90, 1e-6);
    EXPECT_NEAR(VertexAngle({1, 0}, {0, 0}, {3, 0}), 0, 1e-6);
    EXPECT_NEAR(VertexAngle({1, 0}, {0, 0}, {-3, 0.0f}), 180, 1e-6);
    EXPECT_EQ(VertexAngle({0, 0}, {0, 0}, {1, 1}), 0);
    EXPECT_EQ(SnapAngle(43, 45, 5), 45);
    EXPECT_EQ(SnapAngle(39, 45, 5), 39);
    EXPECT_EQ(SnapAngle(-88, 90, 8), -90);
    EXPECT_EQ(SnapAngle(7, 90, 8), 0);
}

}  // namespace
}  // namespace pinwall
