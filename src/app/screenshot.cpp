#include "app/screenshot.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "media/picture/png_encode.h"
#include "platform/files.h"

namespace pinwall {

bool CreateScreenshotTarget(ScreenshotState& s, int width, int height) {
    const bool ok = CreateOffscreenTarget(s.samples, width, height, 4, true) &&
                    CreateOffscreenTarget(s.resolved, width, height, 0, false);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

void BindScreenshotTarget(const ScreenshotState& s) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.samples.fbo);
    glViewport(0, 0, s.samples.width, s.samples.height);
}

bool WriteScreenshot(const ScreenshotState& s, const std::string& path) {
    if (!s.samples.fbo || !s.resolved.fbo) return false;
    ResolveOffscreenTarget(s.samples, s.resolved);
    std::vector<uint8_t> upright;
    ReadOffscreenTarget(s.resolved, upright);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (size_t i = 3; i < upright.size(); i += 4) upright[i] = 255;

    std::vector<uint8_t> png = EncodePng(upright.data(), s.resolved.width, s.resolved.height);
    if (png.empty()) return false;
    return WriteFileAtomic(path, png, nullptr);
}

void DestroyScreenshotTarget(ScreenshotState& s) {
    DestroyOffscreenTarget(s.samples);
    DestroyOffscreenTarget(s.resolved);
}

}  // namespace pinwall
