// The pins, leader lines, number chips and note outlines that link written comments to their
// models: pins and leader lines are drawn with their model, chips and outlines with the comment.
#pragma once

#include <cstdint>
#include <vector>

#include "editing/comment_navigation.h"

struct ImDrawList;

namespace pinwall {

struct FontSet;

// The pins and leader lines of the comments written on the model.
void DrawModelCommentMarkers(ImDrawList* dl, const std::vector<CommentMarker>& markers, uint64_t modelId,
                             const FontSet& fonts, float uiScale);
// The outline and number chip of the comment note.
void DrawNoteCommentMarkers(ImDrawList* dl, const std::vector<CommentMarker>& markers, uint64_t noteId,
                            const FontSet& fonts, float uiScale);

}  // namespace pinwall
