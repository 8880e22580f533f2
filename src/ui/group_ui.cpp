/*
 * Decides when the navigator at the right edge opens and eases its fade from frame to frame.
 */
#include <algorithm>
#include <cmath>

#include "ui/group_ui.h"

namespace pinwall {

bool NavigatorWantsOpen(Vec2 mouse, float windowW, float windowH, float s, bool hoveredBefore) {
    if (!std::isfinite(mouse.x) || !std::isfinite(mouse.y) || mouse.x < -1e5f) return false;
    const float fromEdge = windowW - mouse.x;
    if (fromEdge <= 70 * s && fromEdge >= 0 && mouse.y >= 48 * s && mouse.y <= windowH - 40 * s) return true;
    return hoveredBefore && fromEdge <= 300 * s && fromEdge >= 0;
}

float StepNavigatorFade(float fade, float target, float dt) {
    fade += (target - fade) * std::min(1.0f, 16 * std::max(0.0f, dt));
    // Without the snap the fade would only creep towards its target, and 0 is what hides the
    // panel.
    if (std::fabs(target - fade) < 0.01f) fade = target;
    return fade;
}

}  // namespace pinwall
