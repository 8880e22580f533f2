// Playing, pausing, stepping and grabbing frames of the selected videos.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "media/media_items.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/png_encode.h"
#include "media/picture/resize_image.h"
#include "media/share_asset.h"
#include "media/video/video_asset.h"
#include "platform/files.h"

namespace pinwall {

void App::ToggleSelectedPlayback() {
    for (uint64_t id : Active().selection) {
        Item* it = Active().board.Find(id);
        if (!it) continue;
        if (it->kind == ItemKind::Video && it->video && it->video->decoder)
            it->video->decoder->SetPaused(!it->video->decoder->paused.load());
        if (it->kind == ItemKind::Picture && it->image && it->image->IsAnimated()) it->playing = !it->playing;
    }
}

void App::StepSelectedVideos(int frames) {
    for (uint64_t id : Active().selection) {
        Item* it = Active().board.Find(id);
        if (it && it->kind == ItemKind::Video && it->video && it->video->decoder)
            it->video->decoder->StepFrames(frames);
    }
}

void App::GrabVideoFrame(uint64_t videoId) {
    Item* video = Active().board.Find(videoId);
    if (!video || !video->video) return;
    const GpuTexture& tex = video->video->texture;
    if (!tex.name) {
        ShowStatus("The video has no frame yet");
        return;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(tex.width) * tex.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(tex.name, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(pixels.size()), pixels.data());
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    RgbaImage frame;
    frame.width = tex.width;
    frame.height = tex.height;
    frame.pixels.assign(pixels.data(), pixels.data() + pixels.size());
    // A video of wide or tall pixels is shown stretched: the picture takes the shown proportions.
    const int shownWidth = video->video->width, shownHeight = video->video->height;
    if ((shownWidth != tex.width || shownHeight != tex.height) && shownWidth > 0 && shownHeight > 0 &&
        shownWidth <= kMaxPictureSide && shownHeight <= kMaxPictureSide &&
        std::abs(double(shownWidth) / shownHeight - double(tex.width) / std::max(1, tex.height)) > 0.01)
        frame = ResizeImage(frame, shownWidth, shownHeight);
    std::string error;
    std::shared_ptr<ImageAsset> asset = MakeImageAsset(EncodePng(frame), error);
    if (!asset) {
        ShowStatus("Could not grab the frame", true);
        return;
    }
    const int t = video->video->decoder ? static_cast<int>(video->video->decoder->position.load()) : 0;
    char label[32];
    std::snprintf(label, sizeof label, "%d-%02d", t / 60, t % 60);
    std::string stem = video->name;
    if (const size_t dot = stem.rfind('.'); dot != std::string::npos) stem = stem.substr(0, dot);
    PushUndo(Active().history, Active().board);
    Item picture = MakePictureItem(asset, stem + " @ " + label + ".png");
    picture.uv = video->uv;
    picture.flipX = video->flipX;
    picture.flipY = video->flipY;
    picture.h = video->h;
    picture.w = picture.h * (static_cast<float>(asset->width) / std::max(1, asset->height)) *
                ((picture.uv.uMax - picture.uv.uMin) / std::max(0.001f, picture.uv.vMax - picture.uv.vMin));
    const Rect vb = ItemBounds(*video);
    const float gap = 0.05f * video->h;
    picture.x = vb.x1 + gap;
    picture.y = vb.y0;
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& p : Active().board.items) {
            if (p->hidden) continue;
            const Rect b = ItemBounds(*p);
            const bool overlap = std::min(b.x1, picture.x + picture.w) - std::max(b.x0, picture.x) > 0.001f &&
                                 std::min(b.y1, picture.y + picture.h) - std::max(b.y0, picture.y) > 0.001f;
            if (overlap) {
                picture.x = b.x1 + gap;
                moved = true;
            }
        }
    }
    picture.parent = 0;
    if (const Item* group = Active().board.Find(video->parent); group && group->kind == ItemKind::Group)
        picture.parent = group->id;
    ShareAssetFor(Active().board.items, picture);  // the same frame grabbed twice is one picture
    const uint64_t id = Active().board.InsertBatch({picture}, true).front();
    Active().selection = {id};
    ShowStatus(std::string("Frame ") + label + " added as a picture");
    MarkChanged();
}

}  // namespace pinwall
