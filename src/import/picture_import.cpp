/*
 * Decodes picture bytes into a board item and runs pictures, both imported ones and those held in
 * a model, through OptimisePicture. ImportPicture builds the asset first and passes it to
 * OptimiseImportedAsset before wrapping it in an item, so the item is made from the final bytes,
 * size and hash. When OptimisePicture declines, the encoded bytes stay as they were and the import
 * still succeeds. OptimiseModelImages has no asset to update: it replaces the encoded strings
 * themselves.
 */
#include "import/picture_import.h"

#include "media/content_hash.h"
#include "media/media_items.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/optimise_picture.h"
#include "media/picture/picture_decode.h"
#include "platform/files.h"

namespace pinwall {

uint64_t OptimiseImportedAsset(ImageAsset& asset, int side) {
    if (side < 1 || asset.IsAnimated()) return 0;
    // Optimising works on colour pixels: a grey picture lends them for it, and keeps its grey ones
    // when nothing comes of it.
    const bool grey = !asset.decodedGrey.Empty();
    RgbaImage colour;
    if (grey) colour = GreyToRgba(asset.decodedGrey);
    RgbaImage& image = grey ? colour : asset.decoded;
    if (image.Empty()) return 0;
    std::vector<uint8_t> out;
    if (!OptimisePicture(asset.bytes, image, side, out)) return 0;
    // Up to here the colour pixels were only a loan. Now they become the asset's pixels and the
    // grey ones are emptied, because a filled decodedGrey is what marks an asset as grey above.
    if (grey) {
        asset.decodedGrey = GreyImage{};
        asset.decoded = std::move(colour);
    }
    const uint64_t before = asset.bytes.size();
    const uint64_t after = out.size();
    asset.bytes = std::move(out);
    asset.width = asset.decoded.width;
    asset.height = asset.decoded.height;
    asset.hash = ContentHash(asset.bytes, kContentHashSeed);
    asset.optimised = true;
    // The comparison keeps the unsigned subtraction from wrapping: 900 bytes before and 1000 after
    // give 0, although the new bytes are kept.
    return before > after ? before - after : 0;
}

uint64_t OptimiseModelImages(ModelData& data, int side, const std::function<void(float)>& progress) {
    if (side < 1) return 0;
    uint64_t saved = 0;
    const size_t count = data.images.size();
    for (size_t i = 0; i < count; ++i) {
        std::string& file = data.images[i];
        const std::vector<uint8_t> bytes(file.begin(), file.end());
        // A picture that does not decode keeps its bytes and still counts towards progress.
        if (std::optional<RgbaImage> image = DecodePicture(bytes)) {
            std::vector<uint8_t> out;
            if (OptimisePicture(bytes, *image, side, out)) {
                if (bytes.size() > out.size()) saved += bytes.size() - out.size();
                file.assign(out.begin(), out.end());
            }
        }
        if (progress) progress(static_cast<float>(i + 1) / static_cast<float>(count));
    }
    return saved;
}

bool ImportPicture(std::vector<uint8_t> bytes, const std::string& path, int optimiseSide, Item& item,
                   uint64_t& bytesSaved, std::string& message) {
    std::string notice;
    std::shared_ptr<ImageAsset> asset = MakeImageAsset(std::move(bytes), message, &notice);
    if (!asset) return false;
    message = notice;
    asset->sourcePath = path;
    bytesSaved = OptimiseImportedAsset(*asset, optimiseSide);
    item = MakePictureItem(asset, FileName(path));
    return true;
}

}  // namespace pinwall
