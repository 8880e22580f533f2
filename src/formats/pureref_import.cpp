#include "formats/pureref_import.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "board/board_limits.h"
#include "board/stroke_data.h"
#include "board/stroke_simplification.h"
#include "formats/pureref_values.h"
#include "formats/pureref_wrapping.h"
#include "formats/rich_text.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/share_asset.h"

namespace pinwall {
namespace {

using Clock = std::chrono::steady_clock;

// Parent links come from the file and may form a loop, so each walk up the chain stops after this
// many levels.
constexpr int kMaxChainLevels = 64;
// The longest string or blob SQLite may make while reading (stored values are never longer than
// the file; this bounds values a hostile schema would compute).
constexpr int kMaxValueBytes = 256 << 20;
constexpr double kNoteFontFactor = 1.3618;

// One row of the items table. The transform and z are relative to the parent, so neither means
// anything on the board until World() and ZPath() have walked up the chain.
struct ItemRow {
    std::optional<int64_t> parent;
    PurTransform transform;
    double z = 0;
    double opacity = 1;
    std::string name;
};

// A finished item waiting for Ordered(), with the z values from its outermost ancestor down to
// itself.
struct Made {
    Item item;
    std::vector<double> zPath;
};

// A float of the board from a double: finite after the conversion and within the coordinate limit.
bool BoardFloat(double v, float& out) {
    // The check is made on the float, since a large finite double can become infinite when
    // narrowed. The result is written even on failure, so callers must drop the item when this
    // returns false.
    out = static_cast<float>(v);
    return std::isfinite(out) && std::fabs(out) <= kBoardCoordinateLimit;
}

// NaN and infinity count as fully opaque; finite values are clamped to 0..1.
float Opacity(double v) { return std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1.0)) : 1.0f; }

// The database, configured for untrusted content before anything of it is read.
struct Database {
    sqlite3* db = nullptr;
    // Set once in Open(), so all statements share one time budget, and time spent decoding
    // pictures between them counts too.
    Clock::time_point deadline;
    std::vector<uint8_t> image;  // kept alive while the database reads from it

    // The body runs before the members are destroyed, so the connection is closed while the image
    // still exists. Closing a null handle does nothing, which covers an open that failed early.
    ~Database() { sqlite3_close(db); }

    // A non-zero result makes SQLite interrupt the running statement. Next() then returns false
    // just as it does after the last row, so a reader keeps the rows it already has.
    static int Progress(void* self) { return Clock::now() > static_cast<Database*>(self)->deadline ? 1 : 0; }

    // The order matters: the restrictions and the deadline are in place before the file's content
    // is attached, so they already hold when its schema is first parsed.
    bool Open(std::vector<uint8_t> bytes, int deadlineMs) {
        image = std::move(bytes);
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return false;
        int unused = 0;
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &unused);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &unused);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &unused);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &unused);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &unused);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
        // With no attached databases allowed, SQL cannot reach other files through ATTACH.
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
        deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
        // The handler runs about once per 1000 virtual machine instructions, often enough to stop
        // a long query without a clock read at each step.
        sqlite3_progress_handler(db, 1000, &Database::Progress, this);
        // SQLite is not given ownership of the buffer: the vector frees it. Both sizes are equal
        // because a read-only database needs no room to grow.
        return sqlite3_deserialize(db, "main", image.data(), static_cast<sqlite3_int64>(image.size()),
                                   static_cast<sqlite3_int64>(image.size()), SQLITE_DESERIALIZE_READONLY) == SQLITE_OK;
    }
};

// Owns one prepared query. If preparing fails, for example because a table lacks a named column,
// stmt stays null and Next() gives no rows, so that table is skipped rather than failing the
// import. The column readers may be called only after Next() has returned true.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt); }
    bool Next() { return stmt && sqlite3_step(stmt) == SQLITE_ROW; }
    bool Null(int i) const { return sqlite3_column_type(stmt, i) == SQLITE_NULL; }
    int64_t Int(int i) const { return sqlite3_column_int64(stmt, i); }
    // A stored infinity becomes 0, and NULL reads as 0 too. Sorting by z relies on this, as a NaN
    // would break the comparison.
    double Real(int i) const {
        const double v = sqlite3_column_double(stmt, i);
        return std::isfinite(v) ? v : 0.0;
    }
    // The text is fetched before its length, so the byte count belongs to the UTF-8 form. Passing
    // the length keeps any zero bytes inside the string.
    std::string Text(int i) const {
        const auto* text = sqlite3_column_text(stmt, i);
        return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, i)) : std::string();
    }
    // A blob column: a BLOB as it is, NULL as empty, TEXT through its Latin-1 reading.
    std::vector<uint8_t> Bytes(int i) const {
        const int type = sqlite3_column_type(stmt, i);
        if (type == SQLITE_BLOB) {
            const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, i));
            const int n = sqlite3_column_bytes(stmt, i);
            // SQLite returns a null pointer for a blob of zero length.
            return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
        }
        if (type == SQLITE_TEXT) return BlobFromText(Text(i));
        return {};
    }
};

// Only the five names that are plain tables are read: a view or anything else by those names
// would run code of the file's choosing.
std::vector<std::string> PlainTables(sqlite3* db, bool& schemaOk) {
    std::vector<std::string> names;
    Statement s(db,
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
                "('items', 'images', 'items_images', 'items_notes', 'items_drawings')");
    // Preparing this query makes SQLite parse the schema, so content that is not a readable
    // database shows up here. An empty list with schemaOk true means a valid database without
    // these tables.
    schemaOk = s.stmt != nullptr;
    while (s.Next()) names.push_back(s.Text(0));
    return names;
}

class Importer {
public:
    Importer(sqlite3* db, std::vector<std::string> tables) : db_(db), tables_(std::move(tables)) {}

    bool Has(const char* table) const { return std::find(tables_.begin(), tables_.end(), table) != tables_.end(); }

    void ReadItems() {
        if (!Has("items")) return;
        Statement s(db_, "SELECT id, parent, transform, z, opacity, name FROM items");
        while (s.Next()) {
            ItemRow row;
            // NULL has to be tested first: Int() would read it as 0, which could be the id of a
            // real row.
            if (!s.Null(1)) row.parent = s.Int(1);
            // A transform that cannot be decoded leaves the default one, so the item is still
            // read.
            if (auto t = DecodeTransform(s.Bytes(2))) row.transform = *t;
            row.z = s.Real(3);
            // Without the NULL test a missing opacity would read as 0 and make the item invisible.
            row.opacity = s.Null(4) ? 1.0 : s.Real(4);
            row.name = s.Text(5).substr(0, kMaxNameBytes);
            items_[s.Int(0)] = std::move(row);
        }
    }
    bool Empty() const { return items_.empty(); }

    void ReadImages() {
        if (!Has("images")) return;
        Statement s(db_, "SELECT id, data, width, height, source FROM images");
        while (s.Next()) {
            // A row without data names a file of the machine it was made on: that file is never
            // read (its path comes from an untrusted board); the picture counts as missing.
            std::vector<uint8_t> data = s.Bytes(1);
            if (data.empty()) continue;
            std::string error;
            // A picture that fails to decode is left out of the map without stopping the import;
            // the rows that use it are counted as missing later.
            if (std::shared_ptr<ImageAsset> asset = MakeImageAsset(std::move(data), error))
                images_[s.Int(0)] = std::move(asset);
        }
    }

    void ReadPictures() {
        if (!Has("items_images")) return;
        Statement s(db_, "SELECT id, image, image_transform, image_bounds FROM items_images");
        while (s.Next()) {
            const auto row = items_.find(s.Int(0));
            const auto image = images_.find(s.Int(1));
            // A picture needs both its item row, for the placement, and its decoded image. Lacking
            // either, it only adds to the count for the warning.
            if (row == items_.end() || image == images_.end()) {
                ++missing_;
                continue;
            }
            MakePicture(row->first, row->second, image->second, s.Bytes(2), s.Bytes(3));
        }
    }

    void ReadNotes() {
        if (!Has("items_notes")) return;
        Statement s(db_, "SELECT id, text, background_color, text_color, fixed_size FROM items_notes");
        while (s.Next()) {
            const auto row = items_.find(s.Int(0));
            if (row == items_.end()) continue;
            MakeNote(row->first, row->second, s.Text(1), s.Text(2), s.Text(3), s.Bytes(4));
        }
    }

    void ReadDrawings() {
        if (!Has("items_drawings")) return;
        Statement s(db_, "SELECT id, strokes FROM items_drawings");
        while (s.Next()) {
            const auto row = items_.find(s.Int(0));
            if (row == items_.end()) continue;
            MakeDrawings(row->first, row->second, s.Bytes(1));
        }
    }

    int Missing() const { return missing_; }
    // What the limits left out, as a warning; empty when nothing was.
    std::string LeftOut() const {
        std::string out;
        if (drawingsLeftOut_ > 0) out = std::to_string(drawingsLeftOut_) + kDrawingsLeftOutSuffix;
        if (itemsLeftOut_ > 0) out += (out.empty() ? "" : "; ") + std::to_string(itemsLeftOut_) + kItemsLeftOutSuffix;
        return out;
    }

    std::vector<Item> Ordered() {
        std::stable_sort(made_.begin(), made_.end(), [](const Made& a, const Made& b) { return a.zPath < b.zPath; });
        std::vector<Item> out;
        out.reserve(made_.size());
        for (Made& m : made_) out.push_back(std::move(m.item));
        return out;
    }

private:
    // Combines the row's transform with each ancestor's, from the inside out. A parent id without
    // a row ends the chain, and the item is placed as if that ancestor were the board.
    PurTransform World(const ItemRow& row) const {
        PurTransform w = row.transform;
        std::optional<int64_t> parent = row.parent;
        for (int level = 0; level < kMaxChainLevels && parent; ++level) {
            const auto found = items_.find(*parent);
            if (found == items_.end()) break;
            w = Then(w, found->second.transform);
            parent = found->second.parent;
        }
        return w;
    }

    // An item with z 5 inside a group with z 2 gives {2, 5}. The values are gathered from the item
    // upwards, then reversed so that the outermost one is compared first.
    std::vector<double> ZPath(const ItemRow& row) const {
        std::vector<double> path{row.z};
        std::optional<int64_t> parent = row.parent;
        while (parent && path.size() < kMaxChainLevels) {
            const auto found = items_.find(*parent);
            if (found == items_.end()) break;
            path.push_back(found->second.z);
            parent = found->second.parent;
        }
        std::reverse(path.begin(), path.end());
        return path;
    }

    bool Full() const { return made_.size() >= kMaxStoredItems; }

    void Add(Item item, const ItemRow& row) {
        if (Full()) {
            ++itemsLeftOut_;
            return;
        }
        made_.push_back({std::move(item), ZPath(row)});
    }

    // Reduces the combined transform to what an item can hold: a box, a rotation about its centre,
    // a horizontal flip and a crop. Here t takes picture pixels to the item's own space and m
    // takes them on to the board. Any shear is lost, since only the lengths of the two axes and
    // the direction of one are kept.
    void MakePicture(int64_t, const ItemRow& row, const std::shared_ptr<ImageAsset>& image,
                     const std::vector<uint8_t>& transformBytes, const std::vector<uint8_t>& boundsBytes) {
        const double w = image->width, h = image->height;
        // The fallback centres the picture on the item's origin: a 400 by 200 picture is moved by
        // (-200, -100).
        const PurTransform t = DecodeTransform(transformBytes).value_or(PurTransform{1, 0, 0, 1, -w / 2, -h / 2});
        const PurTransform m = Then(t, World(row));
        // A map that flattens the picture (or overflows) places nothing.
        if (!Invertible(m)) return;

        // The crop in picture pixels, starting as the whole picture.
        double left = 0, top = 0, right = w, bottom = h;
        // The bounds path lies in the item's space, so each point is taken back through t to
        // pixels. With a 400 by 200 picture and a plain move by (-200, -100), the point (-100,
        // -50) becomes pixel (100, 50).
        if (auto path = DecodePath(boundsBytes); path && !path->empty()) {
            const double det = Determinant(t);
            double a = 1, b = 0, c = 0, d = 1;  // inverse of t's linear part
            // When t's linear part cannot be inverted, the identity stays and only the move is
            // undone.
            if (std::isfinite(det) && std::fabs(det) >= 1e-12) {
                a = t.m22 / det;
                b = -t.m12 / det;
                c = -t.m21 / det;
                d = t.m11 / det;
            }
            double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
            for (const PurPathElement& e : *path) {
                const double px = e.x - t.dx, py = e.y - t.dy;
                const double ux = a * px + c * py, uy = b * px + d * py;
                x0 = std::min(x0, ux);
                y0 = std::min(y0, uy);
                x1 = std::max(x1, ux);
                y1 = std::max(y1, uy);
            }
            x0 = std::clamp(x0, 0.0, w);
            x1 = std::clamp(x1, 0.0, w);
            y0 = std::clamp(y0, 0.0, h);
            y1 = std::clamp(y1, 0.0, h);
            // A box outside the picture collapses when clamped: x from 500 to 600 on a 400 wide
            // picture becomes 400 to 400. Such a crop is ignored and the whole picture is kept.
            if (x1 - x0 > 0 && y1 - y0 > 0) {
                left = x0;
                top = y0;
                right = x1;
                bottom = y1;
            }
        }

        // The lengths of the mapped unit axes are the scales, whatever the rotation: m11 = 0 and
        // m12 = 2 is a scale of 2 with a quarter turn.
        const double sx = std::hypot(m.m11, m.m12), sy = std::hypot(m.m21, m.m22);
        const bool flipped = Determinant(m) < 0;
        const double width = (right - left) * sx, height = (bottom - top) * sy;
        const PurPoint centre = Map(m, {(left + right) / 2, (top + bottom) / 2});
        // A mirrored map is expressed as a horizontal flip plus a rotation, so the angle is taken
        // from the reversed x axis. For m11 = -1 and m22 = 1 this gives angle 0 with the flip set,
        // where the plain formula would give a half turn.
        const double rotation = flipped ? std::atan2(-m.m12, -m.m11) : std::atan2(m.m12, m.m11);

        Item item;
        item.kind = ItemKind::Picture;
        item.name = row.name.empty() ? "Image" : row.name;
        // Written as !(w > 0) so that NaN is refused as well as zero. A tiny size can also reach
        // zero when narrowed to float.
        if (!BoardFloat(width, item.w) || !BoardFloat(height, item.h) || !(item.w > 0) || !(item.h > 0)) return;
        if (!BoardFloat(centre.x - width / 2, item.x) || !BoardFloat(centre.y - height / 2, item.y)) return;
        item.rotation = static_cast<float>(rotation);
        item.flipX = flipped;
        // The crop as fractions of the picture: a left edge at pixel 100 of 400 is 0.25.
        item.uv = {static_cast<float>(left / w), static_cast<float>(top / h), static_cast<float>(right / w),
                   static_cast<float>(bottom / h)};
        item.opacity = Opacity(row.opacity);
        item.image = image;
        item.playing = image->IsAnimated();
        Add(std::move(item), row);
    }

    // Builds a note from its HTML, both for the plain text and for the font size, alignment and
    // fallback ink. Markup without any text makes no item.
    void MakeNote(int64_t, const ItemRow& row, const std::string& html, const std::string& background,
                  const std::string& textColour, const std::vector<uint8_t>& sizeBytes) {
        std::string text = RichTextToPlain(html);
        if (text.empty()) return;
        if (text.size() > kMaxNoteTextBytes) text.resize(kMaxNoteTextBytes);
        const PurTransform w = World(row);
        if (!Invertible(w)) return;
        // One scale for both directions, the root of the area factor: 2 across and 8 down gives 4.
        const double s = std::sqrt(std::fabs(Determinant(w)));

        Item item;
        item.kind = ItemKind::Note;
        item.text = std::move(text);
        item.font = "Open Sans";
        item.noteStyle = 1;
        const double fontSize = s * RichTextFontSize(html) * kNoteFontFactor;
        if (!BoardFloat(fontSize, item.fontSize) || !(item.fontSize > 0)) return;
        item.rotation = static_cast<float>(std::atan2(w.m12, w.m11));
        // An almost transparent background becomes fully transparent. A colour that cannot be
        // parsed leaves the item's default fill.
        if (std::optional<Rgba> fill = ParseColourText(background))
            item.fill = fill->a < 0.02f ? Rgba{0, 0, 0, 0} : *fill;
        // The column's colour wins over one found in the HTML and is made opaque; if neither
        // parses, the default ink stays.
        if (std::optional<Rgba> ink = ParseColourText(textColour)) {
            item.ink = *ink;
            item.ink.a = 1;
        } else if (std::optional<Rgba> htmlInk = RichTextInk(html)) {
            item.ink = *htmlInk;
        }
        item.align = html.find("align=\"center\"") != std::string::npos  ? 1
                     : html.find("align=\"right\"") != std::string::npos ? 2
                                                                         : 0;
        // Without a usable fixed size the note sits at the mapped origin with width and height 0.
        // With one, the origin is the note's centre: 200 by 100 at scale 2 around (0, 0) gives a
        // 400 by 200 box at (-200, -100).
        double x = w.dx, y = w.dy, width = 0, height = 0;
        if (std::optional<PurPoint> size = DecodeSize(sizeBytes); size && size->x > 0 && size->y > 0) {
            width = size->x * s;
            height = size->y * s;
            x -= width / 2;
            y -= height / 2;
        }
        if (!BoardFloat(x, item.x) || !BoardFloat(y, item.y) || !BoardFloat(width, item.w) ||
            !BoardFloat(height, item.h))
            return;
        item.opacity = Opacity(row.opacity);
        Add(std::move(item), row);
    }

    void MakeDrawings(int64_t, const ItemRow& row, const std::vector<uint8_t>& bytes) {
        std::optional<std::vector<PurStroke>> strokes = DecodeStrokeList(bytes);
        if (!strokes) return;
        const PurTransform w = World(row);
        if (!Invertible(w)) return;
        const double s = std::sqrt(std::fabs(Determinant(w)));
        for (const PurStroke& stroke : *strokes) {
            const Rgba colour = StrokeColour(stroke);
            const double width = std::max(0.01, stroke.width * s);
            std::vector<PurPoint> line;
            auto finish = [&] {
                if (line.empty()) return;
                if (drawings_ < kMaxPureRefDrawings)
                    MakeDrawing(row, line, colour, width);
                else
                    ++drawingsLeftOut_;
                line.clear();
            };
            const std::vector<PurPathElement>& path = stroke.path;
            for (size_t i = 0; i < path.size(); ++i) {
                const PurPathElement& e = path[i];
                if (e.type == 0) {
                    finish();
                    line.push_back(Map(w, {e.x, e.y}));
                } else if (e.type == 1) {
                    line.push_back(Map(w, {e.x, e.y}));
                } else if (e.type == 2 && i + 2 < path.size() && !line.empty()) {
                    // The previous point in the path's own space, for the curve's start.
                    const PurPathElement& prev = path[i - 1];
                    const double p0x = prev.x, p0y = prev.y;
                    const PurPathElement &c1 = e, &c2 = path[i + 1], &end = path[i + 2];
                    for (int k = 1; k <= 8; ++k) {
                        const double t = k / 8.0, u = 1 - t;
                        const double bx =
                            u * u * u * p0x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * end.x;
                        const double by =
                            u * u * u * p0y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * end.y;
                        line.push_back(Map(w, {bx, by}));
                    }
                    i += 2;
                }
                if (line.size() >= kMaxStrokePoints) break;
            }
            finish();
        }
    }

    void MakeDrawing(const ItemRow& row, const std::vector<PurPoint>& line, const Rgba& colour, double width) {
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const PurPoint& p : line) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        x0 -= width / 2;
        y0 -= width / 2;
        x1 += width / 2;
        y1 += width / 2;
        Item item;
        item.kind = ItemKind::Drawing;
        item.name = "Drawing";
        if (!BoardFloat(x0, item.x) || !BoardFloat(y0, item.y) || !BoardFloat(x1 - x0, item.w) ||
            !BoardFloat(y1 - y0, item.h) || !(item.w > 0) || !(item.h > 0))
            return;
        auto data = std::make_shared<StrokeData>();
        data->points.reserve(line.size());
        for (const PurPoint& p : line)
            data->points.push_back(
                {static_cast<float>((p.x - x0) / (x1 - x0)), static_cast<float>((p.y - y0) / (y1 - y0))});
        SimplifyStroke(data->points, item.w, item.h);
        data->colour = colour;
        data->width = static_cast<float>(width);
        data->refWidth = item.w;
        data->refHeight = item.h;
        if (!std::isfinite(data->width)) return;
        item.strokes = std::move(data);
        item.opacity = Opacity(row.opacity);
        ++drawings_;
        Add(std::move(item), row);
    }

    sqlite3* db_;
    std::vector<std::string> tables_;
    std::unordered_map<int64_t, ItemRow> items_;
    std::unordered_map<int64_t, std::shared_ptr<ImageAsset>> images_;
    std::vector<Made> made_;
    int missing_ = 0;
    size_t drawings_ = 0, drawingsLeftOut_ = 0, itemsLeftOut_ = 0;
};

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kPngEnd[8] = {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
constexpr float kOldLayoutGap = 24;

bool ImportOld(std::span<const uint8_t> bytes, BoardLoad& out, std::string& error, std::string& warning) {
    std::vector<std::shared_ptr<ImageAsset>> pictures;
    auto begin = bytes.begin();
    while (true) {
        auto start = std::search(begin, bytes.end(), std::begin(kPngSignature), std::end(kPngSignature));
        if (start == bytes.end()) break;
        auto end = std::search(start + 8, bytes.end(), std::begin(kPngEnd), std::end(kPngEnd));
        if (end == bytes.end()) break;
        end += 8;
        std::string message;
        if (auto asset = MakeImageAsset(std::vector<uint8_t>(start, end), message))
            pictures.push_back(std::move(asset));
        begin = end;
        if (pictures.size() >= kMaxStoredItems) break;
    }
    if (pictures.empty()) {
        error = kNoOldImagesMessage;
        return false;
    }
    double area = 0;
    for (const auto& p : pictures) area += double(p->width) * p->height;
    const double rowWidth = 1.4 * std::sqrt(area);
    double x = 0, y = 0, rowHeight = 0;
    for (auto& p : pictures) {
        const double w = p->width, h = p->height;
        if (x > 0 && x + w > rowWidth) {
            x = 0;
            y += rowHeight + kOldLayoutGap;
            rowHeight = 0;
        }
        Item item;
        item.kind = ItemKind::Picture;
        item.name = "Image";
        item.w = static_cast<float>(w);
        item.h = static_cast<float>(h);
        item.x = ClampFinite(static_cast<float>(x), kBoardCoordinateLimit);
        item.y = ClampFinite(static_cast<float>(y), kBoardCoordinateLimit);
        item.playing = p->IsAnimated();
        item.image = std::move(p);
        out.items.push_back(std::move(item));
        x += w + kOldLayoutGap;
        rowHeight = std::max(rowHeight, h);
    }
    warning = kOldPureRefWarning;
    return true;
}

}  // namespace

bool ImportPureRef(std::span<const uint8_t> bytes, BoardLoad& out, std::string& error, std::string& warning,
                   const PureRefReadOptions& options) {
    out = BoardLoad{};
    error.clear();
    warning.clear();
    PurUnwrapped file = UnwrapPureRef(bytes);
    if (file.layout == PurLayout::Invalid) {
        error = file.error;
        return false;
    }
    if (file.layout == PurLayout::Old) {
        const bool ok = ImportOld(bytes, out, error, warning);
        ShareAssetsAmong(out.items);
        return ok;
    }

    Database database;
    if (!database.Open(std::move(file.database), options.deadlineMs)) {
        error = kCannotReadPureRefMessage;
        return false;
    }
    bool schemaOk = false;
    std::vector<std::string> tables = PlainTables(database.db, schemaOk);
    if (!schemaOk) {
        error = kCannotReadPureRefMessage;
        return false;
    }
    Importer importer(database.db, std::move(tables));
    importer.ReadItems();
    if (importer.Empty()) {
        error = kEmptyPureRefMessage;
        return false;
    }
    importer.ReadImages();
    importer.ReadPictures();
    importer.ReadNotes();
    importer.ReadDrawings();
    out.items = importer.Ordered();
    if (out.items.empty()) {
        error = kNothingImportedMessage;
        return false;
    }
    if (importer.Missing() > 0) warning = std::to_string(importer.Missing()) + kMissingImagesSuffix;
    if (const std::string leftOut = importer.LeftOut(); !leftOut.empty())
        warning += (warning.empty() ? "" : "; ") + leftOut;
    // The same picture stored under two image ids is held once.
    ShareAssetsAmong(out.items);
    return true;
}

}  // namespace pinwall
