// The pins, leader lines, number chips and note outlines that link written comments to their
// models, drawn over the board after the note texts.
#pragma once

#include <vector>

#include "editing/comment_navigation.h"

struct ImDrawList;

namespace pinwall {

struct FontSet;

void DrawCommentMarkers(ImDrawList* dl, const std::vector<CommentMarker>& markers, const FontSet& fonts,
                        float uiScale);

}  // namespace pinwall
