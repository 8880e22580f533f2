/*
 * Creates, fills, reads back and deletes the OpenGL textures behind a GpuTexture, and deletes GL
 * objects queued elsewhere. Pictures go through one shared upload that builds a full mip chain,
 * while video gets a single level whose contents are replaced frame by frame. Storage is
 * immutable, so a new size means releasing the old texture and creating another, which both
 * creating paths do first. The functions work on the current GL context, and a name of zero stands
 * for no texture.
 */
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "render/renderer.h"

namespace pinwall {

namespace {

// An immutable texture with its whole mip chain from the pixels in the given layout, filtered
// for pictures (trilinear, anisotropic up to 8).
bool UploadMipmapped(GpuTexture& t, int width, int height, const uint8_t* pixels, GLenum storage, GLenum format) {
    // Released before the checks, so a refused upload leaves an empty texture and not the previous
    // picture.
    ReleaseTexture(t);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (!pixels || width <= 0 || height <= 0 || width > maxSize || height > maxSize) return false;
    // Halving the longer side down to 1 takes this many levels: 1000 by 600 gives floor(9.97) + 1
    // = 10.
    const int levels = static_cast<int>(std::floor(std::log2(std::max(width, height)))) + 1;
    glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glTexStorage2D(GL_TEXTURE_2D, levels, storage, width, height);
    // Rows are tightly packed. With GL's default alignment of 4, a grey picture 5 pixels wide
    // would be read as if its rows were 8 bytes long.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    GLfloat maxAniso = 1;
    if (epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAniso);
        // Written as a negation so that NaN also falls back to 1.
        if (!(maxAniso >= 1)) maxAniso = 1;
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, std::min(8.0f, maxAniso));
    }
    t.width = width;
    t.height = height;
    t.grey = format == GL_RED;
    if (t.grey) {
        // Shaders sample the single stored channel as red, green and blue with full alpha, so grey
        // pictures need no shader of their own.
        const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// A read of a grey texture gives its samples in red only: they are copied to green and blue.
void SpreadGrey(const GpuTexture& t, uint8_t* rgba, size_t count) {
    // The swizzle set at upload acts on sampling and not on reads back, hence this step after both
    // kinds of read.
    if (!t.grey) return;
    for (size_t i = 0; i < count; ++i) {
        rgba[4 * i + 1] = rgba[4 * i + 2] = rgba[4 * i];
        rgba[4 * i + 3] = 255;
    }
}

}  // namespace

bool UploadPicture(GpuTexture& t, int width, int height, const uint8_t* rgba) {
    return UploadMipmapped(t, width, height, rgba, GL_RGBA8, GL_RGBA);
}

bool UploadGreyPicture(GpuTexture& t, int width, int height, const uint8_t* grey) {
    const bool ok = UploadMipmapped(t, width, height, grey, GL_R8, GL_RED);
    // A grey picture has no alpha channel, so a successful upload is known to be opaque.
    t.opaque = ok;
    return ok;
}

void CreateVideoTexture(GpuTexture& t, int width, int height) {
    ReleaseTexture(t);
    if (width <= 0 || height <= 0) return;
    glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampled alpha is fixed at one, so the fourth byte of a video frame cannot make it
    // see-through.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, 0);
    t.width = width;
    t.height = height;
}

// The frame must hold width * height * 4 tightly packed bytes for the size the texture was created
// with. Its blue-first order is rearranged by GL during the transfer.
void UpdateVideoTexture(const GpuTexture& t, const uint8_t* bgra) {
    if (!t.name || !bgra) return;
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool ReadTexel(const GpuTexture& t, int x, int y, uint8_t out[4]) {
    if (!t.name || x < 0 || y < 0 || x >= t.width || y >= t.height) return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads a box of one texel from the full-size level without touching the texture binding.
    glGetTextureSubImage(t.name, 0, x, y, 0, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4, out);
    SpreadGrey(t, out, 1);
    return true;
}

bool ReadTexture(const GpuTexture& t, std::vector<uint8_t>& rgba) {
    if (!t.name || t.width <= 0 || t.height <= 0) return false;
    const size_t bytes = static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4;
    // The byte count is passed to GL as a signed 32-bit size. 16384 by 16384 takes 2^30 bytes and
    // passes, while 32768 by 16384 takes 2^31 and is refused.
    if (bytes > 0x7fffffffu) return false;
    rgba.resize(bytes);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(t.name, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(bytes), rgba.data());
    SpreadGrey(t, rgba.data(), bytes / 4);
    return true;
}

bool ReadFramePixel(int x, int y, int fbHeight, uint8_t out[4]) {
    if (x < 0 || y < 0 || y >= fbHeight) return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom, so y = 0 in a frame 600 high reads row 599.
    glReadPixels(x, fbHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return glGetError() == GL_NO_ERROR;
}

void ReleaseTexture(GpuTexture& t) {
    if (t.name) glDeleteTextures(1, &t.name);
    // Puts the name, size and flags back to their defaults, so the deleted name is not used again.
    t = GpuTexture{};
}

}  // namespace pinwall

#include "media/texture_retirement.h"

namespace pinwall {

void DeleteRetiredGpuObjects() {
    // The lists are taken over first and then deleted here, where the GL context must be current.
    RetiredGpuObjects r = TakeRetiredGpuObjects();
    if (!r.textures.empty()) glDeleteTextures(static_cast<GLsizei>(r.textures.size()), r.textures.data());
    if (!r.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(r.buffers.size()), r.buffers.data());
    if (!r.vertexArrays.empty())
        glDeleteVertexArrays(static_cast<GLsizei>(r.vertexArrays.size()), r.vertexArrays.data());
}

}  // namespace pinwall
