#pragma once

#include "app/core/job.h"
#include "ui/widgets.h"

namespace vela {

// The progress card of a background job and its result badge, at the bottom right. Clears the
// showing flag of a quick job that finished before its card ever appeared.
void DrawJobCard(const UiContext& ui, JobDisplay& display, bool running, double now, bool screenshot, float windowW,
                 float windowH);

// The detail shortened from its end, four bytes at a time, until it fits the width.
std::string ShortenDetail(const std::string& detail, const std::function<float(const std::string&)>& width,
                          float maxWidth);

}  // namespace vela
