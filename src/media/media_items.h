// Items made around the assets that media decodes.
#pragma once

#include <memory>
#include <string>

#include "board/item.h"

namespace pinwall {

// A Picture or Video item takes its asset's pixel size as its board size; a Model item is a
// square of the given side.
Item MakePictureItem(std::shared_ptr<ImageAsset> asset, std::string name);
Item MakeModelItem(std::shared_ptr<ModelAsset> asset, std::string name, float side);
Item MakeVideoItem(std::shared_ptr<VideoAsset> asset, std::string name);

// False for a Picture, Model, Drawing or Video that lacks what it shows; such items are not saved.
bool HasContent(const Item& item);

}  // namespace pinwall
