#pragma once

#include "app/core/job.h"
#include "ui/job_card.h"
#include "ui/widgets.h"

namespace pinwall {

// The progress card of a background job and its result badge, at the bottom right. Clears the
// showing flag of a quick job that finished before its card ever appeared.
void DrawJobCard(const UiContext& ui, JobDisplay& display, bool running, double now, bool screenshot, float windowW,
                 float windowH);

}  // namespace pinwall
