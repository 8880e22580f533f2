// The window's desktop modes on a real X server: see-through, click-through and above the others.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/extensions/shape.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "ui/window_modes.h"

namespace pinwall {
namespace {

// Opens two undecorated GLFW windows on a real X display and checks what the mode functions did by
// asking the X server, not GLFW. The helpers read back the input shape and the opacity property of
// the first window; the second exists to be stacked against. SetUp skips the test without a
// display, and TearDown still runs after a skip or a failed assertion, so it must cope with null
// windows.
struct WindowModes : ::testing::Test {
    GLFWwindow* window = nullptr;
    GLFWwindow* other = nullptr;
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !glfwInit()) GTEST_SKIP() << "no X display";
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
        window = glfwCreateWindow(200, 100, "modes", nullptr, nullptr);
        other = glfwCreateWindow(200, 100, "other", nullptr, nullptr);
        ASSERT_TRUE(window && other);
    }
    void TearDown() override {
        if (window) glfwDestroyWindow(window);
        if (other) glfwDestroyWindow(other);
        glfwTerminate();
    }

    int InputRectangles() {
        // Starting at -1 keeps a query that gave no answer apart from 0, an empty input region.
        // The list itself can be null when the region is empty, so the count is the result.
        int count = -1, ordering = 0;
        XRectangle* rects =
            XShapeGetRectangles(glfwGetX11Display(), glfwGetX11Window(window), ShapeInput, &count, &ordering);
        if (rects) XFree(rects);
        return count;
    }
    // The opacity the window asks the compositor for, 0..0xffffffff; -1 when it asks for none.
    long long Opacity() {
        Display* d = glfwGetX11Display();
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long long value = -1;
        // A missing property still returns Success, so data and count decide. Xlib hands 32-bit
        // items back as unsigned longs, hence the cast and the mask.
        if (XGetWindowProperty(d, glfwGetX11Window(window), XInternAtom(d, "_NET_WM_WINDOW_OPACITY", False), 0, 1,
                               False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data && count == 1)
            value = static_cast<long long>(*reinterpret_cast<unsigned long*>(data) & 0xffffffffUL);
        if (data) XFree(data);
        return value;
    }
};

TEST_F(WindowModes, ClickThroughTakesAwayAllInputAndNormalGivesItBack) {
    // Mode 2 is click-through, 1 see-through and 0 normal; the last argument is the opacity.
    SetWindowTransparency(window, 2, 0.5f);
    EXPECT_EQ(InputRectangles(), 0) << "no part of the window takes the pointer";
    EXPECT_NEAR(static_cast<double>(Opacity()), 0.5 * 0xffffffffu, 0xffffffffu * 1e-6);
    SetWindowTransparency(window, 1, 0.8f);
    EXPECT_EQ(InputRectangles(), 1) << "see-through only: the whole window takes input again";
    EXPECT_NEAR(static_cast<double>(Opacity()), 0.8 * 0xffffffffu, 0xffffffffu * 1e-6);
    SetWindowTransparency(window, 0, 1.0f);
    EXPECT_EQ(InputRectangles(), 1);
    EXPECT_TRUE(Opacity() == -1 || Opacity() == 0xffffffffLL) << Opacity();
    // The floor is one step of 255: 0xffffffff / 255 = 16843009, less 1 for rounding.
    SetWindowTransparency(window, 2, 0.0f);
    EXPECT_GE(Opacity(), 0xffffffffLL / 255 - 1) << "never fully invisible";
}

TEST_F(WindowModes, TopmostRaisesTheWindowAboveTheOthers) {
    glfwShowWindow(window);
    glfwShowWindow(other);  // shown last: on top
    Display* d = glfwGetX11Display();
    XSync(d, False);
    SetWindowTopmost(window, true);
    // Xlib buffers requests, so this waits until the server has handled the raise before the
    // stacking is read.
    XSync(d, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count));
    // XQueryTree lists only direct children of the root. A window manager may put the windows
    // inside frames of its own, leaving these at -1, so the skip comes before the assertions.
    int mine = -1, theirs = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == glfwGetX11Window(window)) mine = static_cast<int>(i);
        if (children[i] == glfwGetX11Window(other)) theirs = static_cast<int>(i);
    }
    // Freed before the skip and the assertions below, since both can leave the test early.
    if (children) XFree(children);
    if (WindowManagerRunning()) GTEST_SKIP() << "a window manager decides the stacking";
    ASSERT_GE(mine, 0);
    ASSERT_GE(theirs, 0);
    EXPECT_GT(mine, theirs) << "children come bottom first";
}

}  // namespace
}  // namespace pinwall
