#include "media/video/make_video_asset.h"

#include <utility>

#include "media/content_hash.h"
#include "media/video/video_reader.h"

namespace pinwall {

std::shared_ptr<VideoAsset> MakeVideoAsset(std::vector<uint8_t> bytes, const std::string& extension,
                                           std::string& error) {
    std::string lower = extension;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    int32_t width = 0, height = 0;
    double duration = 0;
    {
        std::unique_ptr<VideoReader> reader = OpenVideoReader(data, lower, error);
        if (!reader) return nullptr;
        width = reader->displayWidth;
        height = reader->displayHeight;
        duration = reader->duration;
    }
    auto asset = std::make_shared<VideoAsset>();
    asset->hash = ContentHash(*data, kContentHashSeed);
    asset->data = std::move(data);
    asset->extension = std::move(lower);
    asset->width = width;
    asset->height = height;
    asset->duration = duration;
    return asset;
}

}  // namespace pinwall
