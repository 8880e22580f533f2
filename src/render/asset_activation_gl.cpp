#include "render/asset_activation.h"

#include <thread>
#include <vector>

#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "render/image_textures.h"
#include "render/renderer.h"

namespace pinwall {

void ActivateItemAssets(Item& item) {
    if (item.kind == ItemKind::Picture && item.image) UploadTextures(*item.image);
    if (item.kind == ItemKind::Video && item.video && !item.video->decoder) StartDecoder(*item.video);
    // A model that already has a vertex array is left alone, so activating it again does not
    // upload it twice.
    if (item.kind == ItemKind::Model && item.model && !item.model->gpu.vertexArray) {
        ModelAsset& m = *item.model;
        UploadModel(m.gpu, m.data, &m.decodedImages);
        m.decodedImages.clear();
        // clear() alone would keep the vector's storage allocated.
        m.decodedImages.shrink_to_fit();
    }
}

void ActivateArrivals(Board& board) {
    for (uint64_t id : board.TakeArrivals())
        if (Item* item = board.Find(id)) ActivateItemAssets(*item);
}

void RefreshVideoTextures(Board& board) {
    std::vector<uint8_t> frame;
    for (const auto& p : board.items) {
        if (p->kind != ItemKind::Video || !p->video || !p->video->decoder) continue;
        VideoAsset& v = *p->video;
        // Out of view the newest frame waits in the decoder until the video is seen again.
        if (!v.decoder->watched.load()) continue;
        int w = 0, h = 0;
        if (!v.decoder->TakeFrame(frame, w, h)) continue;
        // Four bytes per pixel: 1920 x 1080 needs 8294400 bytes, and a shorter buffer would be
        // read past its end by the upload.
        if (w <= 0 || h <= 0 || frame.size() < static_cast<size_t>(w) * h * 4) continue;
        if (v.texture.width != w || v.texture.height != h) CreateVideoTexture(v.texture, w, h);
        UpdateVideoTexture(v.texture, frame.data());
    }
}

bool AwaitFirstVideoFrames(Board& board, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<uint8_t> frame;
    while (true) {
        bool waiting = false;
        for (const auto& p : board.items) {
            if (p->kind != ItemKind::Video || p->hidden || !p->video || !p->video->decoder) continue;
            VideoAsset& v = *p->video;
            if (v.texture.name || v.decoder->failed.load()) continue;
            int w = 0, h = 0;
            if (v.decoder->TakeFrame(frame, w, h) && w > 0 && h > 0 && frame.size() >= static_cast<size_t>(w) * h * 4) {
                CreateVideoTexture(v.texture, w, h);
                UpdateVideoTexture(v.texture, frame.data());
            }
            if (!v.texture.name) waiting = true;
        }
        if (!waiting) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The decoder thread hands its first frame over within milliseconds of starting.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace pinwall
