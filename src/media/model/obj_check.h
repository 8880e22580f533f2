// Checks an OBJ file's faces before the importer reads it: the importer cuts every polygon into
// triangles with work that grows with the square of its corner count, so one huge polygon can keep
// it busy for minutes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pinwall {

// The most triangulation work one OBJ file may ask for: the sum over its polygons of the square of
// their corner count (a polygon of 8192 corners uses it all; a million quads use a quarter of it).
inline constexpr uint64_t kMaxObjPolygonWork = uint64_t(1) << 26;

// True when the faces ("f" lines) of the OBJ text are within kMaxObjPolygonWork and their triangles
// within kMaxModelCorners corners.
bool CheckObj(const uint8_t* data, size_t size);

}  // namespace pinwall
