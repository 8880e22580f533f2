#include "formats/pureref_export.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <map>

#include "board/model_mark.h"
#include "board/stroke_data.h"
#include "formats/md5.h"
#include "formats/pureref_values.h"
#include "formats/pureref_wrapping.h"
#include "formats/rich_text.h"
#include "media/picture/image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_metadata.h"
#include "media/picture/png_encode.h"

namespace pinwall {
namespace {

// The page size is set ahead of the tables because SQLite fixes it when the database gets its
// first content.
constexpr const char* kSchema =
    "PRAGMA page_size=4096;PRAGMA user_version=200101;"
    "CREATE TABLE images (id INTEGER PRIMARY KEY,source_type INTEGER,origin TEXT,source TEXT,format TEXT,"
    "checksum TEXT,data BLOB,width INTEGER,height INTEGER);"
    "CREATE TABLE metadata (id INTEGER PRIMARY KEY,scene_rect TEXT,application_version TEXT,view_transform TEXT,"
    "thumbnail BLOB,horizontal_scroll INTEGER,vertical_scroll INTEGER,last_save_path TEXT,last_load_path TEXT,"
    "last_load_checksum TEXT,saved INTEGER);"
    "CREATE TABLE items (parent INTEGER,id INTEGER PRIMARY KEY,name TEXT,transform BLOB,sort_order BLOB,z REAL,"
    "opacity REAL,locked INTEGER,comment INTEGER);"
    "CREATE TABLE items_images (image INTEGER,playback_speed REAL,id INTEGER PRIMARY KEY,playback_state INTEGER,"
    "image_transform BLOB,image_bounds BLOB,playback_frame INTEGER,flags INTEGER);"
    "CREATE TABLE items_drawings (id INTEGER PRIMARY KEY,strokes BLOB);"
    "CREATE TABLE items_notes (text_color TEXT,id INTEGER PRIMARY KEY,fixed_size TEXT,background_color TEXT,"
    "text TEXT,style INTEGER);"
    "CREATE TABLE items_groups (id INTEGER PRIMARY KEY,background_color TEXT,lock_mode INTEGER);";

// The placeholders are bound by position, so the calls on each Statement must follow the column
// order given in its insert text.
constexpr const char* kInsertImage =
    "INSERT INTO images (id,source_type,origin,source,format,checksum,data,width,height) "
    "VALUES (?,1,NULL,NULL,?,?,?,?,?)";
constexpr const char* kInsertItem =
    "INSERT INTO items (parent,id,name,transform,sort_order,z,opacity,locked,comment) VALUES (?,?,?,?,?,?,?,?,NULL)";
// The id is the same one as in the items row; it ties the two rows of an item together.
constexpr const char* kInsertItemImage =
    "INSERT INTO items_images (image,playback_speed,id,playback_state,image_transform,image_bounds,"
    "playback_frame,flags) VALUES (?,1.0,?,0,?,?,0,1)";
constexpr const char* kInsertNote =
    "INSERT INTO items_notes (text_color,id,fixed_size,background_color,text,style) VALUES (NULL,?,?,?,?,1)";
constexpr const char* kInsertDrawing = "INSERT INTO items_drawings (id,strokes) VALUES (?,?)";
constexpr const char* kInsertGroup = "INSERT INTO items_groups (id,background_color,lock_mode) VALUES (?,?,1)";
constexpr const char* kInsertMetadata =
    "INSERT INTO metadata (id,scene_rect,application_version,view_transform,thumbnail,horizontal_scroll,"
    "vertical_scroll,last_save_path,last_load_path,last_load_checksum,saved) "
    "VALUES (0,?,'2.0.3',?,?,?,?,?,NULL,NULL,1)";

// The font size of a note at PureRef's scale 1.
constexpr double kNoteUnitFontSize = 29.959599;

constexpr uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Out-of-range channels are clamped before scaling: 0.5 becomes 32768 and 1.7 becomes 65535.
uint16_t Channel16(float c) { return static_cast<uint16_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 65535.0f)); }

// The length is tested first, so a file shorter than the signature is not read past its end.
bool StartsWith(const std::vector<uint8_t>& bytes, const void* magic, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

// The stored form of a picture file: its own bytes for PNG, JPEG, GIF and BMP, otherwise a PNG of
// its pixels; empty when it cannot be decoded. A PNG or JPEG whose EXIF orientation turns it is
// stored as a PNG of its upright pixels, so that it shows upright (and at the size the board
// gives it) in a reader that ignores the orientation.
std::vector<uint8_t> StoredPicture(const std::vector<uint8_t>& bytes, std::string& format) {
    const bool turned = ReadPictureMetadata(bytes.data(), bytes.size()).orientation != 1;
    if (!turned && StartsWith(bytes, kPngMagic, 8)) return format = "PNG", bytes;
    if (!turned && StartsWith(bytes, "\xFF\xD8", 2)) return format = "JPG", bytes;
    if (StartsWith(bytes, "GIF8", 4)) return format = "GIF", bytes;
    if (StartsWith(bytes, "BM", 2)) return format = "BMP", bytes;
    std::optional<RgbaImage> image = DecodePicture(bytes);
    if (!image) return {};
    format = "PNG";
    return EncodePng(*image);
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    // Finalizing a null statement does nothing, so a failed preparation needs no special case.
    ~Statement() { sqlite3_finalize(stmt_); }
    bool Ready() const { return stmt_ != nullptr; }

    Statement& Int(int64_t v) {
        ok_ = ok_ && sqlite3_bind_int64(stmt_, next_++, v) == SQLITE_OK;
        return *this;
    }
    Statement& Real(double v) {
        ok_ = ok_ && sqlite3_bind_double(stmt_, next_++, v) == SQLITE_OK;
        return *this;
    }
    Statement& Text(const std::string& v) {
        ok_ =
            ok_ && sqlite3_bind_text64(stmt_, next_++, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
        return *this;
    }
    Statement& Value(const std::vector<uint8_t>& v) { return Text(TextFromBlob(v)); }
    Statement& Blob(std::span<const uint8_t> v) {
        if (v.empty())
            ok_ = ok_ && sqlite3_bind_null(stmt_, next_++) == SQLITE_OK;
        else
            ok_ = ok_ && sqlite3_bind_blob64(stmt_, next_++, v.data(), v.size(), SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    // Runs the statement and readies it for the next row.
    bool Run() {
        const bool done = ok_ && stmt_ && sqlite3_step(stmt_) == SQLITE_DONE;
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
        next_ = 1;
        ok_ = true;
        return done;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int next_ = 1;
    bool ok_ = true;
};

// The scale is applied first, then the rotation by r in radians. Scales 2 and 3 with a quarter
// turn give {0, 2, -3, 0, 0, 0}: the x axis maps to (0, 2) and the y axis to (-3, 0). The caller
// fills in the translation.
PurTransform Rotation(double scaleX, double scaleY, double r) {
    return {scaleX * std::cos(r), scaleX * std::sin(r), -scaleY * std::sin(r), scaleY * std::cos(r), 0, 0};
}

struct Writer {
    sqlite3* db;
    Statement image, item, itemImage, note, drawing, group;
    // Once false it stays false: later inserts are short-circuited and BuildPureRef reports an
    // error.
    bool ok = true;
    int64_t nextItemId = 1;
    int64_t nextImageId = 1;
    // Grows by 1 with each items row, so the order of writing is also the stacking order, with
    // groups lowest.
    double z = 0;
    // The number of rows written so far under each parent, from which the sort order is made; -1
    // stands for the top level.
    std::map<int64_t, uint32_t> childCount;
    struct StoredImage {
        int64_t id = 0;
        int width = 0, height = 0;
    };
    // Keyed by address, either of a shared picture or of the item a picture was made for. Items
    // that share one picture share its row. The keyed objects must stay alive while the Writer is
    // in use.
    std::unordered_map<const void*, StoredImage> imageIds;
    // Board id of a visible group to its row id. It has to be complete before the first call of
    // Parent.
    std::unordered_map<uint64_t, int64_t> groupIds;
    int asPictures = 0, skipped = 0;

    explicit Writer(sqlite3* d)
        : db(d),
          image(d, kInsertImage),
          item(d, kInsertItem),
          itemImage(d, kInsertItemImage),
          note(d, kInsertNote),
          drawing(d, kInsertDrawing),
          group(d, kInsertGroup) {
        ok = image.Ready() && item.Ready() && itemImage.Ready() && note.Ready() && drawing.Ready() && group.Ready();
    }

    void ItemRow(int64_t parent, int64_t id, const std::string& name, const PurTransform& t, float opacity,
                 bool pinned) {
        z += 1;
        // Starts at 1 for the first child of each parent.
        const uint32_t position = ++childCount[parent];
        ok = ok && item.Int(parent)
                       .Int(id)
                       .Text(name)
                       .Value(EncodeTransform(t))
                       .Value(EncodeSortOrder(position))
                       .Real(z)
                       .Real(std::clamp(opacity, 0.0f, 1.0f))
                       .Int(pinned ? 1 : 0)
                       .Run();
    }

    int64_t Parent(const Item& it) const {
        // An item without a group, or in a hidden one, is not found here and goes to the top
        // level.
        const auto found = groupIds.find(it.parent);
        return found == groupIds.end() ? -1 : found->second;
    }

    // The image row for the file (once per key); 0 when it cannot be stored.
    int64_t ImageId(const void* key, const std::vector<uint8_t>& bytes, int& width, int& height) {
        if (auto found = imageIds.find(key); found != imageIds.end()) {
            width = found->second.width;
            height = found->second.height;
            return found->second.id;
        }
        std::string format;
        std::vector<uint8_t> stored = StoredPicture(bytes, format);
        std::optional<PixelSize> size = PictureSize(stored);
        // Row ids start at 1, which leaves 0 free to mean failure. Nothing is remembered for a
        // failed picture, so another item using it tries again.
        if (stored.empty() || !size) return 0;
        width = size->width;
        height = size->height;
        const int64_t id = nextImageId++;
        // The checksum covers the stored bytes, which differ from the input when the picture was
        // re-encoded as PNG.
        ok = ok && image.Int(id).Text(format).Text(Md5Hex(stored)).Blob(stored).Int(width).Int(height).Run();
        imageIds[key] = {id, width, height};
        return id;
    }

    // A picture row over the item's rectangle showing the crop (left, top, right, bottom) of a
    // width × height picture.
    void Picture(const Item& it, int64_t imageId, double width, double height, double left, double top, double right,
                 double bottom) {
        if (right <= left || bottom <= top) left = 0, top = 0, right = width, bottom = height;
        const double cx = it.w / (right - left) * (it.flipX ? -1 : 1);
        const double cy = it.h / (bottom - top) * (it.flipY ? -1 : 1);
        PurTransform t = Rotation(cx, cy, it.rotation);
        const double kx = (left + right) / 2 - width / 2, ky = (top + bottom) / 2 - height / 2;
        t.dx = it.x + it.w / 2.0 - (t.m21 * ky + t.m11 * kx);
        t.dy = it.y + it.h / 2.0 - (t.m22 * ky + t.m12 * kx);
        const int64_t id = nextItemId++;
        ItemRow(Parent(it), id, it.name, t, it.opacity, it.pinned);
        ok =
            ok && itemImage.Int(imageId)
                      .Int(id)
                      .Value(EncodeTransform({1, 0, 0, 1, -width / 2, -height / 2}))
                      .Value(EncodeRectPath(left - width / 2, top - height / 2, right - width / 2, bottom - height / 2))
                      .Run();
    }

    void PictureItem(const Item& it) {
        int width = 0, height = 0;
        const int64_t imageId = it.image ? ImageId(it.image.get(), it.image->bytes, width, height) : 0;
        if (imageId == 0) {
            ++skipped;
            return;
        }
        // The crop is measured in the size held with the picture when there is one; the size found
        // in the stored bytes is only the fallback.
        if (it.image->width > 0 && it.image->height > 0) {
            width = it.image->width;
            height = it.image->height;
        }
        // The edges are sorted because the minimum may be stored above the maximum: 0.75 and 0.25
        // on a width of 400 give pixels 100 to 300.
        Picture(it, imageId, width, height, width * std::min(it.uv.uMin, it.uv.uMax),
                height * std::min(it.uv.vMin, it.uv.vMax), width * std::max(it.uv.uMin, it.uv.uMax),
                height * std::max(it.uv.vMin, it.uv.vMax));
    }

    // A picture made for the item (snapshot or swatches), shown whole.
    bool WholePicture(const Item& it, const std::vector<uint8_t>& png) {
        int width = 0, height = 0;
        // The item's own address is the key, so a made picture gets a row of its own.
        const int64_t imageId = ImageId(&it, png, width, height);
        if (imageId == 0) return false;
        Picture(it, imageId, width, height, 0, 0, width, height);
        return true;
    }

    void Note(const Item& it) {
        std::string text = it.text;
        // A comment note always has text: number 3 without words becomes "3. (comment)". Other
        // notes without text are left out and not counted as skipped.
        if (IsCommentNote(it)) text = std::to_string(it.mark->number) + ". " + (text.empty() ? "(comment)" : text);
        if (text.empty()) return;
        // The font size is expressed as a scale, so a size of 59.919198 gives 2. The lower limit
        // keeps the transform from collapsing to zero.
        const double s = std::max(0.0001, it.fontSize / kNoteUnitFontSize);
        PurTransform t = Rotation(s, s, it.rotation);
        const Vec2 centre = ItemCentre(it);
        t.dx = centre.x;
        t.dy = centre.y;
        const int64_t id = nextItemId++;
        ItemRow(Parent(it), id, it.name, t, it.opacity, it.pinned);
        ok = ok && note.Int(id)
                       .Value(EncodeNoSize())
                       .Text(ColourText(it.fill))
                       .Text(PlainToRichText(text, it.ink, it.align))
                       .Run();
    }

    // Drawings and tables both end here. Their points are already in board coordinates, so the row
    // carries a default transform and no rotation or position of the item.
    void Strokes(const Item& it, const std::vector<PurStroke>& strokes) {
        const int64_t id = nextItemId++;
        ItemRow(Parent(it), id, "", PurTransform{}, it.opacity, it.pinned);
        ok = ok && drawing.Int(id).Value(EncodeStrokeList(strokes)).Run();
    }

    static PurStroke Stroke(const Rgba& c, double width) {
        PurStroke s;
        s.colourModel = 1;
        s.alpha = Channel16(c.a);
        s.c1 = Channel16(c.r);
        s.c2 = Channel16(c.g);
        s.c3 = Channel16(c.b);
        s.width = width;
        return s;
    }

    // Appends a separate line to the path: 0 marks the point that starts a line, 1 a point joined
    // to the one before it.
    static void Segment(PurStroke& s, Vec2 a, Vec2 b) {
        s.path.push_back({0, a.x, a.y});
        s.path.push_back({1, b.x, b.y});
    }

    void DrawingItem(const Item& it) {
        if (!it.strokes || it.strokes->points.empty()) return;
        const StrokeData& data = *it.strokes;
        // The item may have been resized since it was drawn, so each axis gets its ratio to the
        // reference size, or 1 when there is none.
        const double rw = data.refWidth > 0 ? it.w / data.refWidth : 1;
        const double rh = data.refHeight > 0 ? it.h / data.refHeight : 1;
        // A stroke has one width for both axes, so the geometric mean of the ratios is used: 4 and
        // 1 double it. The floor keeps the square root's argument positive.
        const double width = data.width * std::sqrt(std::max(0.000001, rw * rh));
        PurStroke s = Stroke(data.colour, width);
        std::vector<Vec2> points;
        points.reserve(data.points.size());
        for (Vec2 p : data.points) {
            // Points are fractions of the item, so a flip mirrors them around the middle, 0.2 to
            // 0.8, before the conversion to board coordinates.
            if (it.flipX) p.x = 1 - p.x;
            if (it.flipY) p.y = 1 - p.y;
            points.push_back(StrokePointToBoard(it, p));
        }
        for (size_t i = 0; i < points.size(); ++i) s.path.push_back({i == 0 ? 0 : 1, points[i].x, points[i].y});
        // Draws the two arms of an arrow head at tip, pointing back towards from. When both points
        // coincide there is no direction, and the early return avoids dividing by zero.
        auto head = [&](Vec2 tip, Vec2 from) {
            const Vec2 d = tip - from;
            const double len = std::hypot(d.x, d.y);
            if (len < 0.000001) return;
            const double ux = d.x / len, uy = d.y / len;
            // Each arm is the line's direction turned by half a radian to one side, about 29
            // degrees, and is 4 widths long: 8 units for a width of 2.
            for (double a : {0.5, -0.5}) {
                const double rx = ux * std::cos(a) - uy * std::sin(a), ry = ux * std::sin(a) + uy * std::cos(a);
                const double reach = 4 * width;
                Segment(s, tip, {static_cast<float>(tip.x - rx * reach), static_cast<float>(tip.y - ry * reach)});
            }
        };
        if (points.size() >= 2) {
            // Bit 1 asks for a head at the last point and bit 2 at the first, so 3 gives both. A
            // single point has no direction and gets none.
            if (data.arrows & 1) head(points.back(), points[points.size() - 2]);
            if (data.arrows & 2) head(points.front(), points[1]);
        }
        Strokes(it, {s});
    }

    void TableItem(const Item& it) {
        PurStroke s = Stroke(it.lineColour, it.lineWidth);
        // The first corner is repeated to close the outline.
        const Vec2 corners[5] = {LocalToBoard(it, {0, 0}), LocalToBoard(it, {1, 0}), LocalToBoard(it, {1, 1}),
                                 LocalToBoard(it, {0, 1}), LocalToBoard(it, {0, 0})};
        for (int i = 0; i < 5; ++i) s.path.push_back({i == 0 ? 0 : 1, corners[i].x, corners[i].y});
        // Dividers are fractions of the table's size and run from edge to edge. They go into the
        // same stroke as the outline, so they share its colour and width.
        for (float c : it.columns) Segment(s, LocalToBoard(it, {c, 0}), LocalToBoard(it, {c, 1}));
        for (float r : it.rows) Segment(s, LocalToBoard(it, {0, r}), LocalToBoard(it, {1, r}));
        Strokes(it, {s});
    }

    void PaletteItem(const Item& it) {
        const int n = static_cast<int>(it.colours.size());
        if (n == 0) return;
        const int k = std::max(1, it.paletteRows);
        // Rounded up so that a partly filled last column is kept: 7 colours in 3 rows give (7 + 2)
        // / 3 = 3 columns.
        const int columns = (n + k - 1) / k;
        RgbaImage image;
        // A cell is a gap of 8 and a swatch of 64, and the extra 8 closes the right and bottom
        // edges. Three columns are 224 pixels wide.
        image.width = columns * 72 + 8;
        image.height = k * 72 + 8;
        image.pixels.resize(size_t(image.width) * image.height * 4);
        uint8_t* px = image.pixels.data();
        auto fill = [&](int x0, int y0, int w, int h, const uint8_t c[4]) {
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x) std::memcpy(px + (size_t(y) * image.width + x) * 4, c, 4);
        };
        const uint8_t background[4] = {26, 27, 31, 255};
        fill(0, 0, image.width, image.height, background);
        for (int i = 0; i < n; ++i) {
            const Rgba& c = it.colours[i];
            auto byte = [](float v) { return static_cast<uint8_t>(std::lround(255 * std::clamp(v, 0.0f, 1.0f))); };
            const uint8_t swatch[4] = {byte(c.r), byte(c.g), byte(c.b), 255};
            // Colours run down a column before moving right. With 3 rows, colour 4 is in column 1,
            // row 1, and its swatch starts at (80, 80).
            fill((i / k) * 72 + 8, (i % k) * 72 + 8, 64, 64, swatch);
        }
        if (!WholePicture(it, EncodePng(image))) ++skipped;
    }
};

}  // namespace

PureRefBuild BuildPureRef(const std::vector<const Item*>& items,
                          const std::unordered_map<uint64_t, std::vector<uint8_t>>& snapshots,
                          const PureRefCamera& camera, std::span<const uint8_t> thumbnail, const std::string& path) {
    PureRefBuild result;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        result.error = kSqliteFailedMessage;
        return result;
    }
    bool written = false;
    {
        Writer w(db);
        std::vector<const Item*> visible;
        for (const Item* it : items)
            if (it && !it->hidden) visible.push_back(it);
        for (const Item* it : visible)
            if (it->kind == ItemKind::Group) w.groupIds[it->id] = w.nextItemId++;
        for (const Item* it : visible) {
            if (it->kind != ItemKind::Group) continue;
            const int64_t id = w.groupIds[it->id];
            w.ItemRow(-1, id, it->name, PurTransform{}, it->opacity, it->pinned);
            w.ok = w.ok && w.group.Int(id).Text(ColourText(it->fill)).Run();
        }
        bool any = false;
        Rect bounds;
        for (const Item* it : visible) {
            Unite(bounds, any, ItemBounds(*it));
            switch (it->kind) {
                case ItemKind::Picture:
                    w.PictureItem(*it);
                    break;
                case ItemKind::Model:
                case ItemKind::Video: {
                    const auto snapshot = snapshots.find(it->id);
                    if (snapshot != snapshots.end() && w.WholePicture(*it, snapshot->second))
                        ++w.asPictures;
                    else
                        ++w.skipped;
                    break;
                }
                case ItemKind::Note:
                    w.Note(*it);
                    break;
                case ItemKind::Drawing:
                    w.DrawingItem(*it);
                    break;
                case ItemKind::Table:
                    w.TableItem(*it);
                    break;
                case ItemKind::Palette:
                    w.PaletteItem(*it);
                    break;
                default:
                    break;
            }
        }
        if (w.ok) {
            Statement meta(db, kInsertMetadata);
            const double zoom = camera.zoom;
            w.ok = meta.Value(EncodeRectValue(bounds.x0 - 200.0, bounds.y0 - 200.0, bounds.Width() + 400.0,
                                              bounds.Height() + 400.0))
                       .Value(EncodeTransform({zoom, 0, 0, zoom, 0, 0}))
                       .Blob(thumbnail)
                       .Int(std::llround(camera.x * zoom - camera.viewW * 0.5))
                       .Int(std::llround(camera.y * zoom - camera.viewH * 0.5))
                       .Text(path)
                       .Run();
        }
        written = w.ok;
        if (w.asPictures > 0)
            result.warning = std::to_string(w.asPictures) + " 3D model(s) / video(s) exported as pictures";
        if (w.skipped > 0) {
            if (!result.warning.empty()) result.warning += "; ";
            result.warning += std::to_string(w.skipped) + " item(s) skipped";
        }
    }
    if (!written || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        result.error = kCouldNotWritePureRefMessage;
        result.warning.clear();
        return result;
    }
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(db, "main", &size, 0);
    std::vector<uint8_t> database;
    if (image) database.assign(image, image + size);
    sqlite3_free(image);
    sqlite3_close(db);
    result.bytes = WrapPureRef(database, thumbnail);
    if (result.bytes.empty()) {
        result.error = kCouldNotWritePureRefMessage;
        result.warning.clear();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace pinwall
