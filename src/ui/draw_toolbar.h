// The drawing toolbar at the bottom of the window while a drawing tool, the table tool or the
// colour picker is active.
#pragma once

#include <string>

#include "editing/tool_mode.h"
#include "formats/settings.h"
#include "ui/widgets.h"

namespace pinwall {

inline constexpr Rgba kPenSwatches[7] = {
    {1.0f, 0.36f, 0.32f, 1}, {1.0f, 0.74f, 0.25f, 1},  {0.36f, 0.85f, 0.45f, 1}, {0.38f, 0.66f, 1.0f, 1},
    {0.72f, 0.48f, 1.0f, 1}, {0.96f, 0.96f, 0.97f, 1}, {0.08f, 0.08f, 0.09f, 1},
};
inline constexpr float kBrushSizes[4] = {2, 4, 8, 16};

struct DrawToolbarResult {
    Tool tool = Tool::Select;  // the tool after this frame
    bool settingsChanged = false;
};

// Draws "##drawbar" and applies its choices to the tool and the pen settings. forcedFlyout names
// a flyout ("pen", "line" or "style") held open for screenshots; empty for none.
DrawToolbarResult DrawDrawToolbar(const UiContext& ui, Tool tool, Settings& settings, float windowW, float windowH,
                                  const std::string& forcedFlyout);

}  // namespace pinwall
