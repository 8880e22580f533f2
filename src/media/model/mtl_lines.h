// Material library lines the model importer cannot read.
#pragma once

#include <cstdint>
#include <vector>

namespace pinwall {

// Turns into comments the lines of an OBJ material library that the importer misreads and then
// refuses the whole model for: "aniso" and "anisor" (anisotropy, from the PBR extension), which
// it takes for a one-letter keyword followed by a number. Every other byte stays as it is.
void CommentOutUnreadableMtlLines(std::vector<uint8_t>& mtl);

}  // namespace pinwall
