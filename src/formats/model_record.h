// The stored form of a model's data inside a board file: counts, geometry (raw, or packed with
// ChunkedZlib from version 9 on), sub-meshes, texture files and bounds.
#pragma once

#include <cstdint>

#include "formats/byte_reader.h"
#include "formats/byte_writer.h"
#include "media/model/model_data.h"

namespace pinwall {

// The largest geometry a record may hold: 16 GiB.
inline constexpr uint64_t kMaxModelGeometryBytes = 17179869184ull;
// Geometry of at most this many bytes is always stored raw.
inline constexpr uint64_t kPackGeometryAbove = 4096;

// Bytes of the vertices and indices of a model: 32 per vertex, 4 per index.
uint64_t ModelGeometryBytes(const ModelData& data);

// Writes the record in the current form (packed geometry when that is shorter).
void WriteModelRecord(ByteWriter& w, const ModelData& data);

// Reads a record written by a board file of the given version (1..10). False, with the reader's
// ok flag cleared, when the record is damaged. On success indices past the vertex list are set
// to 0, texture references past the texture list to -1, every non-finite float to 0, and a
// record from version 8 or older has its identical vertices merged.
bool ReadModelRecord(ByteReader& r, uint32_t version, ModelData& out);

}  // namespace pinwall
