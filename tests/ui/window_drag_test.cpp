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

}  // namespace
}  // namespace pinwall
