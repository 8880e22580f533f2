#pragma once

#include <vector>

#include "ui/fonts.h"
#include "ui/status_messages.h"

namespace pinwall {

// Draws the messages at the bottom centre on the foreground layer, newest lowest.
void DrawStatusMessages(const std::vector<StatusMessage>& messages, const FontSet& fonts, float uiScale, float windowW,
                        float windowH, bool toolActive);

}  // namespace pinwall
