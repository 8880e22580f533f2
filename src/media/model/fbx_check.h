// Checks an FBX file's nesting and polygons before the importer reads it: the importer reads nested
// records and walks the node hierarchy (given by the file's connections) recursively, so a file
// nested tens of thousands deep would exhaust the loader thread's stack; and it cuts polygons into
// triangles with work that grows with the square of their corner count.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pinwall {

// Deepest nesting of records (binary) or braces (text). Real files nest less than ten deep.
inline constexpr size_t kMaxFbxRecordDepth = 64;
// Longest chain of connections from an object up to the scene (the node hierarchy and what hangs
// from it): the same bound as for glTF node trees.
inline constexpr size_t kMaxFbxConnectionDepth = 256;

// False when the binary or text FBX nests records deeper than kMaxFbxRecordDepth or has object
// connections that form a cycle or a chain longer than kMaxFbxConnectionDepth, or when its
// polygons (the PolygonVertexIndex arrays, a negative index ending each polygon) ask for more
// work than kMaxPolygonWork or more triangle corners than kMaxModelCorners. Damage of other kinds
// (a record running past its end) is left for the importer to report.
bool CheckFbx(const uint8_t* data, size_t size);

// The FBX version the file says it is written in (7400 for FBX 2014/2015, 6100 for FBX 6.1): a
// binary file's header number, or a text file's "FBXVersion:" within its first 64 KiB; 0 when it
// says none.
uint32_t FbxFileVersion(const uint8_t* data, size_t size);

// Whether the file names NURBS geometry (a "NurbsSurface", "NurbsCurve" or "Nurbs" object class,
// binary or text), which the importer skips.
bool FbxNamesNurbs(const uint8_t* data, size_t size);

}  // namespace pinwall
