#pragma once

#include "ui/dialog_queue.h"
#include "ui/widgets.h"

namespace pinwall {

// Draws the first queued dialog; returns the chosen index, or -2 while nothing was chosen.
// The caller removes the request and runs its callback.
int DrawDialog(const UiContext& ui, DialogState& state, double now, bool screenshot, float windowW, float windowH);

}  // namespace pinwall
