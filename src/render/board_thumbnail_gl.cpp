#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/core/picture_export.h"
#include "board/camera.h"
#include "media/picture/png_encode.h"
#include "render/board_drawing.h"
#include "render/board_thumbnail.h"
#include "render/offscreen_target.h"

namespace pinwall {

namespace {

// Draws the board through the camera into an off-screen target of the given size and reads it
// back as RGBA rows, top row first; false when the target could not be made.
bool RenderToPixels(Renderer& r, const Board& board, const Settings& settings, Camera camera, int width, int height,
                    bool opaque, std::vector<uint8_t>& upright) {
    r.Flush();  // what is gathered for the target in use goes there, not into the thumbnail
    GLint previousFbo = 0;
    GLint viewport[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    glGetIntegerv(GL_VIEWPORT, viewport);

    OffscreenTarget target;
    bool ok = false;
    if (CreateOffscreenTarget(target, width, height, 0, true)) {
        Settings plain = settings;
        plain.grid = 0;
        plain.boardFrame = false;
        plain.background.a = opaque ? 1.0f : 0.0f;
        r.BeginFrame(width, height, 1.0f);
        BoardDrawInputs in{&plain, 1.0f, 0.0f, &camera};
        DrawBoard(r, board, in);

        ReadOffscreenTarget(target, upright);
        if (opaque)
            for (size_t i = 3; i < upright.size(); i += 4) upright[i] = 255;
        ok = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    DestroyOffscreenTarget(target);
    return ok;
}

std::vector<uint8_t> RenderToPng(Renderer& r, const Board& board, const Settings& settings, Camera camera, int width,
                                 int height, bool opaque) {
    std::vector<uint8_t> rgba;
    if (!RenderToPixels(r, board, settings, camera, width, height, opaque, rgba)) return {};
    return EncodePng(rgba.data(), width, height);
}

}  // namespace

std::vector<uint8_t> RenderBoardThumbnail(Renderer& r, const Board& board, const Settings& settings, int width,
                                          int height) {
    // An empty board has no bounds to fit the camera to.
    if (board.items.empty() || width <= 0 || height <= 0) return {};
    // A copy of the board's view state fitted to the picture.
    Camera camera = board.camera;
    camera.viewW = static_cast<float>(width);
    camera.viewH = static_cast<float>(height);
    FitRect(camera, board.Bounds(), 8);
    return RenderToPng(r, board, settings, camera, width, height, true);
}

std::vector<uint8_t> RenderBoardRegion(Renderer& r, const Board& board, const Settings& settings, Rect region,
                                       int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || !(region.Width() > 0) || !(region.Height() > 0))
        return {};
    Camera camera = board.camera;
    camera.viewW = static_cast<float>(width);
    camera.viewH = static_cast<float>(height);
    FitRect(camera, region, 0);
    return RenderToPng(r, board, settings, camera, width, height, false);
}

int PictureTileSize() {
    GLint renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return std::max(64, std::min({4096, static_cast<int>(renderbuffer), static_cast<int>(viewport[0]),
                                  static_cast<int>(viewport[1])}));
}

bool RenderBoardPicture(Renderer& r, const Board& board, const Settings& settings, const Rect& region, float scale,
                        int width, int height, int tile, std::vector<uint8_t>& rgba,
                        const std::function<void(float)>& progress) {
    if (width <= 0 || height <= 0 || !(scale > 0) || tile <= 0) return false;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    const std::vector<PixelRect> tiles = ExportTiles(width, height, tile);
    std::vector<uint8_t> piece;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const PixelRect& t = tiles[i];
        Camera camera = board.camera;
        camera.zoom = scale;
        camera.viewW = static_cast<float>(t.w);
        camera.viewH = static_cast<float>(t.h);
        camera.x = region.x0 + (t.x + 0.5f * t.w) / scale;
        camera.y = region.y0 + (t.y + 0.5f * t.h) / scale;
        if (!RenderToPixels(r, board, settings, camera, t.w, t.h, true, piece)) return false;
        const size_t row = static_cast<size_t>(t.w) * 4;
        for (int y = 0; y < t.h; ++y)
            std::memcpy(&rgba[(static_cast<size_t>(t.y + y) * width + t.x) * 4], &piece[row * y], row);
        if (progress) progress(static_cast<float>(i + 1) / static_cast<float>(tiles.size()));
    }
    return true;
}

std::vector<uint8_t> RenderItemAlone(Renderer& r, const Board& board, const Settings& settings, const Item& item,
                                     int width, int height) {
    const float w = std::fabs(item.w), h = std::fabs(item.h);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || !(w > 0) || !(h > 0)) return {};
    // A board of its own holding a copy of the item, upright, sharing the item's assets.
    Board alone;
    alone.camera = board.camera;
    alone.paletteSize = board.paletteSize;
    alone.paletteGap = board.paletteGap;
    alone.paletteColumns = board.paletteColumns;
    auto copy = std::make_unique<Item>(item);
    const Vec2 centre = ItemCentre(item);
    copy->rotation = 0;
    copy->flipX = false;
    copy->flipY = false;
    copy->parent = 0;
    copy->hidden = false;
    copy->w = w;
    copy->h = h;
    copy->x = centre.x - w * 0.5f;
    copy->y = centre.y - h * 0.5f;
    alone.items.push_back(std::move(copy));
    Camera camera = board.camera;
    camera.viewW = static_cast<float>(width);
    camera.viewH = static_cast<float>(height);
    FitRect(camera, {centre.x - w * 0.5f, centre.y - h * 0.5f, centre.x + w * 0.5f, centre.y + h * 0.5f}, 0);
    return RenderToPng(r, alone, settings, camera, width, height, false);
}

}  // namespace pinwall
