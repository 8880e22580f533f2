#pragma once

#include <vector>

#include "board/board.h"
#include "render/stroke_geometry.h"

namespace pinwall {

// A table's outline (rounded, never dashed) and inner split lines (dashed when asked) as segments
// in window units, for the zoom z, UI scale s and drawing alpha a.
void AppendTableSegments(const Item& table, const Camera& camera, float uiScale, float alpha,
                         std::vector<StrokeSegment>& out);

}  // namespace pinwall
