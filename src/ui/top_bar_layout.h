// Where the top bar puts things, how tabs slide and are dragged, where the window's resize border
// is and when the bar and the rail hide: the arithmetic of the window chrome, without drawing.
// Every length is in pixels times the UI scale s.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pinwall {

inline constexpr float kTopBarHeight = 40;
// The rail's right edge (it stands 12 from the left and is 42 wide) with a little air.
inline constexpr float kRailClearance = 60;
inline constexpr float kTabStripX = 44;
// The always-on-top button stands this far left of the pin.
inline constexpr float kOnTopButtonWidth = 30;

struct TopBarLayout {
    float stripX = 0;    // the first tab's left edge
    float tabWidth = 0;  // every tab's width
    float stripEnd = 0;  // right edge of the last tab
    float rightX = 0;    // R: the pin, the dials and the settings button start here
    float buttonsX = 0;  // the three window buttons
};

TopBarLayout LayoutTopBar(float windowW, float s, int tabCount);

// The tab's drawn left edge one frame on: a new tab starts at its target; others close
// min(1, 18 dt) of the distance and snap within half a pixel.
float StepTabX(float current, float target, float dt);

// The slot a dragged tab aims for, from the pointer's x and where on the tab it was grabbed.
int DragTargetSlot(float pointerX, float grabOffset, const TopBarLayout& layout, float s, int tabCount);

// Whether a dragged tab is still in the bar (else it is torn off): the pointer within -16 s .. 70 s
// vertically and -16 s .. W + 16 s horizontally, in window coordinates.
bool InTabBand(float x, float y, float windowW, float s);

// The title as it fits in maxWidth: whole UTF-8 characters are taken off its end until it plus
// "…" fits, then "…" is added. A title is never cut below its first character.
std::string FitTitle(std::string_view title, float maxWidth, const std::function<float(std::string_view)>& width);

// The window edges within 6 s of the point (left 1, right 2, top 4, bottom 8); 0 inside.
int ResizeEdgesAt(float x, float y, float windowW, float windowH, float s);

// One fade step toward its target (1 shown, 0 hidden): min(1, 14 dt) of the distance, snapping
// within 0.01.
float StepFade(float fade, float target, float dt);

// Everything the top bar's auto-hide looks at.
struct TopBarHideInputs {
    bool autoHide = false;
    bool pointerNearTop = false;  // within the top 64 s, x >= 0, no board drag
    bool boardHasItems = false;
    bool screenshot = false;
    bool panelOpen = false;  // settings, help, library, views panel, about, a dialog or a popup
    bool recentPassThrough = false;
    bool tabDragged = false;
    int tabCount = 1;
};
bool TopBarShown(const TopBarHideInputs& in);

struct RailHideInputs {
    bool autoHide = false;
    bool pointerNearLeft = false;  // within 96 s of the left edge, y > 0, no board drag
    float topBarFade = 1;
    bool boardEmpty = true;
    bool screenshot = false;
    bool toolActive = false;  // a tool other than selecting
};
bool RailShown(const RailHideInputs& in);

}  // namespace pinwall
