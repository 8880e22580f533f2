// Checks an OBJ file's faces before the importer reads it: the importer cuts every polygon into
// triangles with work that grows with the square of its corner count, so one huge polygon can keep
// it busy for minutes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pinwall {

// True when the faces ("f" lines) of the OBJ text are within kMaxPolygonWork and their triangles
// within kMaxModelCorners corners.
bool CheckObj(const uint8_t* data, size_t size);

}  // namespace pinwall
