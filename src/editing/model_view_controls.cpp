/*
 * Turns drags, wheel steps and elapsed time into a model's yaw, pitch, pan and zoom, written
 * straight to the item.
 */
#include "editing/model_view_controls.h"

#include <algorithm>
#include <cmath>

namespace pinwall {

void OrbitModel(Item& m, float dx, float dy) {
    m.yaw -= 0.008f * dx;
    // Stops just short of a quarter turn, about 1.571.
    m.pitch = std::clamp(m.pitch + 0.008f * dy, -1.55f, 1.55f);
    m.turntable = false;
}

void PanModel(Item& m, float dx, float dy, float cardAngle, float cardSide) {
    // A side of 218 pans 0.01 per unit dragged at zoom 1, 0.005 at zoom 2; the floors prevent
    // division by zero.
    const float s = 2.18f / std::max(1.0f, cardSide) / std::max(0.05f, m.viewZoom);
    // Turns the drag into the card's own axes.
    const float c = std::cos(-cardAngle), sn = std::sin(-cardAngle);
    const float rx = dx * c - dy * sn, ry = dx * sn + dy * c;
    m.panX -= s * rx;
    m.panY += s * ry;
}

void ZoomModelByDrag(Item& m, float dx, float dy) {
    // Opposite drags cancel unless a limit cuts in.
    m.viewZoom = std::clamp(m.viewZoom * std::pow(1.006f, dx - dy), 0.1f, 40.0f);
}

void ZoomModelByWheel(Item& m, float wheel) {
    m.viewZoom = std::clamp(m.viewZoom * std::pow(1.15f, wheel), 0.1f, 40.0f);
}

void ResetModelView(Item& m) {
    m.yaw = 0.6f;
    m.pitch = 0.35f;
    m.viewZoom = 1;
    m.panX = m.panY = 0;
    m.turntable = false;
}

void AdvanceTurntable(Item& m, float dt) {
    if (m.turntable) m.yaw += 0.6f * dt;
}

}  // namespace pinwall
