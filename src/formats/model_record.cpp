#include "formats/model_record.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>

#include "formats/byte_writer.h"
#include "formats/chunked_zlib.h"
#include "media/model/model_vertices.h"

namespace pinwall {

static_assert(std::endian::native == std::endian::little, "geometry is copied as stored, little-endian");

namespace {

constexpr uint64_t kVertexBytes = sizeof(ModelVertex);  // 32
constexpr uint64_t kIndexBytes = sizeof(uint32_t);
// First index, index count, a colour of four floats and a texture index: 4 + 4 + 16 + 4. It must
// match what WriteModelRecord writes for each sub-mesh.
constexpr uint64_t kPartBytes = 28;

std::span<const uint8_t> VertexSpan(const ModelData& d) {
    return {reinterpret_cast<const uint8_t*>(d.vertices.data()), d.vertices.size() * kVertexBytes};
}
std::span<const uint8_t> IndexSpan(const ModelData& d) {
    return {reinterpret_cast<const uint8_t*>(d.indices.data()), d.indices.size() * kIndexBytes};
}

// Receives inflated geometry bytes: vertices first, then indices. The lists grow with the bytes
// that really arrive, never with what the record claims.
struct GeometryFill {
    ModelData& data;
    // Where the vertices end and the indices begin in the inflated stream. The caller sets it
    // before the first piece arrives.
    uint64_t vertexBytes = 0;
    uint64_t written = 0;
    uint64_t rawSize = 0;
    const std::function<void(float)>* progress = nullptr;
    uint64_t reported = 0;

    // Copies n bytes to byte offset at of the list. The element count is rounded up because a
    // piece may end inside an element: with 32-byte vertices, 10 bytes at offset 60 need (70 + 31)
    // / 32 = 3 vertices, and the next piece completes the third.
    template <typename T>
    static void Put(std::vector<T>& list, uint64_t at, const uint8_t* p, uint64_t n) {
        const uint64_t needed = (at + n + sizeof(T) - 1) / sizeof(T);
        if (list.size() < needed) list.resize(static_cast<size_t>(needed));
        std::memcpy(reinterpret_cast<uint8_t*>(list.data()) + at, p, static_cast<size_t>(n));
    }

    bool operator()(std::span<const uint8_t> piece) {
        while (!piece.empty()) {
            uint64_t n;
            if (written < vertexBytes) {
                // A piece that crosses the boundary is split. With vertexBytes 64, written 60 and
                // a piece of 10 bytes, 4 go to the vertices and the next round puts 6 at the start
                // of the indices.
                n = std::min<uint64_t>(piece.size(), vertexBytes - written);
                Put(data.vertices, written, piece.data(), n);
            } else {
                n = piece.size();
                Put(data.indices, written - vertexBytes, piece.data(), n);
            }
            written += n;
            piece = piece.subspan(static_cast<size_t>(n));
        }
        // Reported every 16 MiB, so that a long inflation keeps the progress moving.
        if (progress && *progress && written - reported >= (16u << 20)) {
            reported = written;
            (*progress)(static_cast<float>(double(written) / double(std::max<uint64_t>(1, rawSize))));
        }
        return true;
    }
};

// A geometry over cap is stepped over (tooLarge set, out left empty) without inflating it.
bool ReadGeometry(ByteReader& r, uint32_t version, ModelData& out, const std::function<void(float)>& progress,
                  uint64_t cap, bool& tooLarge, bool& damaged) {
    if (version >= 9) {
        const uint32_t vertexCount = r.U32();
        const uint32_t indexCount = r.U32();
        const uint8_t packed = r.U8();
        const uint64_t rawSize = r.U64();
        const uint64_t storedSize = r.U64();
        const uint64_t vertexBytes = uint64_t(vertexCount) * kVertexBytes;
        const uint64_t expected = vertexBytes + uint64_t(indexCount) * kIndexBytes;
        if (rawSize != expected) r.Fail();
        std::span<const uint8_t> stored = r.Take(storedSize);
        if (!r.ok) return false;
        if (rawSize > cap) {
            tooLarge = true;
            return true;
        }
        if (packed == 1) {
            // Within the cap the claimed lists are reserved once (address space, not memory:
            // pages are touched only as bytes arrive), so growing them never copies.
            out.vertices.reserve(vertexCount);
            out.indices.reserve(indexCount);
            GeometryFill fill{out, vertexBytes, 0, rawSize, &progress};
            if (!UnpackChunkedZlib(stored, rawSize, std::ref(fill)) || fill.written != rawSize) {
                // The length around it still holds: the rest of the file reads on.
                damaged = true;
                out.vertices = {};
                out.indices = {};
            }
            return true;
        }
        if (storedSize != rawSize) {
            r.Fail();
            return false;
        }
        out.vertices.resize(vertexCount);
        out.indices.resize(indexCount);
        if (vertexBytes) std::memcpy(out.vertices.data(), stored.data(), static_cast<size_t>(vertexBytes));
        if (indexCount) std::memcpy(out.indices.data(), stored.data() + vertexBytes, size_t(indexCount) * kIndexBytes);
        return true;
    }
    const uint32_t vertexCount = r.U32();
    if (!r.Holds(vertexCount, kVertexBytes)) return false;
    if (uint64_t(vertexCount) * kVertexBytes > cap) {
        tooLarge = true;
        r.Skip(uint64_t(vertexCount) * kVertexBytes);
        const uint32_t indexCount = r.U32();
        return r.Holds(indexCount, kIndexBytes) && r.Skip(uint64_t(indexCount) * kIndexBytes);
    }
    out.vertices.resize(vertexCount);
    r.Read(out.vertices.data(), uint64_t(vertexCount) * kVertexBytes);
    const uint32_t indexCount = r.U32();
    if (!r.Holds(indexCount, kIndexBytes)) return false;
    if (uint64_t(vertexCount) * kVertexBytes + uint64_t(indexCount) * kIndexBytes > cap) {
        tooLarge = true;
        out.vertices = {};
        return r.Skip(uint64_t(indexCount) * kIndexBytes);
    }
    out.indices.resize(indexCount);
    r.Read(out.indices.data(), uint64_t(indexCount) * kIndexBytes);
    return r.ok;
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

uint64_t ModelGeometryBytes(const ModelData& data) {
    return uint64_t(data.vertices.size()) * kVertexBytes + uint64_t(data.indices.size()) * kIndexBytes;
}

uint64_t ModelRecordMostBytes(const ModelData& data) {
    const uint64_t raw = ModelGeometryBytes(data);
    uint64_t geometry = raw;
    // The two forms are never in the sink together, since a rejected packing is cut off before the
    // raw bytes are written. The larger of them is therefore enough.
    if (raw > kPackGeometryAbove) geometry = std::max(raw, ChunkedZlibMostBytes(raw));
    uint64_t images = 0;
    for (const std::string& image : data.images) images += 8 + image.size();
    // The terms follow the order of writing. A model with no geometry, sub-meshes or pictures
    // comes to 57 bytes.
    return 4 + 4 + 1 + 8 + 8 + geometry + 4 + data.subMeshes.size() * (4 + 4 + 16 + 4) + 4 + images + 6 * 4;
}

bool WriteModelRecord(ByteSink& sink, const ModelData& data) {
    ByteWriter w;
    w.U32(static_cast<uint32_t>(data.vertices.size()));
    w.U32(static_cast<uint32_t>(data.indices.size()));
    const uint64_t rawSize = ModelGeometryBytes(data);
    const std::span<const uint8_t> parts[2] = {VertexSpan(data), IndexSpan(data)};
    bool packed = false;
    if (rawSize > kPackGeometryAbove) {
        // Packed when that is shorter: the packed length is written once it is known, and a
        // packing that comes out no shorter is cut off again for the raw form.
        const uint64_t flagAt = sink.Size() + w.out.size();
        w.U8(1);
        w.U64(rawSize);
        // Holds the place of the packed length until it is known.
        w.U64(0);
        if (!sink.Write(w.out)) return false;
        w.out.clear();
        const uint64_t start = sink.Size();
        // A packing that fails is treated like one that saves nothing: the sink is cut back and
        // the raw form is tried.
        packed = PackChunkedZlib(parts, sink) && sink.Size() - start < rawSize;
        if (packed) {
            ByteWriter length;
            length.U64(sink.Size() - start);
            // Skips the flag byte and the 8-byte raw size. If the record starts at 100, the two
            // counts end at 108, the flag is there and the length is at 117.
            if (!sink.Patch(flagAt + 9, length.out)) return false;
        } else if (!sink.CutTo(flagAt)) {
            return false;
        }
    }
    // The buffer still holds the two counts when no packing was tried. After a cut it is empty,
    // because the counts already lie in the sink before the flag.
    if (!packed) {
        w.U8(0);
        w.U64(rawSize);
        w.U64(rawSize);
        if (!sink.Write(w.out) || !sink.Write(parts[0]) || !sink.Write(parts[1])) return false;
        w.out.clear();
    }
    // Buffered until the next write to the sink, which is the first picture's length or, without
    // pictures, the bounds.
    w.U32(static_cast<uint32_t>(data.subMeshes.size()));
    for (const SubMesh& part : data.subMeshes) {
        w.U32(part.firstIndex);
        w.U32(part.indexCount);
        w.Colour(part.baseColour);
        w.I32(part.textureIndex);
    }
    w.U32(static_cast<uint32_t>(data.images.size()));
    // Texture files are written from where the model holds them.
    for (const std::string& image : data.images) {
        w.U64(image.size());
        if (!sink.Write(w.out)) return false;
        w.out.clear();
        if (!sink.Write(std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()))) return false;
    }
    for (float v : data.boundsMin) w.F32(v);
    for (float v : data.boundsMax) w.F32(v);
    return sink.Write(w.out);
}

bool ReadModelRecord(ByteReader& r, uint32_t version, ModelData& out, const std::function<void(float)>& progress,
                     uint64_t maxGeometryBytes, bool* tooLarge, bool* damaged) {
    out = ModelData{};
    bool over = false, broken = false;
    if (!ReadGeometry(r, version, out, progress, std::min(maxGeometryBytes, kMaxModelGeometryBytes), over, broken))
        return false;
    if (tooLarge) *tooLarge = over;
    if (damaged) *damaged = broken;
    over = over || broken;
    const uint64_t indexCount = over ? ~0ull : out.indices.size();

    const uint32_t partCount = r.U32();
    if (!r.Holds(partCount, kPartBytes)) return false;
    out.subMeshes.reserve(partCount);
    for (uint32_t i = 0; i < partCount && r.ok; ++i) {
        SubMesh part;
        part.firstIndex = r.U32();
        part.indexCount = r.U32();
        part.baseColour = r.Colour();
        part.textureIndex = r.I32();
        if (uint64_t(part.firstIndex) + part.indexCount > indexCount) r.Fail();
        out.subMeshes.push_back(part);
    }
    const uint32_t textureCount = r.U32();
    out.images.reserve(r.Reservable(textureCount, 8));
    for (uint32_t i = 0; i < textureCount && r.ok; ++i) {
        std::span<const uint8_t> file = r.Take(r.U64());
        out.images.emplace_back(reinterpret_cast<const char*>(file.data()), file.size());
    }
    for (float& v : out.boundsMin) v = r.F32();
    for (float& v : out.boundsMax) v = r.F32();
    if (!r.ok) return false;
    if (over) {  // the rest of the record was read only to step over it
        out = ModelData{};
        return false;
    }

    const uint32_t vertexCount = static_cast<uint32_t>(out.vertices.size());
    for (uint32_t& index : out.indices)
        if (index >= vertexCount) index = 0;
    for (SubMesh& part : out.subMeshes)
        if (part.textureIndex >= 0 && uint64_t(part.textureIndex) >= out.images.size()) part.textureIndex = -1;
    for (ModelVertex& v : out.vertices)
        for (float* f : {&v.px, &v.py, &v.pz, &v.nx, &v.ny, &v.nz, &v.u, &v.v}) *f = Finite(*f);
    if (version <= 8) MergeIdenticalVertices(out);
    return true;
}

}  // namespace pinwall
