/*
 * Turns the settings and the camera's view into the renderer's numbers for grid and board frame,
 * with grid colour, dimming and line strength chosen by how dark the background is.
 */
#include "render/board_background.h"

namespace pinwall {

bool BackgroundIsDark(Rgba c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b < 0.5f; }

BackgroundParams MakeBackgroundParams(const Settings& s, const Board& board, const Camera& camera, float uiScale) {
    BackgroundParams p;
    const bool dark = BackgroundIsDark(s.background);
    p.gridStyle = s.grid;
    p.centreX = camera.x;
    p.centreY = camera.y;
    p.zoom = camera.zoom;
    p.gridSpacing = s.gridSpacing;
    // Black lines get less opacity than white ones: a gridOpacity of 0.5 gives 0.4 on a light
    // background.
    p.gridColour = dark ? Rgba{1, 1, 1, s.gridOpacity} : Rgba{0, 0, 0, 0.8f * s.gridOpacity};
    p.frameOn = s.boardFrame && !board.items.empty();
    if (p.frameOn) {
        const Rect b = board.Bounds();
        const Vec2 a = CameraToWindow(camera, {b.x0, b.y0});
        const Vec2 z = CameraToWindow(camera, {b.x1, b.y1});
        // Added after the corners are in window units, so the margin does not change with zoom.
        const float grow = 28 * uiScale;
        p.frame = {a.x - grow, a.y - grow, z.x + grow, z.y + grow};
        p.frameRadius = 18 * uiScale;
        p.dim = dark ? s.frameDim : 0.5f * s.frameDim;
        p.blur = s.frameBlur;
        p.frameLine = dark ? 0.1f : 0.14f;
    }
    return p;
}

}  // namespace pinwall
