// Offscreen rendering for screenshot mode and writing the picture as a PNG.
#pragma once

#include <string>

#include "render/offscreen_target.h"

namespace pinwall {

// The board is drawn with four samples a pixel into `samples` and resolved into `resolved`, which
// is read back.
struct ScreenshotState {
    OffscreenTarget samples, resolved;
};

bool CreateScreenshotTarget(ScreenshotState& s, int width, int height);
void BindScreenshotTarget(const ScreenshotState& s);
// Resolves the offscreen picture, flips it upright, makes it opaque and writes it atomically.
bool WriteScreenshot(const ScreenshotState& s, const std::string& path);
void DestroyScreenshotTarget(ScreenshotState& s);

}  // namespace pinwall
