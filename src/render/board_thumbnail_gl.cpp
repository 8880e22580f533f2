#include <epoxy/gl.h>

#include <cstring>

#include "board/camera.h"
#include "media/picture/png_encode.h"
#include "render/board_drawing.h"
#include "render/board_thumbnail.h"

namespace pinwall {

std::vector<uint8_t> RenderBoardThumbnail(Renderer& r, const Board& board, const Settings& settings, int width,
                                          int height) {
    if (board.items.empty() || width <= 0 || height <= 0) return {};
    GLint previousFbo = 0;
    GLint viewport[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    glGetIntegerv(GL_VIEWPORT, viewport);

    GLuint fbo = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);

    std::vector<uint8_t> png;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // A copy of the board's view state fitted to the picture, drawn without grid and frame.
        Camera camera = board.camera;
        camera.viewW = static_cast<float>(width);
        camera.viewH = static_cast<float>(height);
        FitRect(camera, board.Bounds(), 8);
        Settings plain = settings;
        plain.grid = 0;
        plain.boardFrame = false;
        plain.background.a = 1;
        r.BeginFrame(width, height, 1.0f);
        BoardDrawInputs in{&plain, 1.0f, 0.0f, &camera};
        DrawBoard(r, board, in);

        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4), upright(pixels.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const size_t row = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y) std::memcpy(&upright[row * y], &pixels[row * (height - 1 - y)], row);
        for (size_t i = 3; i < upright.size(); i += 4) upright[i] = 255;
        png = EncodePng(upright.data(), width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &fbo);
    return png;
}

}  // namespace pinwall
