#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "board/camera.h"

namespace pinwall {
namespace {

// The default view puts the window centre at (500, 400), and many expected numbers below depend on
// it.
Camera MakeCamera(float x, float y, float zoom, float w = 1000, float h = 800) {
    Camera c;
    c.x = x;
    c.y = y;
    c.zoom = zoom;
    c.viewW = w;
    c.viewH = h;
    return c;
}

// The view size is not compared, only what zooming, panning and flights change.
void ExpectSameCamera(const Camera& a, const Camera& b) {
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.zoom, b.zoom);
}

TEST(CameraTest, ConversionsRoundTripAndPutTheCameraPointAtTheCentre) {
    // The third camera needs care when points are added. Near x 1e4 rounding can cost 1/2048 board
    // unit, which is 1/32 window unit at zoom 64 and more than the tolerance. These points pass
    // because their offsets are exact floats, such as (123.5 - 500) / 64 = -5.8828125.
    const Camera cameras[] = {MakeCamera(0, 0, 1), MakeCamera(-250, 40, 0.01f), MakeCamera(1e4f, -3e3f, 64),
                              MakeCamera(12.5f, 7, 2.5f, 333, 211)};
    const Vec2 points[] = {{0, 0}, {123.5f, -77}, {-400, 900}};
    for (const Camera& c : cameras) {
        const Vec2 centre = CameraToWindow(c, {c.x, c.y});
        EXPECT_FLOAT_EQ(centre.x, c.viewW / 2);
        EXPECT_FLOAT_EQ(centre.y, c.viewH / 2);
        for (Vec2 s : points) {
            const Vec2 back = CameraToWindow(c, CameraToBoard(c, s));
            EXPECT_NEAR(back.x, s.x, 1e-2f);
            EXPECT_NEAR(back.y, s.y, 1e-2f);
        }
    }
    // One board unit is zoom window units, y pointing down.
    const Vec2 s = CameraToWindow(MakeCamera(10, 20, 2), {15, 18});
    // (15 - 10) * 2 + 500 = 510, and below (18 - 20) * 2 + 400 = 396.
    EXPECT_FLOAT_EQ(s.x, 510);
    EXPECT_FLOAT_EQ(s.y, 396);
}

TEST(CameraTest, ClampZoomKeepsTheRangeAndReplacesNonFiniteValues) {
    EXPECT_FLOAT_EQ(ClampZoom(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(ClampZoom(0), 0.01f);
    EXPECT_FLOAT_EQ(ClampZoom(-3), 0.01f);
    EXPECT_FLOAT_EQ(ClampZoom(1000), 64);
    // NaN fails every ordered comparison, so limits alone may let it through. Infinity also
    // becomes 1 and not the nearer limit 64.
    EXPECT_FLOAT_EQ(ClampZoom(std::numeric_limits<float>::quiet_NaN()), 1);
    EXPECT_FLOAT_EQ(ClampZoom(std::numeric_limits<float>::infinity()), 1);
    EXPECT_FLOAT_EQ(ClampZoom(-std::numeric_limits<float>::infinity()), 1);
}

TEST(CameraTest, ZoomAtKeepsTheBoardPointUnderTheCursor) {
    Camera c = MakeCamera(30, -20, 1.5f);
    const Vec2 cursor{820, 130};
    const Vec2 before = CameraToBoard(c, cursor);
    // The factors build on each other: the zoom goes from 1.5 to 1.725, 5.175, 1.035 and 0.9. The
    // reference point is taken once before the loop, so any drift would add up.
    for (float factor : {1.15f, 3.0f, 0.2f, 1 / 1.15f}) {
        ZoomAt(c, cursor, c.zoom * factor);
        const Vec2 after = CameraToBoard(c, cursor);
        EXPECT_NEAR(after.x, before.x, 1e-3f);
        EXPECT_NEAR(after.y, before.y, 1e-3f);
    }
}

TEST(CameraTest, ZoomAtStopsAtBothLimits) {
    for (const float limit : {64.0f, 0.01f}) {
        const float wheel = limit > 1 ? 1.15f : 1 / 1.15f;
        Camera c = MakeCamera(5, 5, 1);
        const Vec2 cursor{700, 200};
        const Vec2 fixed = CameraToBoard(c, cursor);
        // From 1 the upper limit is reached after 30 steps and the lower after 33. The remaining
        // steps ask for a zoom out of range, and the camera would creep if its position were
        // corrected for that zoom and not for the clamped one.
        for (int i = 0; i < 200; ++i) ZoomAt(c, cursor, c.zoom * wheel);
        EXPECT_FLOAT_EQ(c.zoom, limit);
        const Vec2 held = CameraToWindow(c, fixed);  // still under the cursor
        EXPECT_NEAR(held.x, cursor.x, 0.01f);
        EXPECT_NEAR(held.y, cursor.y, 0.01f);
        // Further wheel movement changes nothing.
        const Camera atLimit = c;
        ZoomAt(c, cursor, c.zoom * wheel);
        ExpectSameCamera(c, atLimit);
    }
}

TEST(CameraTest, PanMovesTheBoardWithThePointer) {
    Camera c = MakeCamera(100, 50, 2);
    const Vec2 p{120, 40};
    const Vec2 before = CameraToWindow(c, p);
    // The offset is in window units and is divided by the zoom: 100 - 10 / 2 = 95 and 50 + 4 / 2 =
    // 52.
    Pan(c, {10, -4});
    EXPECT_FLOAT_EQ(c.x, 95);
    EXPECT_FLOAT_EQ(c.y, 52);
    const Vec2 after = CameraToWindow(c, p);
    EXPECT_FLOAT_EQ(after.x, before.x + 10);
    EXPECT_FLOAT_EQ(after.y, before.y - 4);
}

TEST(CameraTest, FitCentresTheRectangleWithinTheMargin) {
    Camera c = MakeCamera(0, 0, 1);
    // The rectangle is given by its corners, so it is 100 by 100. The margin of 40 comes off each
    // side, leaving 920 by 720.
    EXPECT_TRUE(FitRect(c, {200, 300, 300, 400}, 40));
    EXPECT_FLOAT_EQ(c.zoom, 7.2f);  // min(920 / 100, 720 / 100)
    EXPECT_FLOAT_EQ(c.x, 250);
    EXPECT_FLOAT_EQ(c.y, 350);

    // A window smaller than both margins still fits into 50 window units.
    Camera tiny = MakeCamera(0, 0, 1, 60, 90);
    // The margins leave 60 - 80 = -20 and 90 - 80 = 10. Both are raised to 50, otherwise the zoom
    // would come out negative.
    EXPECT_TRUE(FitRect(tiny, {0, 0, 100, 200}, 40));
    EXPECT_FLOAT_EQ(tiny.zoom, 0.25f);  // min(50 / 100, 50 / 200)

    // The zoom stays within its range.
    Camera close = MakeCamera(0, 0, 1);
    // Would need a zoom of 720 / 0.001 = 720000.
    FitRect(close, {0, 0, 0.001f, 0.001f}, 40);
    EXPECT_FLOAT_EQ(close.zoom, 64);
    Camera far = MakeCamera(0, 0, 1);
    FitRect(far, {0, 0, 1e7f, 1e7f}, 40);
    EXPECT_FLOAT_EQ(far.zoom, 0.01f);
}

// A fit the user asks for keeps clear of the top bar and the rail: the rectangle fills the free
// part of the window, its top edge below the bar and its left edge right of the rail.
TEST(CameraTest, FitKeepsClearOfTheInsets) {
    Camera c;
    c.viewW = 1000, c.viewH = 800;
    const Rect r{0, 0, 100, 100};
    ASSERT_TRUE(FitRect(c, r, 20, {40, 60}));
    EXPECT_FLOAT_EQ(c.zoom, (800 - 40 - 40) / 100.0f);
    const Vec2 topLeft = CameraToWindow(c, {r.x0, r.y0}), bottomRight = CameraToWindow(c, {r.x1, r.y1});
    EXPECT_NEAR(topLeft.y, 40 + 20, 0.01) << "under the bar by the margin";
    EXPECT_NEAR(bottomRight.y, 800 - 20, 0.01);
    EXPECT_NEAR(0.5f * (topLeft.x + bottomRight.x), 60 + 0.5f * (1000 - 60), 0.01) << "centred right of the rail";
    Camera plain = c;
    FitRect(plain, r, 20);
    EXPECT_NEAR(CameraToWindow(plain, {50, 50}).y, 400, 0.01) << "no insets: the window's centre";
}

TEST(CameraTest, FitOfARectangleWithoutAreaDoesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In turn: the default rectangle, no width, no height, reversed x, and a NaN corner. A check
    // written as width <= 0 would let the NaN through.
    const Rect empty[] = {{}, {10, 10, 10, 50}, {10, 10, 50, 10}, {50, 10, 10, 60}, {0, 0, nan, 10}};
    for (const Rect& r : empty) {
        Camera c = MakeCamera(3, 4, 2);
        EXPECT_FALSE(FitRect(c, r, 40));
        ExpectSameCamera(c, MakeCamera(3, 4, 2));
    }
}

TEST(CameraTest, FlightEasesPositionLinearlyAndZoomGeometrically) {
    Camera c = MakeCamera(0, 0, 1);
    CameraFlight f;
    StartFlight(f, c, 100, -60, 4);
    EXPECT_TRUE(f.active);
    // The field t is the elapsed share of the flight, from 0 to 1, not seconds.
    AdvanceFlight(f, c, kFlightSeconds / 2);
    EXPECT_NEAR(f.t, 0.5f, 1e-6f);
    EXPECT_NEAR(c.x, 50, 1e-3f);  // smoothstep(0.5) = 0.5
    EXPECT_NEAR(c.y, -30, 1e-3f);
    EXPECT_NEAR(c.zoom, 2, 1e-4f);  // halfway between 1 and 4 on a log scale
    AdvanceFlight(f, c, kFlightSeconds / 4);
    // 3 * 0.75^2 - 2 * 0.75^3 = 1.6875 - 0.84375 = 0.84375.
    EXPECT_NEAR(c.x, 100 * 0.84375f, 1e-3f);  // smoothstep(0.75)

    // Frames of uneven length land exactly on the target and end the flight.
    for (int i = 0; i < 10 && f.active; ++i) AdvanceFlight(f, c, 0.0171f);
    EXPECT_FALSE(f.active);
    // Compared exactly: the end must set the target itself, not an eased value close to it.
    EXPECT_EQ(c.x, 100.0f);
    EXPECT_EQ(c.y, -60.0f);
    EXPECT_EQ(c.zoom, 4.0f);
    AdvanceFlight(f, c, 1);
    EXPECT_EQ(c.x, 100.0f);

    // The target zoom is clamped.
    StartFlight(f, c, 0, 0, 1000);
    // One step longer than the whole flight must stop at the target and not overshoot.
    AdvanceFlight(f, c, 1);
    EXPECT_EQ(c.zoom, 64.0f);
}

TEST(CameraTest, CancelledFlightStopsWhereItIs) {
    Camera c = MakeCamera(0, 0, 1);
    CameraFlight f;
    StartFlight(f, c, 200, 200, 8);
    AdvanceFlight(f, c, 0.1f);
    const Camera halfway = c;
    EXPECT_GT(c.x, 0);
    EXPECT_LT(c.x, 200);
    // Cancelling leaves the camera midway, neither jumping to the target nor going back.
    CancelFlight(f);
    AdvanceFlight(f, c, 0.1f);
    ExpectSameCamera(c, halfway);
    EXPECT_FALSE(f.active);
}

TEST(CameraTest, FlyToItemFitsItsRotatedBoundsOnACopy) {
    const Camera c = MakeCamera(-500, 500, 0.5f);
    Item item;
    item.x = 100;
    item.y = 200;
    item.w = 200;
    item.h = 100;
    item.rotation = std::numbers::pi_v<float> / 2;  // now 100 wide and 200 high
    const Camera target = FlyToItemTarget(c, item, 2);
    EXPECT_NEAR(target.x, 200, 1e-3f);
    EXPECT_NEAR(target.y, 250, 1e-3f);
    // The height decides: 608 / 200 = 3.04 against 808 / 100 = 8.08.
    EXPECT_NEAR(target.zoom, 3.04f, 1e-4f);  // min((1000 - 192) / 100, (800 - 192) / 200)
    EXPECT_EQ(target.viewW, c.viewW);
    EXPECT_EQ(c.x, -500.0f);
}

class GroupOrderTest : public ::testing::Test {
protected:
    // A group frame placed directly, with one member (hidden or not).
    uint64_t AddGroup(float x, float y, float w, float h, bool memberHidden = false) {
        Item group;
        group.kind = ItemKind::Group;
        group.x = x;
        group.y = y;
        group.w = w;
        group.h = h;
        // The group goes in first because its member needs the id that Add returns.
        const uint64_t id = board.Add(group)->id;
        Item member;
        member.kind = ItemKind::Note;
        member.parent = id;
        member.hidden = memberHidden;
        board.Add(member);
        return id;
    }
    Board board;
};

TEST_F(GroupOrderTest, GroupsAreReadInRowsLeftToRight) {
    // Added out of order; rows are judged against the first group of the row.
    const uint64_t h = AddGroup(10, 140, 100, 100);  // overlaps c by 20 only: a third row
    const uint64_t c = AddGroup(150, 60, 100, 100);  // overlaps a by exactly 40: a new row
    const uint64_t b = AddGroup(300, 50, 100, 100);  // overlaps a by 50 > 40: a's row
    const uint64_t a = AddGroup(0, 0, 100, 100);
    const uint64_t d = AddGroup(-50, 120, 50, 50);  // overlaps c by 40 > 20: c's row
    // At y -500 this group would come first if it counted, but its only member is hidden. The next
    // one has no members at all, and neither may appear in the order.
    AddGroup(1000, -500, 100, 100, /*memberHidden=*/true);
    Item empty;
    empty.kind = ItemKind::Group;
    empty.w = empty.h = 100;
    board.Add(empty);
    // From the top down the groups are a, b, c, d, h. To share a row, the overlap must exceed 40%
    // of the smaller height. That gives the rows a b, then d c sorted by x, then h. Group h
    // overlaps d by 30, which would be enough, but it is judged against c, the first of that row.
    EXPECT_EQ(GroupReadingOrder(board), (std::vector<uint64_t>{a, b, d, c, h}));
    EXPECT_TRUE(GroupReadingOrder(Board{}).empty());
}

TEST(GroupNavigationTest, NextGroupWrapsAroundBothWays) {
    const std::vector<uint64_t> order{10, 20, 30};
    struct Case {
        uint64_t last;
        int direction;
        int expected;
    };
    // The expected value is an index into the order, not an id. An id that is not in the list, 99
    // or 0, starts at the first group going forwards and at the last going backwards.
    const Case cases[] = {{20, +1, 2}, {30, +1, 0}, {10, -1, 2}, {20, -1, 0},
                          {99, +1, 0}, {99, -1, 2}, {0, +1, 0},  {0, -1, 2}};
    for (const Case& k : cases)
        EXPECT_EQ(NextGroupIndex(order, k.last, k.direction), k.expected) << k.last << " " << k.direction;
    // With no groups there is no index to give, hence -1. A single group leads back to itself.
    EXPECT_EQ(NextGroupIndex({}, 10, +1), -1);
    EXPECT_EQ(NextGroupIndex({7}, 7, -1), 0);
}

TEST(GroupNavigationTest, LabelsShowNameOrGroupAndThePosition) {
    // The position is printed as passed in, so the caller has to count from 1.
    EXPECT_EQ(GroupLabel("Kitchen", 2, 5), "Kitchen   2 / 5");
    EXPECT_EQ(GroupLabel("", 1, 3), "Group   1 / 3");
    EXPECT_EQ(ItemLabel(""), "Group");
    EXPECT_EQ(ItemLabel("Chair"), "Chair");
}

}  // namespace
}  // namespace pinwall
