// Offscreen rendering for screenshot mode and writing the picture as a PNG.
#pragma once

#include <string>

namespace pinwall {

struct ScreenshotState {
    unsigned msaaFbo = 0, msaaColour = 0, msaaDepth = 0;
    unsigned resolveFbo = 0, resolveColour = 0;
    int width = 0, height = 0;
};

bool CreateScreenshotTarget(ScreenshotState& s, int width, int height);
void BindScreenshotTarget(const ScreenshotState& s);
// Resolves the offscreen picture, flips it upright, makes it opaque and writes it atomically.
bool WriteScreenshot(const ScreenshotState& s, const std::string& path);
void DestroyScreenshotTarget(ScreenshotState& s);

}  // namespace pinwall
