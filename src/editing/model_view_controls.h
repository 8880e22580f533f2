// The orbit camera controls of a model card: Alt + left drag orbits, Alt + middle drag pans, Alt +
// right drag or Alt + wheel zooms; keys set the shading, the wire overlay and the turntable.
#pragma once

#include "board/item.h"

namespace pinwall {

void OrbitModel(Item& model, float dx, float dy);
// cardAngle: the card's rotation; cardSide: the smaller on-screen side of the card (window units).
void PanModel(Item& model, float dx, float dy, float cardAngle, float cardSide);
void ZoomModelByDrag(Item& model, float dx, float dy);
void ZoomModelByWheel(Item& model, float wheel);
// yaw 0.6, pitch 0.35, zoom 1, no pan, turntable off; shading, wireframe and lock stay.
void ResetModelView(Item& model);
// The turntable turns the model by 0.6 rad a second.
void AdvanceTurntable(Item& model, float dt);

}  // namespace pinwall
