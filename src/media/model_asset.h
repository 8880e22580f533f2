// A 3D model shared by every item that shows it. The model loader fills in the record (model
// data, hash, decoded images, GPU model); the board only holds a shared reference to it.
#pragma once

namespace vela {

struct ModelAsset {};

}  // namespace vela
