// The board camera: conversions between board and window units, zooming about a point, panning,
// fitting a rectangle, the animated flight between two camera positions, and the order in which
// the groups of a board are visited.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"

namespace pinwall {

inline constexpr float kMinZoom = 0.01f;
inline constexpr float kMaxZoom = 64.0f;
inline constexpr float kFlightSeconds = 0.35f;

// The zoom clamped to 0.01..64; a non-finite zoom becomes 1.
float ClampZoom(float zoom);

// Board point to window point and back (window units, y down).
Vec2 CameraToWindow(const Camera& camera, Vec2 boardPoint);
Vec2 CameraToBoard(const Camera& camera, Vec2 windowPoint);

// Whether the item's rotated bounds, grown by margin window units, overlap the viewport.
bool ItemOnScreen(const Item& item, const Camera& camera, float margin = 0);

// Sets the zoom (clamped) while the board point under the window point stays where it is.
void ZoomAt(Camera& camera, Vec2 windowPoint, float newZoom);

// Moves the board with the pointer by a window-unit delta.
void Pan(Camera& camera, Vec2 delta);

// Window units along the top and the left edge that the window's own bars cover.
struct ViewInsets {
    float top = 0, left = 0;
};

// Centres the rectangle and zooms so that it fills the window less the margin on every side
// (the usable size never drops below 50 window units), in the part of the window the insets
// leave free. A rectangle without area leaves the camera alone and returns false.
bool FitRect(Camera& camera, Rect rect, float margin, ViewInsets clear = {});

// An animated move of the camera from one position to another.
struct CameraFlight {
    bool active = false;
    float t = 0;  // 0..1
    float fromX = 0, fromY = 0;
    float toX = 0, toY = 0;
    float fromZoom = 1, toZoom = 1;
};

// Starts a flight from where the camera is now to (x, y) at the zoom (clamped).
void StartFlight(CameraFlight& flight, const Camera& camera, float x, float y, float zoom);
// Moves a running flight on by dt seconds: smoothstep easing, position linear and zoom geometric
// in the eased time, so zooming feels even at every scale. The last step lands exactly on the
// target and ends the flight. Does nothing when no flight is running.
void AdvanceFlight(CameraFlight& flight, Camera& camera, float dt);
// Stops a flight; the camera stays where the flight left it.
void CancelFlight(CameraFlight& flight);

// Where a flight to the item ends: its rotated bounds fitted with a margin of 48 * uiScale,
// computed on a copy of the camera.
Camera FlyToItemTarget(const Camera& camera, const Item& item, float uiScale, ViewInsets clear = {});

// The label shown after flying to an item: its name, or "Group" when it has none.
std::string ItemLabel(const std::string& name);

// The ids of the groups with at least one visible member in reading order: rows of groups that
// overlap vertically by more than 0.4 of the smaller height, top to bottom, each row left to
// right.
std::vector<uint64_t> GroupReadingOrder(const Board& board);

// The index in the reading order to fly to from the group flown to last, stepping by direction
// (+1 next, -1 previous) with wrap-around. When the last group is not in the list the first
// (direction > 0) or the last group is chosen. -1 for an empty list.
int NextGroupIndex(const std::vector<uint64_t>& order, uint64_t lastGroupId, int direction);

// The label after "next group": the name (or "Group"), three spaces and "i / n".
std::string GroupLabel(const std::string& name, int index1Based, int count);

}  // namespace pinwall
