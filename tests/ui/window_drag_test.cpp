// A window following the pointer: moves keep the size, edge drags keep the opposite edges.
#include "ui/window_drag.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

TEST(WindowDrag, MovesAndEdgeResizes) {
    struct Case {
        int edges, dx, dy;
        WindowRect expected;
    };
    const WindowRect start{100, 50, 800, 600};
    const Case cases[] = {
        {0, 30, -20, {130, 30, 800, 600}},       {2, 40, 99, {100, 50, 840, 600}},  // right: only the width
        {8, 99, 25, {100, 50, 800, 625}},                                           // bottom: only the height
        {1, 40, 0, {140, 50, 760, 600}},                                            // left: the right edge stays at 900
        {4, 0, -50, {100, 0, 800, 650}},                                            // top: the bottom edge stays at 650
        {1 | 4, -10, -10, {90, 40, 810, 610}},                                      // top-left corner
        {2 | 8, 10, 10, {100, 50, 810, 610}},                                       // bottom-right corner
        {1, 790, 0, {500, 50, 400, 600}},         // never narrower than the minimum, right edge kept
        {4 | 2, -900, 900, {100, 350, 400, 300}}  // both limits
    };
    for (const Case& c : cases) {
        WindowDrag drag;
        drag.active = true;
        drag.edges = c.edges;
        drag.start = start;
        const WindowRect r = DraggedWindow(drag, c.dx, c.dy, 400, 300);
        EXPECT_EQ(r.x, c.expected.x) << c.edges << " " << c.dx << "," << c.dy;
        EXPECT_EQ(r.y, c.expected.y) << c.edges;
        EXPECT_EQ(r.w, c.expected.w) << c.edges;
        EXPECT_EQ(r.h, c.expected.h) << c.edges;
    }
}

// A window for a tab dropped near a screen edge opens whole on the monitor under the drop point.
TEST(WindowDrag, ANewWindowAtADropPointStaysOnItsMonitor) {
    const std::vector<WindowRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        int x, y;
        WindowRect expected;
    } cases[] = {
        {500, 200, {340, 182, 1280, 800}},     // room enough: the point near the top-left corner
        {1800, 900, {640, 280, 1280, 800}},    // near the bottom right: pulled back inside
        {50, 5, {0, 0, 1280, 800}},            // near the top left
        {2000, 1000, {1920, 224, 1280, 800}},  // on the second monitor, kept on it
        {4000, 100, {1920, 82, 1280, 800}},    // past every monitor: the nearest one
    };
    for (const Case& c : cases) {
        const WindowRect r = WindowAtDrop(c.x, c.y, 1280, 800, two);
        EXPECT_EQ(r.x, c.expected.x) << c.x << "," << c.y;
        EXPECT_EQ(r.y, c.expected.y) << c.x << "," << c.y;
    }
    const WindowRect none = WindowAtDrop(100, 10, 1280, 800, {});
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

}  // namespace
}  // namespace pinwall
