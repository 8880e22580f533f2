#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/item.h"
#include "media/model/model_data.h"
#include "media/picture/image_asset.h"

namespace pinwall {

// Turns a picture file's bytes into a Picture item on the loader thread: decodes them into a new
// asset that remembers where it came from and, when optimiseSide is at least 1, optimises it
// (OptimiseImportedAsset). False with the decoder's message on failure; on success message is
// empty or a notice for the user (an animation shown as a still picture).
bool ImportPicture(std::vector<uint8_t> bytes, const std::string& path, int optimiseSide, Item& item,
                   uint64_t& bytesSaved, std::string& message);

// Optimises a freshly decoded still picture in place: when OptimisePicture accepts it, the asset
// takes the new bytes, the size of the (possibly scaled) decoded image and a new hash, and is
// marked optimised. Returns the bytes saved (0 when nothing changed or the result is not
// smaller). Animated pictures and a side below 1 are left alone.
uint64_t OptimiseImportedAsset(ImageAsset& asset, int side);

// Optimises each of a model's pictures in place with the same rules; progress gets the fraction of
// pictures done after each. Returns the bytes saved over all of them.
uint64_t OptimiseModelImages(ModelData& data, int side, const std::function<void(float)>& progress);

}  // namespace pinwall
