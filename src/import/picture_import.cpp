#include "import/picture_import.h"

#include "media/media_items.h"
#include "media/picture/image_asset.h"
#include "media/picture/make_image_asset.h"
#include "platform/files.h"

namespace pinwall {

bool ImportPicture(std::vector<uint8_t> bytes, const std::string& path, int optimiseSide, Item& item,
                   uint64_t& bytesSaved, std::string& message) {
    std::string notice;
    std::shared_ptr<ImageAsset> asset = MakeImageAsset(std::move(bytes), message, &notice);
    if (!asset) return false;
    message = notice;
    asset->sourcePath = path;
    // Optimising big pictures on the way in joins here with picture optimisation.
    (void)optimiseSide;
    bytesSaved = 0;
    item = MakePictureItem(asset, FileName(path));
    return true;
}

}  // namespace pinwall
