// Comment strokes of older boards were stored as 3D polylines in model space. They are turned into
// the current flat card strokes by projecting them through the comment's own model view.
#pragma once

#include <array>
#include <vector>

#include "board/model_mark.h"
#include "media/model/model_data.h"

namespace pinwall {

struct LegacyCommentStrokes {
    std::vector<std::vector<std::array<float, 3>>> strokes;  // model-space points
    float width = 0;                                         // model-space line width
};

// One card stroke per old stroke: each point projected with the mark's camera set up over the
// model's bounds and a card of cardW × cardH board units, as a fraction of the card; points that
// do not project are dropped. Colour is the mark's, no arrow heads, solid; the width is the old
// width over the height of the view frustum at the depth of the last projected point, clamped to
// 0.0005..0.1.
std::vector<CommentStroke> ConvertLegacyCommentStrokes(const ModelMark& mark, const LegacyCommentStrokes& old,
                                                       const ModelData& model, float cardW, float cardH);

}  // namespace pinwall
