// The pictures a model uses as textures: how large they may be, and their decoding for the GPU.
#pragma once

#include <optional>
#include <string>

#include "media/model/model_data.h"
#include "media/picture/rgba_image.h"

namespace pinwall {

// The largest texture side a model card is drawn with: a card fills at most the window, so a
// texture beyond this shows no more detail. Larger textures are scaled down to it.
inline constexpr int kModelTextureSide = 4096;
// The largest texture side a model file may hold. Decoding one costs 4 bytes a pixel (256 MiB at
// this side) before it can be scaled down; larger textures make the model refused.
inline constexpr int kMaxModelTextureSourceSide = 8192;

// False when one of the model's images declares a side above kMaxModelTextureSourceSide.
bool ModelImagesFit(const ModelData& data);

// An encoded model image decoded to RGBA and scaled down (keeping its proportions) so that
// neither side exceeds kModelTextureSide. Nothing when it cannot be decoded or declares a side
// above kMaxModelTextureSourceSide.
std::optional<RgbaImage> DecodeModelTexture(const std::string& file);

}  // namespace pinwall
