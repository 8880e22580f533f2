/*
 * Hands loaded media to the GPU. Arrivals are looked up by id and readied according to their kind,
 * which for a video means starting its decoder. The per-frame pass then takes frames from those
 * decoders and uploads them, skipping videos without one.
 */
#include "render/asset_activation.h"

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

}  // namespace pinwall
