#include "media/model/model_images.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "media/picture/picture_decode.h"
#include "media/picture/resize_image.h"

namespace pinwall {

namespace {

const uint8_t* Bytes(const std::string& file) { return reinterpret_cast<const uint8_t*>(file.data()); }

// An unreadable header counts as not too large, so such a picture gets past ModelImagesFit.
bool SideTooLarge(const std::string& file) {
    const std::optional<PixelSize> size = PictureSize(Bytes(file), file.size());
    return size && (size->width > kMaxModelTextureSourceSide || size->height > kMaxModelTextureSourceSide);
}

}  // namespace

bool ModelImagesFit(const ModelData& data) {
    return std::none_of(data.images.begin(), data.images.end(), SideTooLarge);
}

std::optional<RgbaImage> DecodeModelTexture(const std::string& file) {
    if (SideTooLarge(file)) return std::nullopt;
    std::optional<RgbaImage> image = DecodePictureAsStored(Bytes(file), file.size());
    if (!image) return std::nullopt;
    // Pictures whose header the probe cannot read are only known after decoding.
    if (image->width > kMaxModelTextureSourceSide || image->height > kMaxModelTextureSourceSide) return std::nullopt;
    const int longest = std::max(image->width, image->height);
    if (longest <= kModelTextureSide) return image;
    const double scale = double(kModelTextureSide) / longest;
    const int width = std::max(1, static_cast<int>(std::lround(image->width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(image->height * scale)));
    RgbaImage smaller = ResizeImage(*image, width, height);
    if (smaller.Empty()) return std::nullopt;
    return smaller;
}

}  // namespace pinwall
