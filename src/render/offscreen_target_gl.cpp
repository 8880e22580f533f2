#include "render/offscreen_target.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstring>

namespace pinwall {

void HintGlContext(GlVersion version) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, version.major);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, version.minor);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
}

const char* GlslVersionLine(GlVersion version) {
    return version.major > 4 || (version.major == 4 && version.minor >= 6) ? "#version 460 core" : "#version 450 core";
}

GLFWwindow* CreateHiddenGlWindow(int width, int height, const char* title, GlVersion* made) {
    for (const GlVersion& version : kGlContextVersions) {
        glfwDefaultWindowHints();
        HintGlContext(version);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        if (GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr)) {
            glfwMakeContextCurrent(window);
            if (made) *made = version;
            return window;
        }
    }
    return nullptr;
}

namespace {

GLuint Renderbuffer(GLenum format, int width, int height, int samples) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    return rb;
}

}  // namespace

bool CreateOffscreenTarget(OffscreenTarget& target, int width, int height, int samples, bool depthStencil) {
    target = OffscreenTarget{};
    if (width <= 0 || height <= 0) return false;
    target.width = width;
    target.height = height;
    glGenFramebuffers(1, &target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    target.colour = Renderbuffer(GL_RGBA8, width, height, samples);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colour);
    if (depthStencil) {
        target.depthStencil = Renderbuffer(GL_DEPTH24_STENCIL8, width, height, samples);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depthStencil);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DestroyOffscreenTarget(target);
    return false;
}

void DestroyOffscreenTarget(OffscreenTarget& target) {
    if (target.fbo) glDeleteFramebuffers(1, &target.fbo);
    if (target.colour) glDeleteRenderbuffers(1, &target.colour);
    if (target.depthStencil) glDeleteRenderbuffers(1, &target.depthStencil);
    target = OffscreenTarget{};
}

void ResolveOffscreenTarget(const OffscreenTarget& from, const OffscreenTarget& to) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.fbo);
    glBlitFramebuffer(0, 0, from.width, from.height, 0, 0, to.width, to.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void ReadOffscreenTarget(const OffscreenTarget& target, std::vector<uint8_t>& rgba) {
    const size_t row = static_cast<size_t>(target.width) * 4;
    std::vector<uint8_t> pixels(row * static_cast<size_t>(target.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    rgba.resize(pixels.size());
    for (int y = 0; y < target.height; ++y) std::memcpy(&rgba[row * y], &pixels[row * (target.height - 1 - y)], row);
}

}  // namespace pinwall
