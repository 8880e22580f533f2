// Hidden parts of gathered quads are cut away before they are drawn. A pile of pictures covers
// the same pixels several times over, and on a software rasteriser every covered pixel costs a
// filtered texture read, whether or not a picture above replaces it later. The framebuffer is
// seen as a grid of small square cells; going from the topmost quad down, the cells that opaque
// quads cover wholly are marked, and each quad below keeps only the rectangles of cells that are
// not marked, drawn as pieces clipped to those rectangles. What shows is unchanged: a cell is
// marked only when every sample in it lies inside an opaque quad drawn later.
#pragma once

#include <cstdint>
#include <vector>

#include "render/renderer.h"

namespace pinwall {

// The cells' side, in framebuffer pixels.
inline constexpr int kOcclusionCell = 8;

// quads in drawing order; opaque[i] tells that quad i replaces every sample it covers (no
// blending, no rounded corners, an opaque texture at full strength). Writes the pieces to out, in
// drawing order, and how many pieces each quad left in pieces (0: wholly hidden). A quad nothing
// hides is passed on as it is, unclipped.
void CutHiddenQuads(const std::vector<QuadInstance>& quads, const std::vector<uint8_t>& opaque, int fbWidth,
                    int fbHeight, std::vector<QuadInstance>& out, std::vector<uint32_t>& pieces);

}  // namespace pinwall
