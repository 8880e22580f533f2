/*
 * Draws a picture into a multisampled framebuffer and turns it into a PNG on disk. The caller
 * creates the target, binds it, draws, writes and then destroys it, passing the same
 * ScreenshotState through to carry the GL names and the size. Writing resolves the samples into a
 * second, single-sample framebuffer first, because glReadPixels cannot read a multisampled one.
 * All of it needs a current GL context.
 */
#include "app/screenshot.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "media/picture/png_encode.h"
#include "platform/files.h"

namespace pinwall {

// A refused size leaves s untouched. When a framebuffer turns out incomplete, s still holds the
// names generated so far, and DestroyScreenshotTarget is what frees them.
bool CreateScreenshotTarget(ScreenshotState& s, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    s.width = width;
    s.height = height;

    glGenFramebuffers(1, &s.msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.msaaFbo);
    glGenRenderbuffers(1, &s.msaaColour);
    glBindRenderbuffer(GL_RENDERBUFFER, s.msaaColour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.msaaColour);
    glGenRenderbuffers(1, &s.msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, s.msaaDepth);
    // The sample count has to equal the colour buffer's 4, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.msaaDepth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    glGenFramebuffers(1, &s.resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.resolveFbo);
    glGenRenderbuffers(1, &s.resolveColour);
    glBindRenderbuffer(GL_RENDERBUFFER, s.resolveColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.resolveColour);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return ok;
}

void BindScreenshotTarget(const ScreenshotState& s) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.msaaFbo);
    glViewport(0, 0, s.width, s.height);
}

bool WriteScreenshot(const ScreenshotState& s, const std::string& path) {
    if (!s.msaaFbo || !s.resolveFbo) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveFbo);
    // Resolving samples needs source and destination rectangles of equal size; both buffers were
    // allocated with this width and height.
    glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo);
    const size_t row = static_cast<size_t>(s.width) * 4;
    std::vector<uint8_t> pixels(row * static_cast<size_t>(s.height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The default framebuffer stays bound from here on, so drawing offscreen again needs another
    // BindScreenshotTarget.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // GL's rows run bottom-up; the picture's run top-down.
    std::vector<uint8_t> upright(pixels.size());
    // With a height of 3, row 0 of the picture comes from GL row 2, row 1 from 1 and row 2 from 0.
    for (int y = 0; y < s.height; ++y) std::memcpy(&upright[row * y], &pixels[row * (s.height - 1 - y)], row);
    for (size_t i = 3; i < upright.size(); i += 4) upright[i] = 255;

    std::vector<uint8_t> png = EncodePng(upright.data(), s.width, s.height);
    if (png.empty()) return false;
    return WriteFileAtomic(path, png, nullptr);
}

void DestroyScreenshotTarget(ScreenshotState& s) {
    if (s.msaaFbo) glDeleteFramebuffers(1, &s.msaaFbo);
    if (s.resolveFbo) glDeleteFramebuffers(1, &s.resolveFbo);
    unsigned rbs[] = {s.msaaColour, s.msaaDepth, s.resolveColour};
    for (unsigned rb : rbs)
        if (rb) glDeleteRenderbuffers(1, &rb);
    // Zeroed names make a second call do nothing and make WriteScreenshot return false.
    s = ScreenshotState{};
}

}  // namespace pinwall
