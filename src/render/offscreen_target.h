// Drawing without a visible window: the OpenGL context versions windows ask for, a hidden window
// with a current context, and framebuffers of renderbuffers that are drawn into and read back.
#pragma once

#include <cstdint>
#include <vector>

struct GLFWwindow;

namespace pinwall {

struct GlVersion {
    int major = 0, minor = 0;
};

// The context versions a window asks for, newest first: 4.6, then 4.5 for the drivers that stop
// there (the renderer's shaders need no more than 4.5).
inline constexpr GlVersion kGlContextVersions[] = {{4, 6}, {4, 5}};

// Hints a core-profile, forward-compatible context of the version; on top of the default hints.
void HintGlContext(GlVersion version);

// The shaders' first line for a context of the version: "#version 460 core" on 4.6 and later,
// "#version 450 core" below.
const char* GlslVersionLine(GlVersion version);

// A hidden window of the given size whose context, of the newest version the driver gives, is
// made current; nullptr when there is none. GLFW must be initialised. `made` gets the version.
GLFWwindow* CreateHiddenGlWindow(int width, int height, const char* title, GlVersion* made = nullptr);

// A framebuffer of an RGBA8 colour renderbuffer and, when asked, a depth-24/stencil-8 one.
struct OffscreenTarget {
    unsigned fbo = 0, colour = 0, depthStencil = 0;
    int width = 0, height = 0;
};

// Makes the target with `samples` samples a pixel (0: plain) and leaves it bound as the frame
// buffer. False, with nothing made and no frame buffer bound, for a size below 1 or when the
// driver cannot complete it.
bool CreateOffscreenTarget(OffscreenTarget& target, int width, int height, int samples, bool depthStencil);

// Deletes what the target holds; an empty target is left alone.
void DestroyOffscreenTarget(OffscreenTarget& target);

// Resolves a multisampled target's colour into a plain target of the same size.
void ResolveOffscreenTarget(const OffscreenTarget& from, const OffscreenTarget& to);

// The target's colour as RGBA rows, top row first (GL's rows run bottom-up). Leaves the target
// bound for reading.
void ReadOffscreenTarget(const OffscreenTarget& target, std::vector<uint8_t>& rgba);

}  // namespace pinwall
