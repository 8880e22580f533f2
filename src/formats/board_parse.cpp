// Reading board files of versions 1 to 10. Nothing read is taken on faith: lengths and counts
// are checked against the bytes left before anything is allocated for them, floats must be
// finite, enumerations are clamped, and a damaged file yields what could be read.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "board/board_limits.h"
#include "board/model_mark.h"
#include "board/stroke_data.h"
#include "board/stroke_simplification.h"
#include "formats/board_file.h"
#include "formats/byte_reader.h"
#include "formats/legacy_comment_strokes.h"
#include "formats/model_record.h"
#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_metadata.h"
#include "media/picture/picture_orientation.h"
#include "media/share_asset.h"
#include "media/video/make_video_asset.h"
#include "media/video/video_asset.h"
#include "platform/side_by_side.h"

namespace pinwall {

namespace {

// A picture's point (u, v) in its stored pixels, where it lies once the picture is turned by its
// EXIF orientation.
void ToUpright(int orientation, float& u, float& v) {
    const float su = u, sv = v;
    switch (orientation) {
        case 2:
            u = 1 - su;
            break;
        case 3:
            u = 1 - su, v = 1 - sv;
            break;
        case 4:
            v = 1 - sv;
            break;
        case 5:
            u = sv, v = su;
            break;
        case 6:
            u = 1 - sv, v = su;
            break;
        case 7:
            u = 1 - sv, v = 1 - su;
            break;
        case 8:
            u = sv, v = 1 - su;
            break;
        default:
            break;
    }
}

// Boards written before pictures were shown upright laid a turned picture's items out on its
// stored pixels: the crop is carried over to the upright picture and a quarter-turned one's item
// trades width for height about its centre, so it shows upright at the size it had.
void FitToUprightPicture(Item& item) {
    if (!item.image) return;
    const int orientation = ReadPictureMetadata(item.image->bytes.data(), item.image->bytes.size()).orientation;
    if (orientation == 1) return;
    float u0 = item.uv.uMin, v0 = item.uv.vMin, u1 = item.uv.uMax, v1 = item.uv.vMax;
    ToUpright(orientation, u0, v0);
    ToUpright(orientation, u1, v1);
    item.uv.uMin = std::min(u0, u1), item.uv.uMax = std::max(u0, u1);
    item.uv.vMin = std::min(v0, v1), item.uv.vMax = std::max(v0, v1);
    if (OrientationSwapsSides(orientation)) {
        const float cx = item.x + item.w / 2, cy = item.y + item.h / 2;
        std::swap(item.w, item.h);
        item.x = cx - item.w / 2;
        item.y = cy - item.h / 2;
    }
}

constexpr uint64_t kMinItemBytes = 21;
constexpr float kTwoPi = 6.28318530717958647692f;
// Stroke points and attach points are fractions of an item's size, 0..1 (attach points a
// little past it) when the program made them; these bounds keep hostile ones from carrying
// positions far past the board's coordinate limit. Pans and zooms inside a model card, font
// sizes and angles get bounds of their own.
constexpr float kFractionLimit = 1000.0f;
constexpr float kAttachLimit = 100.0f;
constexpr float kPanLimit = 1.0e6f;
constexpr float kMaxFontSize = 1.0e5f;

// An angle as stored when modest, else wrapped into one turn: sines of huge angles are noise.
float Angle(float v) { return std::fabs(v) <= 1.0e4f ? v : std::remainder(v, kTwoPi); }

// The length of the longest prefix of s of at most cap bytes that does not split a UTF-8
// sequence.
size_t Utf8Prefix(std::string_view s, size_t cap) {
    if (s.size() <= cap) return s.size();
    size_t n = cap;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return n;
}

enum class Outcome {
    Keep,     // the item goes into the board
    Failed,   // its picture, model or video is missing: counted in the warning
    Dropped,  // left out without a word (a palette without colours)
};

// A comment whose strokes were stored in model space (version 6), waiting for its model.
struct PendingComment {
    size_t item = 0;  // index into BoardLoad::items
    LegacyCommentStrokes strokes;
};

struct Parser {
    ByteReader r;
    uint32_t version = 0;
    BoardLoad& out;
    const std::function<void(float)>& progress;
    const BoardLimits& limits;
    std::vector<std::shared_ptr<ImageAsset>> pictures;
    // Per picture: the items were laid out on its upright pixels (see kPictureUprightFlag).
    std::vector<bool> pictureUpright;
    std::vector<std::shared_ptr<ModelAsset>> models;
    std::vector<std::shared_ptr<VideoAsset>> videos;
    uint32_t itemCount = 0;
    int failed = 0;
    bool shownStill = false;  // an animated picture over the frame budgets became a still one
    std::vector<PendingComment> pending;
    // A cap was reached: what lies within it is kept and the board is reported as damaged.
    bool overCap = false;
    bool damagedRecords = false;  // a record whose length held was stepped over: the rest is whole
    // Item records past the item cap, left unread; 0 when the cap was not reached.
    uint64_t itemsLeftOut = 0;

    // A string of at most cap bytes (cut at a character boundary); the rest is stepped over.
    std::string CappedString(uint32_t cap) {
        const uint32_t length = r.U32();
        std::span<const uint8_t> view = r.Take(length);
        if (!r.ok) return {};
        std::string_view text(reinterpret_cast<const char*>(view.data()), view.size());
        if (text.size() > cap) {
            overCap = true;
            text = text.substr(0, Utf8Prefix(text, cap));
        }
        return std::string(text);
    }

    // count points of (x, y), each coordinate through F32 and clamped to the fraction limit;
    // past the stroke point cap they are thinned evenly (first and last kept) to at most that many.
    // A 2D point whose x + y is not finite becomes fallback when one is given.
    bool ReadPoints(uint32_t count, std::vector<Vec2>& out, const Vec2* fallback) {
        if (!r.Holds(count, 8)) return false;
        uint64_t stride = 1;
        const uint64_t cap = std::max<uint32_t>(2, limits.strokePoints);
        if (count > cap) {
            overCap = true;
            stride = (uint64_t(count) + cap - 2) / (cap - 1);
        }
        out.reserve(static_cast<size_t>(std::min<uint64_t>(count, (count + stride - 1) / stride + 1)));
        for (uint32_t i = 0; i < count; ++i) {
            const bool take = i % stride == 0 || i + 1 == count;
            if (!take) {
                r.Skip(8);
                continue;
            }
            const float x = r.RawF32(), y = r.RawF32();
            Vec2 p;
            if (fallback && !std::isfinite(x + y)) {
                p = *fallback;
            } else {
                p.x = ClampFinite(x, kFractionLimit);
                p.y = ClampFinite(y, kFractionLimit);
            }
            out.push_back(p);
        }
        return r.ok;
    }

    void Report() {
        if (progress && !r.bytes.empty())
            progress(std::min(0.99f, static_cast<float>(double(r.Consumed()) / double(r.bytes.size()))));
    }

    // A stored item position as an id (position + 1), or 0 when it names no item of the file.
    uint64_t Reference(int32_t position) const {
        return position >= 0 && uint32_t(position) < itemCount ? uint64_t(position) + 1 : 0;
    }

    void ReadPictures();
    void ReadModels();
    void ReadVideos();
    void ReadItems();
    void ReadViews();
    Outcome ReadItem(Item& item, std::optional<LegacyCommentStrokes>& legacy);
    // x, y, w, h within the coordinate limit and the rotation.
    void ReadPlacement(Item& item) {
        item.x = ClampFinite(r.F32(), kBoardCoordinateLimit);
        item.y = ClampFinite(r.F32(), kBoardCoordinateLimit);
        item.w = ClampFinite(r.F32(), kBoardCoordinateLimit);
        item.h = ClampFinite(r.F32(), kBoardCoordinateLimit);
        item.rotation = Angle(r.F32());
    }
    // A crop is a part of the texture: repaired into 0..1, the whole picture when unusable.
    UvRect ReadUv() {
        UvRect uv;
        for (float* v : {&uv.uMin, &uv.vMin, &uv.uMax, &uv.vMax}) *v = r.RawF32();
        return RepairCrop(uv);
    }
    std::shared_ptr<const ModelMark> ReadMark(std::optional<LegacyCommentStrokes>& legacy);
    // A drawing's stroke, its points simplified to what shows on the item of size w x h.
    std::shared_ptr<const StrokeData> ReadStrokes(float w, float h);
    std::vector<float> ReadSplits();
    void AddLegacyPalettes();
    void ConvertLegacyComments();
    void ReadVersion1();
};

void Parser::ReadPictures() {
    const uint32_t count = r.U32();
    struct Stored {
        std::span<const uint8_t> file;
        std::string sourcePath;
        bool optimised = false;
        bool upright = false;
        size_t bytes = 0;
        std::shared_ptr<ImageAsset> asset;
        bool shownStill = false;
    };
    std::vector<Stored> stored;
    stored.reserve(r.Reservable(count, version >= 10 ? 13 : 8));
    for (uint32_t i = 0; i < count && r.ok; ++i) {
        Stored s;
        s.file = r.BlobView();
        if (version >= 10) {
            s.sourcePath = r.String();
            const uint8_t flags = r.U8();
            s.optimised = (flags & 1) != 0;
            s.upright = (flags & kPictureUprightFlag) != 0;
        }
        if (!r.ok) break;
        s.bytes = s.file.size();
        stored.push_back(std::move(s));
    }
    // The pictures are copied out of the file and decoded side by side (copying a board's worth
    // of pictures into fresh memory takes as long as decoding a good part of them); progress runs
    // through the table's bytes as they are done, and the pictures keep their order (an empty slot
    // keeps later indices aligned).
    const size_t tableEnd = r.Consumed();
    size_t tableBytes = 0;
    for (const Stored& s : stored) tableBytes += s.bytes;
    std::atomic<size_t> decodedBytes{0};
    // Small tables are not worth the threads.
    const unsigned threads = stored.size() >= 2 && tableBytes >= (size_t(1) << 20) ? DecodeThreads() : 1;
    ForEachSideBySide(
        stored.size(), threads,
        [&](size_t i) {
            Stored& s = stored[i];
            std::string error, notice;
            s.asset = MakeImageAsset(std::vector<uint8_t>(s.file.begin(), s.file.end()), error, &notice);
            s.shownStill = !notice.empty();
            decodedBytes += s.bytes;
        },
        [&] {
            if (progress && !r.bytes.empty()) {
                const double upto = double(tableEnd - tableBytes) + double(decodedBytes.load());
                progress(std::min(0.99f, static_cast<float>(upto / double(r.bytes.size()))));
            }
        });
    pictures.reserve(stored.size());
    for (Stored& s : stored) {
        shownStill = shownStill || s.shownStill;
        if (s.asset) {
            s.asset->sourcePath = std::move(s.sourcePath);
            s.asset->optimised = s.optimised;
        }
        pictureUpright.push_back(s.upright);
        pictures.push_back(std::move(s.asset));
    }
    Report();
}

void Parser::ReadModels() {
    const uint32_t count = r.U32();
    models.reserve(r.Reservable(count, 20));
    for (uint32_t i = 0; i < count && r.ok; ++i) {
        ModelData data;
        const size_t start = r.Consumed();
        const double fileSize = double(std::max<size_t>(1, r.bytes.size()));
        auto inflating = [&](float f) {
            if (!progress) return;
            const double upto = double(start) + f * double(r.Consumed() - start);
            progress(std::min(0.99f, static_cast<float>(upto / fileSize)));
        };
        bool tooLarge = false, damaged = false;
        if (!ReadModelRecord(r, version, data, inflating, limits.modelGeometryBytes, &tooLarge, &damaged)) {
            if (!r.ok || !(tooLarge || damaged)) break;
            (damaged ? damagedRecords : overCap) = true;
            models.push_back(nullptr);  // an empty slot: the items showing it are counted as failed
            continue;
        }
        models.push_back(MakeModelAsset(std::move(data)));
        Report();
    }
}

void Parser::ReadVideos() {
    const uint32_t count = r.U32();
    videos.reserve(r.Reservable(count, 12));
    for (uint32_t i = 0; i < count && r.ok; ++i) {
        const std::string extension = r.String();
        std::vector<uint8_t> file = r.Blob();
        if (!r.ok) break;
        std::string error;
        videos.push_back(MakeVideoAsset(std::move(file), extension, error));
        Report();
    }
}

std::shared_ptr<const StrokeData> Parser::ReadStrokes(float w, float h) {
    auto s = std::make_shared<StrokeData>();
    s->colour = r.Colour();
    s->width = ClampFinite(r.F32(), kBoardCoordinateLimit);
    s->refWidth = ClampFinite(r.F32(), kBoardCoordinateLimit);
    s->refHeight = ClampFinite(r.F32(), kBoardCoordinateLimit);
    if (version >= 3) s->arrows = r.U8() & 3;
    if (version >= 5) s->style = std::min<uint8_t>(r.U8(), 2);
    ReadPoints(r.U32(), s->points, nullptr);
    SimplifyStroke(s->points, w, h);
    return s;
}

std::vector<float> Parser::ReadSplits() {
    std::vector<float> list;
    const uint32_t count = r.U32();
    if (!r.Holds(count, 4)) return list;
    list.resize(count);
    for (float& v : list) {
        const float raw = r.RawF32();
        v = std::isfinite(raw) ? std::clamp(raw, 0.0f, 1.0f) : 0.5f;
    }
    // Stable, so that a list read, written and read again keeps 0 and -0 where they were.
    std::stable_sort(list.begin(), list.end());
    return list;
}

std::shared_ptr<const ModelMark> Parser::ReadMark(std::optional<LegacyCommentStrokes>& legacy) {
    auto mark = std::make_shared<ModelMark>();
    mark->number = std::min<uint32_t>(r.U32(), 9999);
    mark->resolved = r.Bool();
    mark->yaw = Angle(r.F32());
    mark->pitch = std::clamp(r.F32(), -1.55f, 1.55f);
    mark->viewZoom = std::clamp(r.F32(), 0.1f, 40.0f);
    mark->panX = ClampFinite(r.F32(), kPanLimit);
    mark->panY = ClampFinite(r.F32(), kPanLimit);
    mark->colour = r.Colour();
    float legacyWidth = 0;
    if (version == 6) legacyWidth = std::max(0.0f, r.F32());
    for (float& v : mark->anchor) v = r.F32();

    const uint32_t count = r.U32();
    const uint32_t taken = std::min(count, limits.commentStrokes);
    if (count > taken) overCap = true;
    if (version >= 7) {
        mark->strokes.reserve(r.Reservable(taken, 26));
        for (uint32_t i = 0; i < count && r.ok; ++i) {
            CommentStroke stroke;
            stroke.colour = r.Colour();
            stroke.width = std::clamp(r.F32(), 0.0f, 1.0f);
            stroke.arrows = r.U8() & 3;
            stroke.style = std::min<uint8_t>(r.U8(), 2);
            const uint32_t points = r.U32();
            if (!r.Holds(points, 8)) break;
            if (i >= taken) {  // past the cap: stepped over, not kept
                r.Skip(uint64_t(points) * 8);
                continue;
            }
            const Vec2 middle{0.5f, 0.5f};
            if (!ReadPoints(points, stroke.points, &middle)) break;
            mark->strokes.push_back(std::move(stroke));
        }
    } else {
        LegacyCommentStrokes old;
        old.width = legacyWidth;
        old.strokes.reserve(r.Reservable(taken, 4));
        for (uint32_t i = 0; i < count && r.ok; ++i) {
            const uint32_t points = r.U32();
            if (!r.Holds(points, 12)) break;
            if (i >= taken || points > limits.strokePoints) {
                if (points > limits.strokePoints) overCap = true;
                r.Skip(uint64_t(points) * 12);
                continue;
            }
            std::vector<std::array<float, 3>> line(points);
            for (auto& p : line) {
                const float x = r.RawF32(), y = r.RawF32(), z = r.RawF32();
                p = std::isfinite(x + y + z) ? std::array<float, 3>{x, y, z} : mark->anchor;
            }
            old.strokes.push_back(std::move(line));
        }
        if (!old.strokes.empty()) legacy = std::move(old);
    }
    return mark;
}

Outcome Parser::ReadItem(Item& item, std::optional<LegacyCommentStrokes>& legacy) {
    item.kind = r.U8();
    ReadPlacement(item);
    // Bits 6 and 7 are never written and mean nothing. A group is the frame around its visible
    // members and is never hidden itself: one read as hidden would be neither drawn nor hit, with
    // nothing to show it again, and every save would keep it so. Its hidden bit is ignored.
    const uint8_t flags = r.U8();
    item.flipX = flags & 1;
    item.flipY = flags & 2;
    item.hidden = (flags & 4) && item.kind != ItemKind::Group;
    item.pulse = flags & 8;
    item.viewLocked = flags & 16;
    item.pinned = flags & 32;
    // Bit 6 came later; readers before it skip it and bit 7 is still free.
    item.greyscale = flags & 64;
    item.opacity = std::clamp(r.F32(), 0.0f, 1.0f);
    item.name = CappedString(limits.nameBytes);
    if (version >= 3) item.parent = Reference(r.I32());
    if (version >= 4) {
        item.cellColumn = std::clamp(r.I32(), -1, 4096);
        item.cellRow = std::clamp(r.I32(), -1, 4096);
    }
    if (version >= 3) {
        const uint32_t count = r.U32();
        const uint32_t taken = std::min(count, limits.colours);
        if (count > taken) overCap = true;
        if (r.Holds(count, 16)) {
            item.colours.resize(taken);
            for (Rgba& c : item.colours) c = r.Colour();
            r.Skip(uint64_t(count - taken) * 16);  // past the cap: stepped over, not kept
        }
    }

    const uint8_t kind = item.kind;
    const bool known = kind >= ItemKind::Picture && kind <= ItemKind::Palette;
    const bool tooNew =
        (version < 3 && (kind == ItemKind::Video || kind == ItemKind::Group || kind == ItemKind::Table)) ||
        (version < 4 && kind == ItemKind::Palette);
    if (!known || tooNew) {
        r.Fail();  // no payload to step over: reading ends here
        return Outcome::Dropped;
    }

    switch (kind) {
        case ItemKind::Picture: {
            const uint32_t index = r.U32();
            item.uv = ReadUv();
            if (index >= pictures.size() || !pictures[index]) return Outcome::Failed;
            item.image = pictures[index];
            item.playing = item.image->IsAnimated();
            if (index >= pictureUpright.size() || !pictureUpright[index]) FitToUprightPicture(item);
            return Outcome::Keep;
        }
        case ItemKind::Video: {
            const uint32_t index = r.U32();
            item.uv = ReadUv();
            r.U8();  // reserved
            if (index >= videos.size() || !videos[index]) return Outcome::Failed;
            item.video = videos[index];
            return Outcome::Keep;
        }
        case ItemKind::Model: {
            const uint32_t index = r.U32();
            item.yaw = Angle(r.F32());
            item.pitch = Angle(r.F32());
            item.viewZoom = ClampFinite(r.F32(), kPanLimit);
            item.panX = ClampFinite(r.F32(), kPanLimit);
            item.panY = ClampFinite(r.F32(), kPanLimit);
            item.shading = std::min<uint8_t>(r.U8(), 2);
            item.wireframe = r.Bool();
            item.turntable = r.Bool();
            if (index >= models.size() || !models[index]) return Outcome::Failed;
            item.model = models[index];
            return Outcome::Keep;
        }
        case ItemKind::Note: {
            item.text = CappedString(limits.noteTextBytes);
            item.fill = r.Colour();
            item.ink = r.Colour();
            item.fontSize = std::clamp(r.F32(), 0.01f, kMaxFontSize);
            if (version >= 3) {
                item.font = CappedString(limits.nameBytes);
                item.align = std::min<uint8_t>(r.U8(), 2);
            }
            if (version >= 6) {
                const int32_t target = r.I32();
                item.attachU = ClampFinite(r.F32(), kAttachLimit);
                item.attachV = ClampFinite(r.F32(), kAttachLimit);
                if (r.Bool()) {
                    std::shared_ptr<const ModelMark> mark = ReadMark(legacy);
                    const uint64_t targetId = Reference(target);
                    if (targetId != 0) {
                        item.attachedTo = targetId;
                        item.mark = std::move(mark);
                    } else {
                        legacy.reset();
                    }
                }
            }
            if (version >= 8) item.noteStyle = std::min<uint8_t>(r.U8(), 1);
            return Outcome::Keep;
        }
        case ItemKind::Drawing:
            item.strokes = ReadStrokes(item.w, item.h);
            return Outcome::Keep;
        case ItemKind::Group:
            item.fill = r.Colour();
            return Outcome::Keep;
        case ItemKind::Table:
            item.lineColour = r.Colour();
            item.lineWidth = std::clamp(r.F32(), 0.0f, kBoardCoordinateLimit);
            item.cornerRadius = std::clamp(r.F32(), 0.0f, kBoardCoordinateLimit);
            item.dashedInner = r.Bool();
            item.columns = ReadSplits();
            item.rows = ReadSplits();
            return Outcome::Keep;
        case ItemKind::Palette:
            item.attachedTo = Reference(r.I32());
            item.attachU = ClampFinite(r.F32(), kAttachLimit);
            item.attachV = ClampFinite(r.F32(), kAttachLimit);
            item.swatchSize = std::clamp(r.F32(), 0.001f, kBoardCoordinateLimit);
            item.paletteScale = std::clamp(r.F32(), 0.01f, 100.0f);
            return item.colours.empty() ? Outcome::Dropped : Outcome::Keep;
        default:
            return Outcome::Dropped;
    }
}

void Parser::ReadItems() {
    itemCount = r.U32();
    const uint32_t stored = itemCount;
    // Past the cap reading stops: references to the records left out become none.
    const uint32_t taken = std::min(itemCount, limits.items);
    const bool cut = itemCount > taken;
    itemCount = taken;
    out.items.reserve(r.Reservable(taken, kMinItemBytes));
    for (uint32_t i = 0; i < taken && r.ok; ++i) {
        Item item;
        item.id = uint64_t(i) + 1;  // a skipped record still uses up its id
        std::optional<LegacyCommentStrokes> legacy;
        const Outcome outcome = ReadItem(item, legacy);
        if (!r.ok) break;  // a record cut short is not kept
        if (outcome == Outcome::Failed) ++failed;
        if (outcome != Outcome::Keep) continue;
        if (legacy) pending.push_back({out.items.size(), std::move(*legacy)});
        out.items.push_back(std::move(item));
        if ((i & 4095) == 4095) Report();
    }
    if (!cut) return;
    // The records past the cap are not read, nor anything after them. When the file held
    // together up to the cap, the message says what was left out.
    if (r.ok) itemsLeftOut = uint64_t(stored) - taken;
    r.Fail();
}

void Parser::ReadViews() {
    const uint32_t stored = r.U32();
    const uint32_t count = std::min(stored, limits.views);
    if (stored > count) overCap = true;
    out.views.reserve(r.Reservable(count, 16));
    for (uint32_t i = 0; i < count && r.ok; ++i) {
        BoardView view;
        view.name = CappedString(limits.nameBytes);
        view.x = ClampFinite(r.F32(), kBoardCoordinateLimit);
        view.y = ClampFinite(r.F32(), kBoardCoordinateLimit);
        view.zoom = std::clamp(r.F32(), 0.01f, 64.0f);
        if (r.ok) out.views.push_back(std::move(view));
    }
}

// Older boards kept palette colours on the items themselves; each such item gets its own
// palette attached to it.
void Parser::AddLegacyPalettes() {
    uint64_t nextId = uint64_t(itemCount) + 1;
    const size_t recordItems = out.items.size();
    for (size_t i = 0; i < recordItems; ++i) {
        if (out.items[i].colours.empty()) continue;
        Item palette = MakePalette(out.items[i].id, std::move(out.items[i].colours));
        out.items[i].colours.clear();
        palette.id = nextId++;
        out.items.push_back(std::move(palette));
    }
}

void Parser::ConvertLegacyComments() {
    if (pending.empty()) return;
    std::unordered_map<uint64_t, const Item*> models;
    for (const Item& candidate : out.items)
        if (candidate.kind == ItemKind::Model && candidate.model) models[candidate.id] = &candidate;
    for (PendingComment& p : pending) {
        Item& note = out.items[p.item];
        auto found = models.find(note.attachedTo);
        const Item* model = found != models.end() ? found->second : nullptr;
        if (!model || !note.mark) continue;
        auto converted = std::make_shared<ModelMark>(*note.mark);
        converted->strokes = ConvertLegacyCommentStrokes(*note.mark, p.strokes, model->model->data, model->w, model->h);
        note.mark = std::move(converted);
    }
}

void Parser::ReadVersion1() {
    out.hasCamera = true;
    out.camera.x = ClampFinite(r.F32(), kBoardCoordinateLimit);
    out.camera.y = ClampFinite(r.F32(), kBoardCoordinateLimit);
    out.camera.zoom = r.F32();
    itemCount = r.U32();
    const uint32_t taken = std::min(itemCount, limits.items);
    const bool cut = itemCount > taken;
    out.items.reserve(r.Reservable(taken, kMinItemBytes));
    for (uint32_t i = 0; i < taken && r.ok; ++i) {
        Item item;
        item.id = uint64_t(i) + 1;
        item.kind = r.U8();
        item.x = ClampFinite(r.F32(), kBoardCoordinateLimit);
        item.y = ClampFinite(r.F32(), kBoardCoordinateLimit);
        item.w = ClampFinite(r.F32(), kBoardCoordinateLimit);
        item.h = ClampFinite(r.F32(), kBoardCoordinateLimit);
        item.name = CappedString(limits.nameBytes);
        if (item.kind == ItemKind::Picture) {
            std::vector<uint8_t> file = r.Blob();
            if (!r.ok) break;
            std::string error, notice;
            item.image = MakeImageAsset(std::move(file), error, &notice);
            shownStill = shownStill || !notice.empty();
            if (!item.image) {
                ++failed;
                continue;
            }
            item.playing = item.image->IsAnimated();
            FitToUprightPicture(item);
        } else if (item.kind == ItemKind::Model) {
            item.yaw = Angle(r.F32());
            item.pitch = Angle(r.F32());
            item.viewZoom = ClampFinite(r.F32(), kPanLimit);
            item.shading = std::min<uint8_t>(r.U8(), 2);
            item.wireframe = r.Bool();
            item.turntable = r.Bool();
            ModelData data;
            bool tooLarge = false;
            if (!ReadModelRecord(r, 1, data, {}, limits.modelGeometryBytes, &tooLarge)) {
                if (!r.ok || !tooLarge) break;
                overCap = true;
                ++failed;
                continue;
            }
            item.model = MakeModelAsset(std::move(data));
        } else {
            r.Fail();
            break;
        }
        out.items.push_back(std::move(item));
        Report();
    }
    if (!cut) return;
    if (r.ok) itemsLeftOut = uint64_t(itemCount) - taken;
    r.Fail();
}

}  // namespace

std::string ItemCapMessage(uint32_t read, uint64_t leftOut) {
    return kItemCapMessagePrefix + std::to_string(read) + " items were read; " + std::to_string(leftOut) + " left out";
}

bool ParseBoard(std::span<const uint8_t> bytes, BoardLoad& out, std::string& message,
                const std::function<void(float)>& progress, const BoardLimits& limits) {
    out = BoardLoad{};
    message.clear();
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "VELA", 4) != 0) {
        message = kNotABoardMessage;
        return false;
    }
    Parser p{ByteReader(bytes), 0, out, progress, limits};
    p.r.Skip(4);
    p.version = p.r.U32();
    if (p.r.ok && p.version > kBoardFileVersion) {
        message = kNewerBoardMessage;
        return false;
    }
    if (p.version == 0) p.r.Fail();  // no such version: nothing can be read

    if (p.r.ok && p.version == 1) {
        p.ReadVersion1();
    } else if (p.r.ok) {
        out.hasCamera = p.r.Bool();
        out.camera.x = ClampFinite(p.r.F32(), kBoardCoordinateLimit);
        out.camera.y = ClampFinite(p.r.F32(), kBoardCoordinateLimit);
        out.camera.zoom = p.r.F32();
        if (p.version >= 3) out.thumbnail = p.r.Blob();
        if (p.version >= 4) {
            out.header.createdBy = p.r.String();
            out.header.savedBy = p.r.String();
            out.header.createdAt = p.r.U64();
            out.header.savedAt = p.r.U64();
        }
        p.ReadPictures();
        p.ReadModels();
        if (p.version >= 3) p.ReadVideos();
        p.ReadItems();
        if (p.version >= 3) p.ReadViews();
        if (p.version < 4) p.AddLegacyPalettes();
        if (p.version < 7) p.ConvertLegacyComments();
    }
    // A file written without sharing (older versions, other programs) may hold a picture, video
    // or model more than once: the board holds it once.
    ShareAssetsAmong(out.items);
    if (progress) progress(1.0f);

    if (p.itemsLeftOut > 0) {
        message = ItemCapMessage(limits.items, p.itemsLeftOut);
        if (p.failed > 0) message += "; " + std::to_string(p.failed) + kItemsNotLoadedSuffix;
        return !out.items.empty();
    }
    if (!p.r.ok || p.overCap) {
        message = kDamagedBoardMessage;
        return !out.items.empty();
    }
    if (p.damagedRecords) {
        message = kDamagedBoardMessage;
        if (p.failed > 0) message += "; " + std::to_string(p.failed) + kItemsNotLoadedSuffix;
        return true;
    }
    if (p.failed > 0)
        message = std::to_string(p.failed) + (p.version == 1 ? kImagesNotLoadedSuffix : kItemsNotLoadedSuffix);
    // An animation too large to play opens as its first frame, and the board says so.
    if (p.shownStill) message += (message.empty() ? "" : "; ") + std::string(kAnimationShownStillNotice);
    return true;
}

bool ReadBoardHeader(std::span<const uint8_t> bytes, std::vector<uint8_t>& thumbnail, BoardHeader* header) {
    thumbnail.clear();
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "VELA", 4) != 0) return false;
    ByteReader r(bytes);
    r.Skip(4);
    const uint32_t version = r.U32();
    if (!r.ok || version < 3) return false;
    r.Skip(13);  // hasCamera and the camera
    std::vector<uint8_t> thumb = r.Blob();
    BoardHeader head;
    if (header && version >= 4) {
        head.createdBy = r.String();
        head.savedBy = r.String();
        head.createdAt = r.U64();
        head.savedAt = r.U64();
    }
    if (!r.ok || thumb.empty()) return false;
    thumbnail = std::move(thumb);
    if (header) *header = std::move(head);
    return true;
}

}  // namespace pinwall
