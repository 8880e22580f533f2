// A model written as one self-contained binary glTF 2.0 file (GLB): one node, one mesh with a
// primitive per sub-mesh, a material per sub-mesh and the model's pictures as textures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media/model/model_data.h"

namespace pinwall {

// The GLB bytes of the model. Never fails. The file is valid glTF for any model: normals are
// written at unit length (a zero normal gets its faces' direction), base colours are clamped to
// 0..1, sub-meshes without indices or with a range past the index list are left out, a model
// without triangles is written without a mesh, and a picture that cannot be read is replaced by
// a 1×1 white PNG so that texture indices stay aligned.
std::vector<uint8_t> WriteGlb(const ModelData& model, std::string_view name);

// The text in double quotes: quote and backslash escaped, bytes below 0x20 as "\u00xx", other
// bytes copied, except that invalid UTF-8 sequences become U+FFFD.
std::string JsonString(std::string_view bytes);

// "%.9g" (enough to read back the same float); infinities and not-a-number as 0.
std::string JsonNumber(float v);

}  // namespace pinwall
