#include "media/picture/make_image_asset.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "media/content_hash.h"
#include "media/picture/gif_decode.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_formats.h"
#include "media/picture/tiff_decode.h"
#include "media/picture/webp_decode.h"

namespace pinwall {

namespace {

// The limit itself passes: a side of 16384 is accepted, 16385 refused.
bool TooLarge(int width, int height) { return width > kMaxPictureSide || height > kMaxPictureSide; }

// Whether every pixel's alpha is 255.
bool AllOpaque(const RgbaImage& image) {
    const uint8_t* p = image.pixels.data();
    const size_t n = image.pixels.size() / 4;
    // ANDing the alphas leaves 255 only if each one is 255; a single 254 makes the result 254.
    uint8_t all = 255;
    for (size_t i = 0; i < n; ++i) all &= p[4 * i + 3];
    return n > 0 && all == 255;
}

// Frame 1 becomes the decoded picture, the others the asset's frames.
void TakeAnimation(ImageAsset& asset, GifAnimation animation) {
    asset.decoded = std::move(animation.frames.front());
    asset.frames.assign(std::make_move_iterator(animation.frames.begin() + 1),
                        std::make_move_iterator(animation.frames.end()));
    asset.delays = std::move(animation.delays);
    int64_t total = 0;
    for (int32_t delay : asset.delays) total += delay;
    // Many long frames could add up past what the field holds; a duration clamped this far still
    // plays every frame the clock can reach.
    asset.durationMs = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

}  // namespace

std::shared_ptr<ImageAsset> MakeImageAsset(std::vector<uint8_t> bytes, std::string& error, std::string* notice) {
    error.clear();
    if (notice) notice->clear();
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = kBrokenImageMessage;
        return nullptr;
    }
    // The header is read first so that an oversized picture is refused before its pixels are.
    if (auto probed = PictureSize(bytes); probed && TooLarge(probed->width, probed->height)) {
        error = kImageTooLargeMessage;
        return nullptr;
    }

    auto asset = std::make_shared<ImageAsset>();
    if (bytes.size() > 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0) {
        if (GifTooLargeToPlay(bytes.data(), bytes.size())) {
            if (notice) *notice = kAnimationShownStillNotice;
        } else if (std::optional<GifAnimation> gif = DecodeGif(bytes)) {
            TakeAnimation(*asset, std::move(*gif));
        }
    }
    // An animated WebP plays as a GIF does, within the same budgets.
    const PictureFormat format = PictureFormatOf(bytes.data(), bytes.size());
    if (format == PictureFormat::Webp && IsAnimatedWebp(bytes.data(), bytes.size())) {
        if (WebpTooLargeToPlay(bytes.data(), bytes.size())) {
            if (notice) *notice = kAnimationShownStillNotice;
        } else if (std::optional<GifAnimation> webp = DecodeWebpAnimation(bytes.data(), bytes.size())) {
            TakeAnimation(*asset, std::move(*webp));
        }
    }
    if (format == PictureFormat::Tiff && notice) {
        if (const int pages = TiffPageCount(bytes.data(), bytes.size()); pages > 1)
            *notice = "showing the first of " + std::to_string(pages) + " pages";
    }
    if (asset->decoded.Empty() && !DecodeForBoard(bytes, asset->decoded, asset->decodedGrey)) {
        error = UnsupportedPictureReason(bytes);
        if (error.empty()) error = kBrokenImageMessage;
        return nullptr;
    }
    const bool grey = !asset->decodedGrey.Empty();
    const int width = grey ? asset->decodedGrey.width : asset->decoded.width;
    const int height = grey ? asset->decodedGrey.height : asset->decoded.height;
    if (TooLarge(width, height)) {
        error = kImageTooLargeMessage;
        return nullptr;
    }

    asset->width = width;
    asset->height = height;
    const PixelBuffer& pixels = grey ? asset->decodedGrey.pixels : asset->decoded.pixels;
    asset->features =
        ExtractFeatures(width, height, std::span<const uint8_t>(pixels.data(), pixels.size()), grey ? 1 : 4);
    asset->opaque = !asset->IsAnimated() && (grey || AllOpaque(asset->decoded));
    asset->hash = ContentHash(bytes, kContentHashSeed);
    asset->bytes = std::move(bytes);
    return asset;
}

}  // namespace pinwall
