// The stored form of a model's data inside a board file: counts, geometry (raw, or packed with
// ChunkedZlib from version 9 on), sub-meshes, texture files and bounds.
#pragma once

#include <cstdint>
#include <functional>

#include "formats/byte_reader.h"
#include "media/model/model_data.h"
#include "platform/byte_sink.h"

namespace pinwall {

// The largest geometry a record may hold: what the model importer can bake, kMaxModelCorners
// triangle corners each with a vertex of its own (32 bytes) and an index (4 bytes), some 180 MB.
// A record claiming more is refused before anything is inflated, so a few megabytes of zeros
// cannot keep the reader busy for seconds and gigabytes.
inline constexpr uint64_t kMaxModelGeometryBytes = kMaxModelCorners * (32 + 4);
// Geometry of at most this many bytes is always stored raw.
inline constexpr uint64_t kPackGeometryAbove = 4096;

// Bytes of the vertices and indices of a model: 32 per vertex, 4 per index.
uint64_t ModelGeometryBytes(const ModelData& data);

// The most bytes WriteModelRecord can write for the model at any moment, a packing later cut
// back included.
uint64_t ModelRecordMostBytes(const ModelData& data);
// Writes the record in the current form (packed geometry when that is shorter) into the sink as
// it is made, holding no copy of the geometry or the textures. False when the sink fails.
bool WriteModelRecord(ByteSink& sink, const ModelData& data);

// Reads a record written by a board file of the given version (1..10). False, with the reader's
// ok flag cleared, when the record is damaged. On success indices past the vertex list are set
// to 0, texture references past the texture list to -1, every non-finite float to 0, and a
// record from version 8 or older has its identical vertices merged.
// progress (may be empty) receives the fraction 0..1 of the packed geometry inflated so far.
// Geometry claimed beyond maxGeometryBytes is never inflated: the record is stepped over
// whole and the result is false with the reader's ok flag still set and tooLarge (when given)
// set. Packed geometry that does not inflate to its size, while its stored length holds, costs
// that model alone: the record is stepped over the same way with damaged (when given) set.
bool ReadModelRecord(ByteReader& r, uint32_t version, ModelData& out, const std::function<void(float)>& progress = {},
                     uint64_t maxGeometryBytes = kMaxModelGeometryBytes, bool* tooLarge = nullptr,
                     bool* damaged = nullptr);

}  // namespace pinwall
