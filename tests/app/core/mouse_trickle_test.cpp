#include "app/core/mouse_trickle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pinwall {
namespace {

// The left button's state in each frame until the queue is empty, as "1" (down) and "0".
std::string LeftFrames(MouseTrickle& t) {
    std::string frames;
    // The body runs before the test, so an empty queue still gives one character.
    do frames += TakeMouseFrame(t).down[0] ? '1' : '0';
    while (!t.waiting.empty());
    return frames;
}

TEST(MouseTrickle, EveryPressAndReleaseGetsAFrameOfItsOwn) {
    struct Case {
        const char* name;
        std::vector<MouseButtonEvent> events;
        std::string frames;
    } cases[] = {
        {"a click between two frames", {{0, true}, {0, false}}, "10"},
        {"a double click between two frames", {{0, true}, {0, false}, {0, true}, {0, false}}, "1010"},
        {"a press alone", {{0, true}}, "1"},
        {"a lost release: the repeated press changes nothing", {{0, true}, {0, true}, {0, false}}, "10"},
    };
    for (const Case& c : cases) {
        MouseTrickle t;
        for (const MouseButtonEvent& e : c.events) AdmitMouseEvent(t, e);
        EXPECT_EQ(LeftFrames(t), c.frames) << c.name;
    }
}

TEST(MouseTrickle, ButtonsChangeTogetherButKeepTheirOrder) {
    MouseTrickle t;
    AdmitMouseEvent(t, {1, true, {10, 10}});
    AdmitMouseEvent(t, {0, true, {20, 20}});
    AdmitMouseEvent(t, {0, false, {30, 30}});
    AdmitMouseEvent(t, {1, false, {40, 40}});
    // The frame stops before the release at 30, because button 0 has already changed in it. Both
    // releases then fit in the second frame, which ends at 40.
    MouseFrame f = TakeMouseFrame(t);
    EXPECT_TRUE(f.down[1]);
    EXPECT_TRUE(f.down[0]) << "two buttons may change in one frame";
    EXPECT_EQ(f.position.x, 20) << "the pointer stands where the last change happened";
    f = TakeMouseFrame(t);
    EXPECT_FALSE(f.down[0]);
    EXPECT_FALSE(f.down[1]);
    EXPECT_EQ(f.position.x, 40);
    f = TakeMouseFrame(t);
    EXPECT_FALSE(f.moved) << "nothing left: the frame takes the pointer as it is";
    AdmitMouseEvent(t, {7, true});
    EXPECT_TRUE(t.waiting.empty()) << "buttons beyond the fifth are not tracked";
}

TEST(MouseTrickle, AStrokeDrawnBetweenTwoFramesKeepsItsPathInTheFramesOfItsButton) {
    MouseTrickle t;
    AdmitPointerMotion(t, {1, 0});  // before the press: no drag
    AdmitMouseEvent(t, {0, true, {1, 0}});
    // Four moves, 2 to 5, while the button is held. The move to 6 falls between the release and
    // the next press.
    for (float x = 2; x <= 5; ++x) AdmitPointerMotion(t, {x, 0});
    AdmitMouseEvent(t, {0, false, {5, 0}});
    AdmitPointerMotion(t, {6, 0});  // after the release: no drag
    AdmitMouseEvent(t, {0, true, {6, 0}});
    AdmitPointerMotion(t, {7, 0});

    auto xs = [](const MouseFrame& f) {
        std::string s;
        for (Vec2 p : f.leftDragMotion) s += std::to_string(static_cast<int>(p.x));
        return s;
    };
    MouseFrame f = TakeMouseFrame(t);
    EXPECT_TRUE(f.down[0]);
    EXPECT_EQ(xs(f), "2345") << "the press frame takes the path up to the waiting release";
    f = TakeMouseFrame(t);
    EXPECT_FALSE(f.down[0]);
    EXPECT_EQ(xs(f), "") << "the motion after the release is no drag";
    f = TakeMouseFrame(t);
    EXPECT_TRUE(f.down[0]);
    EXPECT_EQ(xs(f), "7");
    // Motion that was no drag is dropped along with its frame and does not pile up.
    EXPECT_TRUE(t.motion.empty());
}

// Double-clicks are told by the times the presses came, whenever the frames see them: presses
// handed out late still make one, and presses far apart never do.
TEST(MouseTrickle, ADoubleClickIsToldByTheTimesOfThePresses) {
    struct Press {
        double time;
        Vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        std::string doubles;  // per press: "d" double-click, "." not
    } cases[] = {
        {"two quick presses", {{10.0, {5, 5}}, {10.2, {6, 6}}}, ".d"},
        {"two slow presses", {{10.0, {5, 5}}, {10.5, {5, 5}}}, ".."},
        {"two quick presses far apart", {{10.0, {5, 5}}, {10.1, {30, 5}}}, ".."},
        {"a third quick press begins anew", {{10.0, {5, 5}}, {10.1, {5, 5}}, {10.2, {5, 5}}, {10.3, {5, 5}}}, ".d.d"},
    };
    for (const Case& c : cases) {
        MouseTrickle t;
        // Every event waits in the queue, as when frames come late; the frames take them after.
        for (const Press& p : c.presses) {
            AdmitMouseEvent(t, {0, true, p.at, 0, p.time});
            AdmitMouseEvent(t, {0, false, p.at, 0, p.time + 0.03});
        }
        std::string doubles;
        while (!t.waiting.empty()) {
            const MouseFrame f = TakeMouseFrame(t);
            if (f.pressed[0]) doubles += f.doubleClicked[0] ? 'd' : '.';
        }
        EXPECT_EQ(doubles, c.doubles) << c.name;
    }
}

}  // namespace
}  // namespace pinwall
