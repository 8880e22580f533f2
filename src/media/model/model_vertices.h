// Tidying a model's vertex list after loading: merging identical vertices and the bounding box.
#pragma once

#include "media/model/model_data.h"

namespace pinwall {

// Merges vertices whose 32 bytes are identical into the first of them when the model has at
// least 4 vertices. The vertex list keeps first-seen order and every index is remapped; an index
// past the end of the list is treated as the last vertex.
void MergeIdenticalVertices(ModelData& data);

// Sets boundsMin/boundsMax to the box around all vertex positions; all 0 without vertices.
void ComputeModelBounds(ModelData& data);

}  // namespace pinwall
