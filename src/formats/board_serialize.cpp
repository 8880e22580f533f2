// Writing a board file (version 10).
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "board/model_mark.h"
#include "board/stroke_data.h"
#include "formats/board_file.h"
#include "formats/byte_writer.h"
#include "formats/model_record.h"
#include "media/media_items.h"
#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"

namespace pinwall {

namespace {

// Spreads an asset's size over 64 bits before its hash is mixed in. The unsigned product may wrap.
// Keys stay in memory and are not written, so this value is no part of the file format.
constexpr uint64_t kKeyFactor = 0x9E3779B97F4A7C15ull;
// Asset bytes from this size on are written from where they lie; smaller ones are copied into
// the pieces around them, which keeps the count of writes down.
constexpr size_t kBorrowedPieceBytes = size_t(64) << 10;

// The assets of one kind in first-use order. Two assets are stored once when they are the same
// object, or when their (hash, size) key matches and their contents are really equal: a key is
// only a hint, so two different files whose keys collide are both kept.
template <typename Asset>
struct AssetTable {
    // An entry's place here is the number that items store for the asset, and the asset sections
    // are written in this same order. The pointers do not own.
    std::vector<const Asset*> entries;
    // Also holds the objects that turned out to be duplicates, each mapped to the entry that
    // stands for it.
    std::unordered_map<const Asset*, uint32_t> byObject;
    // A multimap, because assets with different contents may share a key and each has to remain
    // findable.
    std::unordered_multimap<uint64_t, uint32_t> byKey;

    // Returns the index of the entry standing for the asset, trying the cheapest test first: the
    // pointer, then the key, then the contents through same, which runs only on entries with an
    // equal key.
    template <typename Same>
    uint32_t Add(const Asset* asset, uint64_t size, uint64_t hash, Same same) {
        if (auto found = byObject.find(asset); found != byObject.end()) return found->second;
        // Multiplication binds tighter than ^, so this is (size * kKeyFactor) ^ hash; a size of 0
        // leaves the hash alone as key.
        const uint64_t key = size * kKeyFactor ^ hash;
        auto [first, last] = byKey.equal_range(key);
        for (auto it = first; it != last; ++it) {
            if (same(*entries[it->second], *asset)) {
                // Remembering the duplicate's address lets a later item that shares this object
                // skip the content comparison.
                byObject.emplace(asset, it->second);
                return it->second;
            }
        }
        const auto index = static_cast<uint32_t>(entries.size());
        entries.push_back(asset);
        byObject.emplace(asset, index);
        byKey.emplace(key, index);
        return index;
    }
};

bool SamePicture(const ImageAsset& a, const ImageAsset& b) { return a.bytes == b.bytes; }

// Two assets may share one buffer; the pointer test then saves comparing what can be a very long
// run of bytes with itself.
bool SameVideo(const VideoAsset& a, const VideoAsset& b) { return a.data == b.data || *a.data == *b.data; }

// Goes from cheap tests to costly ones. The size checks come first because memcmp and the sub-mesh
// loop below run over x's counts and would read past the end of a shorter y.
bool SameModel(const ModelAsset& a, const ModelAsset& b) {
    const ModelData& x = a.data;
    const ModelData& y = b.data;
    if (x.vertices.size() != y.vertices.size() || x.indices != y.indices || x.images != y.images ||
        x.subMeshes.size() != y.subMeshes.size())
        return false;
    // An empty vector's data() may be null, which memcmp must not be given even for zero bytes.
    // Vertices are compared as raw bytes, so a mere difference in representation just stores both
    // models.
    if (!x.vertices.empty() &&
        std::memcmp(x.vertices.data(), y.vertices.data(), x.vertices.size() * sizeof(ModelVertex)) != 0)
        return false;
    for (size_t i = 0; i < x.subMeshes.size(); ++i) {
        const SubMesh& p = x.subMeshes[i];
        const SubMesh& q = y.subMeshes[i];
        if (p.firstIndex != q.firstIndex || p.indexCount != q.indexCount || !(p.baseColour == q.baseColour) ||
            p.textureIndex != q.textureIndex)
            return false;
    }
    return std::equal(std::begin(x.boundsMin), std::end(x.boundsMin), std::begin(y.boundsMin)) &&
           std::equal(std::begin(x.boundsMax), std::end(x.boundsMax), std::begin(y.boundsMax));
}

uint8_t ItemFlags(const Item& item) {
    return static_cast<uint8_t>((item.flipX ? 1 : 0) | (item.flipY ? 2 : 0) | (item.hidden ? 4 : 0) |
                                (item.pulse ? 8 : 0) | (item.viewLocked ? 16 : 0) | (item.pinned ? 32 : 0) |
                                (item.greyscale ? 64 : 0));
}

void WriteUv(ByteWriter& w, const UvRect& uv) {
    w.F32(uv.uMin);
    w.F32(uv.vMin);
    w.F32(uv.uMax);
    w.F32(uv.vMax);
}

void WriteMark(ByteWriter& w, const ModelMark& mark) {
    w.U32(mark.number);
    w.Bool(mark.resolved);
    w.F32(mark.yaw);
    w.F32(mark.pitch);
    w.F32(mark.viewZoom);
    w.F32(mark.panX);
    w.F32(mark.panY);
    w.Colour(mark.colour);
    for (float v : mark.anchor) w.F32(v);
    // Strokes, and the points within each, are preceded by their count, since nothing marks where
    // a list ends.
    w.U32(static_cast<uint32_t>(mark.strokes.size()));
    for (const CommentStroke& stroke : mark.strokes) {
        w.Colour(stroke.colour);
        w.F32(stroke.width);
        w.U8(stroke.arrows);
        w.U8(stroke.style);
        w.U32(static_cast<uint32_t>(stroke.points.size()));
        for (const Vec2& p : stroke.points) {
            w.F32(p.x);
            w.F32(p.y);
        }
    }
}

void WriteStrokes(ByteWriter& w, const StrokeData& s) {
    w.Colour(s.colour);
    w.F32(s.width);
    w.F32(s.refWidth);
    w.F32(s.refHeight);
    w.U8(s.arrows);
    w.U8(s.style);
    w.U32(static_cast<uint32_t>(s.points.size()));
    for (const Vec2& p : s.points) {
        w.F32(p.x);
        w.F32(p.y);
    }
}

}  // namespace

BoardFilePieces SerializeBoardPieces(const std::vector<const Item*>& items, const std::optional<Camera>& camera,
                                     const std::vector<BoardView>& views, std::span<const uint8_t> thumbnail,
                                     const std::optional<BoardHeader>& header,
                                     const std::function<void(float)>& progress) {
    // 1. The items with content; their positions stand for them in references. An item of an
    // unknown kind has no payload a reader could step over, so it is left out as well.
    std::vector<const Item*> kept;
    kept.reserve(items.size());
    for (const Item* item : items)
        if (item && item->kind >= ItemKind::Picture && item->kind <= ItemKind::Palette && HasContent(*item))
            kept.push_back(item);
    std::unordered_map<uint64_t, int32_t> positionOf;
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i]->id != 0) positionOf.try_emplace(kept[i]->id, static_cast<int32_t>(i));
    auto position = [&](uint64_t id) -> int32_t {
        if (id == 0) return -1;
        auto found = positionOf.find(id);
        return found == positionOf.end() ? -1 : found->second;
    };

    // 2. Each distinct asset once, in item order.
    AssetTable<ImageAsset> pictures;
    AssetTable<ModelAsset> models;
    AssetTable<VideoAsset> videos;
    std::vector<uint32_t> assetIndex(kept.size(), 0);
    for (size_t i = 0; i < kept.size(); ++i) {
        const Item& item = *kept[i];
        if (item.kind == ItemKind::Picture)
            assetIndex[i] = pictures.Add(item.image.get(), item.image->bytes.size(), item.image->hash, SamePicture);
        else if (item.kind == ItemKind::Model)
            assetIndex[i] =
                models.Add(item.model.get(), ModelGeometryBytes(item.model->data), item.model->hash, SameModel);
        else if (item.kind == ItemKind::Video)
            assetIndex[i] = videos.Add(item.video.get(), item.video->data->size(), item.video->hash, SameVideo);
    }

    // 3. Progress runs over the asset bytes.
    uint64_t total = 1, done = 0;
    for (const ImageAsset* a : pictures.entries) total += a->bytes.size();
    for (const VideoAsset* a : videos.entries) total += a->data->size();
    auto report = [&](uint64_t size) {
        done += size;
        if (progress) progress(std::min(0.99f, static_cast<float>(double(done) / double(total))));
    };

    // 4. Items and views are written aside first; the pieces then follow the file's order.
    ByteWriter tail;
    // Items.
    tail.U32(static_cast<uint32_t>(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i) {
        const Item& item = *kept[i];
        tail.U8(item.kind);
        tail.F32(item.x);
        tail.F32(item.y);
        tail.F32(item.w);
        tail.F32(item.h);
        tail.F32(item.rotation);
        tail.U8(ItemFlags(item));
        tail.F32(item.opacity);
        tail.String(item.name);
        const int32_t parent = position(item.parent);
        tail.I32(parent);
        tail.I32(parent < 0 ? -1 : item.cellColumn);
        tail.I32(parent < 0 ? -1 : item.cellRow);
        tail.U32(static_cast<uint32_t>(item.colours.size()));
        for (const Rgba& c : item.colours) tail.Colour(c);

        switch (item.kind) {
            case ItemKind::Picture:
                tail.U32(assetIndex[i]);
                WriteUv(tail, item.uv);
                break;
            case ItemKind::Video:
                tail.U32(assetIndex[i]);
                WriteUv(tail, item.uv);
                tail.U8(0);
                break;
            case ItemKind::Model:
                tail.U32(assetIndex[i]);
                tail.F32(item.yaw);
                tail.F32(item.pitch);
                tail.F32(item.viewZoom);
                tail.F32(item.panX);
                tail.F32(item.panY);
                tail.U8(static_cast<uint8_t>(item.shading));
                tail.Bool(item.wireframe);
                tail.Bool(item.turntable);
                break;
            case ItemKind::Note: {
                tail.String(item.text);
                tail.Colour(item.fill);
                tail.Colour(item.ink);
                tail.F32(item.fontSize);
                tail.String(item.font);
                tail.U8(item.align);
                const int32_t target = item.mark ? position(item.attachedTo) : -1;
                tail.I32(target);
                tail.F32(item.attachU);
                tail.F32(item.attachV);
                tail.Bool(target >= 0);
                if (target >= 0) WriteMark(tail, *item.mark);
                tail.U8(item.noteStyle);
                break;
            }
            case ItemKind::Drawing:
                WriteStrokes(tail, *item.strokes);
                break;
            case ItemKind::Group:
                tail.Colour(item.fill);
                break;
            case ItemKind::Table:
                tail.Colour(item.lineColour);
                tail.F32(item.lineWidth);
                tail.F32(item.cornerRadius);
                tail.Bool(item.dashedInner);
                tail.FloatList(item.columns);
                tail.FloatList(item.rows);
                break;
            case ItemKind::Palette:
                tail.I32(position(item.attachedTo));
                tail.F32(item.attachU);
                tail.F32(item.attachV);
                tail.F32(item.swatchSize);
                tail.F32(item.paletteScale);
                break;
            default:
                break;
        }
    }

    // Views.
    tail.U32(static_cast<uint32_t>(views.size()));
    for (const BoardView& v : views) {
        tail.String(v.name);
        tail.F32(v.x);
        tail.F32(v.y);
        tail.F32(v.zoom);
    }

    const BoardHeader head = header.value_or(BoardHeader{});
    BoardFilePieces out;
    ByteWriter w;
    // Large asset bytes are not copied: the pieces point at them where the items hold them.
    auto borrow = [&](std::span<const uint8_t> bytes) {
        w.U64(bytes.size());
        if (bytes.size() < kBorrowedPieceBytes) {
            w.Bytes(bytes.data(), bytes.size());
            return;
        }
        out.Own(std::move(w.out));
        w.out.clear();
        out.Borrow(bytes);
    };

    // 5. Prefix, thumbnail and header.
    w.Bytes("VELA", 4);
    w.U32(kBoardFileVersion);
    w.Bool(camera.has_value());
    w.F32(camera ? camera->x : 0.0f);
    w.F32(camera ? camera->y : 0.0f);
    w.F32(camera ? camera->zoom : 1.0f);
    w.Blob(thumbnail);
    w.String(head.createdBy);
    w.String(head.savedBy);
    w.U64(head.createdAt);
    w.U64(head.savedAt);

    // 6. Asset sections, then the items and views.
    w.U32(static_cast<uint32_t>(pictures.entries.size()));
    for (const ImageAsset* a : pictures.entries) {
        borrow(a->bytes);
        w.String(a->sourcePath);
        // Bit 1: the items are laid out on the upright picture (boards without it are fitted when
        // read, see board_file.h).
        w.U8(static_cast<uint8_t>((a->optimised ? 1 : 0) | kPictureUprightFlag));
        report(a->bytes.size());
    }
    w.U32(static_cast<uint32_t>(models.entries.size()));
    out.Own(std::move(w.out));
    w.out.clear();
    for (const ModelAsset* a : models.entries) out.Model(a->data);
    w.U32(static_cast<uint32_t>(videos.entries.size()));
    for (const VideoAsset* a : videos.entries) {
        w.String(a->extension);
        borrow(*a->data);
        report(a->data->size());
    }
    out.Own(std::move(w.out));
    out.Own(std::move(tail.out));
    if (progress) progress(1.0f);
    return out;
}

std::vector<uint8_t> SerializeBoard(const std::vector<const Item*>& items, const std::optional<Camera>& camera,
                                    const std::vector<BoardView>& views, std::span<const uint8_t> thumbnail,
                                    const std::optional<BoardHeader>& header,
                                    const std::function<void(float)>& progress) {
    const BoardFilePieces pieces = SerializeBoardPieces(items, camera, views, thumbnail, header, [&progress](float p) {
        if (progress) progress(0.1f * p);
    });
    // Reserved up front for the longest the file can come out, so that a board of hundreds of
    // megabytes is never copied on growing.
    MemorySink sink;
    sink.out.reserve(pieces.MostBytes());
    WriteBoardFilePieces(pieces, sink, [&progress](float p) {
        if (progress) progress(p >= 1.0f ? 1.0f : std::min(0.99f, 0.1f + 0.9f * p));
    });
    return std::move(sink.out);
}

// Writes the pieces in order and stops at the first failure, returning false without a final 1.0.
// What the sink took before then is not undone, so the caller has to discard it.
bool WriteBoardFilePieces(const BoardFilePieces& file, ByteSink& sink, const std::function<void(float)>& progress) {
    // Large pieces go out in slices, so that progress moves while they are written.
    constexpr size_t kSlice = size_t(8) << 20;
    // At least 1, so that an empty file does not divide by zero.
    const double total = std::max<double>(1.0, static_cast<double>(file.size));
    uint64_t written = 0;
    const auto report = [&](uint64_t bytes) {
        written += bytes;
        if (progress) progress(static_cast<float>(std::min(0.99, double(written) / total)));
    };
    for (const BoardFilePieces::Piece& piece : file.pieces) {
        if (piece.model) {
            // A model is encoded only now, straight into the sink, so its record never has to sit
            // in the pieces. Progress counts its geometry bytes, the same measure Model added to
            // the file's size, and not the length of the record.
            if (!WriteModelRecord(sink, *piece.model)) return false;
            report(ModelGeometryBytes(*piece.model));
            continue;
        }
        // A piece of 20 MiB goes out as 8, 8 and 4 MiB.
        for (size_t at = 0; at < piece.bytes.size(); at += kSlice) {
            const std::span<const uint8_t> slice = piece.bytes.subspan(at, std::min(kSlice, piece.bytes.size() - at));
            if (!sink.Write(slice)) return false;
            report(slice.size());
        }
    }
    if (progress) progress(1.0f);
    return true;
}

// Takes over the buffer and adds a piece that views it. Moving a vector hands on its heap block,
// so earlier views hold even if owned relocates its elements. A copy of this object would still
// view the original's buffers.
void BoardFilePieces::Own(std::vector<uint8_t> bytes) {
    if (bytes.empty()) return;
    owned.push_back(std::move(bytes));
    Borrow(owned.back());
}

void BoardFilePieces::Borrow(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    // The null model marks a piece of plain bytes; the writer chooses by that pointer.
    pieces.push_back({bytes, nullptr});
    size += bytes.size();
}

void BoardFilePieces::Model(const ModelData& model) {
    pieces.push_back({{}, &model});
    // A measure for progress only, as the record's length is not known before it is encoded. Use
    // MostBytes to reserve memory.
    size += ModelGeometryBytes(model);
}

// Unlike size, this is an upper bound: byte pieces count exactly, models with the most their
// record can take.
uint64_t BoardFilePieces::MostBytes() const {
    uint64_t most = 0;
    for (const Piece& piece : pieces) most += piece.model ? ModelRecordMostBytes(*piece.model) : piece.bytes.size();
    return most;
}

}  // namespace pinwall
