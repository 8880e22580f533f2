#include <gtest/gtest.h>

#include <cmath>

#include "board/board.h"
#include "board/model_mark.h"
#include "board/stroke_data.h"
#include "editing/note_sizing.h"
#include "formats/board_file_fixtures.h"
#include "formats/md5.h"
#include "formats/pureref_export.h"
#include "formats/pureref_fixtures.h"
#include "formats/pureref_import.h"
#include "media/picture/picture_decode.h"

namespace pinwall {
namespace {

using test::SmallPng;

// The pointers lead into the caller's vector, which must stay alive and unchanged while they are
// used.
std::vector<const Item*> Refs(const std::vector<Item>& items) {
    std::vector<const Item*> out;
    for (const Item& it : items) out.push_back(&it);
    return out;
}

// Snapshots are keyed by item id and stand in for items that have no picture of their own. A
// temporary list such as Build({p}) is fine, as it lives until the call returns.
PureRefBuild Build(const std::vector<Item>& items,
                   const std::unordered_map<uint64_t, std::vector<uint8_t>>& snapshots = {}) {
    return BuildPureRef(Refs(items), snapshots, {0, 0, 1, 800, 600}, {}, "/tmp/out.pur");
}

// One value of the exported database.
std::string Query(const std::vector<uint8_t>& file, const char* sql) {
    PurUnwrapped u = UnwrapPureRef(file);
    EXPECT_EQ(u.layout, PurLayout::Wrapped);
    // The connection reads straight from u.database, so it is closed before u goes out of scope.
    sqlite3* db = test::OpenDatabase(u.database);
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(s, 0);
        // Copied before the finalize below, which ends the life of SQLite's text.
        if (text) out = reinterpret_cast<const char*>(text);
    }
    // Finalizing null does nothing, so this also serves a failed prepare.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// Tests use the positions in this list: 0 group, 1 cropped picture, 2 whole picture, 3 note, 4
// drawing.
std::vector<Item> SampleBoard() {
    std::vector<Item> items;
    const auto shared = test::Picture(SmallPng(8, 4));
    Item group;
    group.id = 1;
    group.kind = ItemKind::Group;
    group.name = "Refs";
    items.push_back(group);

    // Turn, mirror, crop, opacity and parent are all set on one picture, so the round trip tests
    // them combined and not one at a time.
    Item a;
    a.id = 2;
    a.kind = ItemKind::Picture;
    a.image = shared;
    a.x = 10, a.y = 20, a.w = 60, a.h = 40;
    a.rotation = 0.4f;
    a.flipX = true;
    a.uv = {0.25f, 0, 1, 0.5f};
    a.opacity = 0.75f;
    a.parent = 1;
    a.name = "Cropped";
    items.push_back(a);

    // Copying a keeps the same shared image, size and opacity; crop, mirror and parent are then
    // cleared.
    Item b = a;
    b.id = 3;
    b.uv = {};
    b.flipX = false;
    b.rotation = -1.2f;
    b.x = -300;
    b.parent = 0;
    b.name = "Whole";
    items.push_back(b);

    // The blank line and the characters &, < and > must come back exactly, although they would
    // have a meaning in markup.
    Item note = MakeNote("Line one\n\nLine & <three>", {0, 0}, 36);
    note.id = 4;
    note.x = 100, note.y = 200, note.w = 180, note.h = 90;
    note.rotation = 0.2f;
    note.align = 2;
    note.ink = {1, 0, 0, 1};
    items.push_back(note);

    Item drawing;
    drawing.id = 5;
    drawing.kind = ItemKind::Drawing;
    drawing.x = 400, drawing.y = 50, drawing.w = 100, drawing.h = 50;
    auto data = std::make_shared<StrokeData>();
    data->points = {{0, 0}, {0.5f, 1}, {1, 0.25f}};
    data->colour = {0, 0.5f, 1, 1};
    data->width = 4;
    data->refWidth = 50;
    data->refHeight = 25;  // drawn at half the size: the board width doubles
    drawing.strokes = data;
    items.push_back(drawing);
    return items;
}

TEST(PureRefExport, ReadsBackWithTheSamePicturesPlacesAndNotes) {
    const std::vector<Item> board = SampleBoard();
    const PureRefBuild built = Build(board);
    ASSERT_TRUE(built.ok) << built.error;
    EXPECT_TRUE(built.warning.empty());
    EXPECT_EQ(Query(built.bytes, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Query(built.bytes, "SELECT count(*) FROM images"), "1");  // one row for the shared picture
    EXPECT_EQ(Query(built.bytes, "SELECT format FROM images"), "PNG");
    EXPECT_EQ(Query(built.bytes, "SELECT checksum FROM images"), Md5Hex(board[1].image->bytes));
    EXPECT_EQ(Query(built.bytes, "SELECT count(*) FROM items_groups"), "1");
    EXPECT_EQ(Query(built.bytes, "SELECT parent FROM items WHERE name = 'Cropped'"), "1");
    // The group takes a z as well, and the values follow list order from 1.
    EXPECT_EQ(Query(built.bytes, "SELECT group_concat(z) FROM items"), "1.0,2.0,3.0,4.0,5.0");
    EXPECT_EQ(Query(built.bytes, "SELECT last_save_path FROM metadata"), "/tmp/out.pur");

    BoardLoad load;
    std::string error, warning;
    ASSERT_TRUE(ImportPureRef(built.bytes, load, error, warning)) << error;
    EXPECT_TRUE(warning.empty());
    ASSERT_EQ(load.items.size(), 4u);  // the group itself is not an item of its own

    for (int i = 0; i < 2; ++i) {
        // The group at board[0] is not imported, so imported item i matches board item i + 1.
        const Item& before = board[1 + i];
        const Item& after = load.items[i];
        SCOPED_TRACE(before.name);
        EXPECT_EQ(after.kind, ItemKind::Picture);
        EXPECT_EQ(after.name, before.name);
        EXPECT_EQ(after.image->bytes, before.image->bytes);
        EXPECT_NEAR(after.x, before.x, 1e-3);
        EXPECT_NEAR(after.y, before.y, 1e-3);
        EXPECT_NEAR(after.w, before.w, 1e-3);
        EXPECT_NEAR(after.h, before.h, 1e-3);
        EXPECT_NEAR(after.rotation, before.rotation, 1e-5);
        EXPECT_EQ(after.flipX, before.flipX);
        EXPECT_EQ(after.uv, before.uv);
        EXPECT_FLOAT_EQ(after.opacity, before.opacity);
    }

    const Item& note = load.items[2];
    EXPECT_EQ(note.text, "Line one\n\nLine & <three>");
    // The centre is 100 + 180 / 2 = 190 across and 200 + 90 / 2 = 245 down.
    EXPECT_NEAR(note.x, 190, 1e-3);  // placed by its centre, its size left to the board
    EXPECT_NEAR(note.y, 245, 1e-3);
    EXPECT_NEAR(note.fontSize, 36, 1e-3);
    EXPECT_NEAR(note.rotation, 0.2f, 1e-5);
    EXPECT_EQ(note.align, 2);
    EXPECT_EQ(note.ink, (Rgba{1, 0, 0, 1}));

    const Item& drawing = load.items[3];
    ASSERT_TRUE(drawing.strokes);
    ASSERT_EQ(drawing.strokes->points.size(), 3u);
    // The item is 100 wide and the stroke was drawn at 50, a scale of 2, so width 4 becomes 8.
    EXPECT_NEAR(drawing.strokes->width, 8, 1e-4);
    for (size_t i = 0; i < 3; ++i) {
        // Compared in board coordinates, because the imported drawing may have a different box and
        // so different raw points for the same line.
        const Vec2 want = StrokePointToBoard(board[4], board[4].strokes->points[i]);
        const Vec2 got = StrokePointToBoard(drawing, drawing.strokes->points[i]);
        EXPECT_NEAR(got.x, want.x, 1e-3);
        EXPECT_NEAR(got.y, want.y, 1e-3);
    }
    EXPECT_NEAR(drawing.strokes->colour.b, 1, 1e-4);

    // Export, import, export again: the same pictures and text.
    std::vector<Item> again = load.items;
    // Gives every item its own id again before the second export, counting from 1.
    for (size_t i = 0; i < again.size(); ++i) again[i].id = i + 1;
    const PureRefBuild second = Build(again);
    ASSERT_TRUE(second.ok);
    BoardLoad reread;
    ASSERT_TRUE(ImportPureRef(second.bytes, reread, error, warning)) << error;
    ASSERT_EQ(reread.items.size(), load.items.size());
    EXPECT_EQ(reread.items[0].image->bytes, load.items[0].image->bytes);
    EXPECT_EQ(reread.items[2].text, load.items[2].text);
    EXPECT_NEAR(reread.items[1].x, load.items[1].x, 1e-3);
}

// A PureRef note stands at its centre. Opened, sized from its text the way a board sizes the notes
// it opens, and exported again, it keeps its centre and its font, time after time.
TEST(PureRefExport, NotesKeepTheirCentreAndFontOverRoundTrips) {
    struct Start {
        const char* text;
        Vec2 centre;
        float rotation;
        uint8_t align;
    };
    const Start starts[] = {{"Heading", {0, -300}, 0, 0},
                            {"Two lines\nof text, centred", {250, 40}, 0.5f, 1},
                            {"Right", {-120, 75}, -1.1f, 2}};
    std::vector<Item> board;
    for (const Start& s : starts) {
        Item note = MakeNote(s.text, {0, 0}, 30);
        note.id = board.size() + 1;
        note.w = 200, note.h = 60;
        note.x = s.centre.x - 100, note.y = s.centre.y - 30;
        note.rotation = s.rotation;
        note.align = s.align;
        board.push_back(note);
    }
    // Lines as wide as a font with 20-unit characters at 64 px would make them.
    const MeasureLine measure = [](std::string_view line, float) {
        return LineMeasure{20.0f * static_cast<float>(line.size()), 1};
    };

    PureRefBuild built = Build(board);
    for (int trip = 1; trip <= 2; ++trip) {
        SCOPED_TRACE(trip);
        ASSERT_TRUE(built.ok) << built.error;
        BoardLoad load;
        std::string error, warning;
        ASSERT_TRUE(ImportPureRef(built.bytes, load, error, warning)) << error;
        Board opened;
        const std::vector<uint64_t> ids = opened.InsertBatch(std::move(load.items), false);
        ASSERT_EQ(ids.size(), std::size(starts));
        std::vector<Item> next;
        for (size_t i = 0; i < ids.size(); ++i) {
            Item& note = *opened.Find(ids[i]);
            SizeArrivedNote(note, measure);
            SCOPED_TRACE(note.text);
            EXPECT_EQ(note.text, starts[i].text);
            EXPECT_EQ(note.font, "Open Sans");
            EXPECT_GT(note.w, 0);
            EXPECT_GT(note.h, 0);
            EXPECT_NEAR(ItemCentre(note).x, starts[i].centre.x, 1e-3);
            EXPECT_NEAR(ItemCentre(note).y, starts[i].centre.y, 1e-3);
            EXPECT_NEAR(note.rotation, starts[i].rotation, 1e-5);
            EXPECT_NEAR(note.fontSize, 30, 1e-3);
            next.push_back(note);
        }
        built = Build(next);
    }
}

TEST(PureRefExport, PicturesOtherThanTheFourFormatsAreStoredAsPng) {
    const std::vector<uint8_t> tga = test::WriteTga(test::SolidImage(3, 2, {1, 2, 3, 255}));
    const std::vector<uint8_t> jpeg = test::WriteJpeg(test::SolidImage(3, 2, {1, 2, 3, 255}));
    struct Case {
        std::vector<uint8_t> bytes;
        const char* format;
        bool kept;
    };
    const Case cases[] = {{tga, "PNG", false}, {jpeg, "JPG", true}, {SmallPng(3, 2), "PNG", true}};
    for (const Case& c : cases) {
        Item p;
        p.id = 1;
        p.kind = ItemKind::Picture;
        p.image = test::Picture(c.bytes);
        p.w = 3, p.h = 2;
        const PureRefBuild built = Build({p});
        ASSERT_TRUE(built.ok);
        EXPECT_EQ(Query(built.bytes, "SELECT format FROM images"), c.format);
        BoardLoad load;
        std::string error, warning;
        ASSERT_TRUE(ImportPureRef(built.bytes, load, error, warning)) << error;
        // Compares two truths, so it also fails when the TGA bytes come back unchanged. JPEG and
        // PNG must be stored byte for byte.
        EXPECT_EQ(load.items[0].image->bytes == c.bytes, c.kept) << c.format;
        EXPECT_EQ(load.items[0].image->width, 3);
    }
}

// A JPEG turned by its EXIF orientation is stored upright, so that a reader that ignores the
// orientation shows it as the board does.
TEST(PureRefExport, TurnedJpegIsStoredWithItsUprightPixels) {
    RgbaImage stored = test::SolidImage(16, 8, {255, 0, 0, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x) stored.pixels[(y * 16 + x) * 4] = 0, stored.pixels[(y * 16 + x) * 4 + 2] = 255;
    std::vector<uint8_t> jpeg = test::WriteJpeg(stored);
    // An APP1 EXIF segment after the start of image: little-endian TIFF, one entry, orientation 6
    // (turned a quarter clockwise: the red left half comes on top).
    const std::vector<uint8_t> app1 = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                       1,    0,    0x12, 0x01, 3,   0,   1,   0,   0, 0, 6,   0,   0,  0, 0, 0, 0, 0};
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    Item p;
    p.id = 1;
    p.kind = ItemKind::Picture;
    p.image = test::Picture(jpeg);
    ASSERT_EQ(p.image->width, 8);
    p.w = 8, p.h = 16;
    const PureRefBuild built = Build({p});
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(Query(built.bytes, "SELECT width || 'x' || height FROM images"), "8x16");
    PurUnwrapped u = UnwrapPureRef(built.bytes);
    sqlite3* db = test::OpenDatabase(u.database);
    sqlite3_stmt* s = nullptr;
    std::vector<uint8_t> blob;
    if (sqlite3_prepare_v2(db, "SELECT data FROM images", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
        const auto* b = static_cast<const uint8_t*>(sqlite3_column_blob(s, 0));
        blob.assign(b, b + sqlite3_column_bytes(s, 0));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    // Read the way a reader without EXIF support reads it: the stored pixels.
    const std::optional<RgbaImage> shown = DecodePictureAsStored(blob.data(), blob.size());
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, 8);
    ASSERT_EQ(shown->height, 16);
    EXPECT_GT(test::PixelAt(*shown, 4, 2).r, 200);
    EXPECT_GT(test::PixelAt(*shown, 4, 13).b, 200);
}

TEST(PureRefExport, CommentsPalettesTablesAndWhatIsSkipped) {
    std::vector<Item> items;
    // Has a number but no text, so the export has to supply the wording "3. (comment)".
    Item comment = MakeNote("", {0, 0}, 20);
    comment.id = 1;
    auto mark = std::make_shared<ModelMark>();
    mark->number = 3;
    comment.mark = mark;
    items.push_back(comment);
    Item palette = MakePalette(0, {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}});
    palette.id = 2;
    palette.paletteRows = 2;
    palette.w = 100, palette.h = 70;
    items.push_back(palette);
    // Differs from the visible palette in id and flag alone, so its absence from the result is due
    // to the flag.
    Item hidden = palette;
    hidden.id = 3;
    hidden.hidden = true;
    items.push_back(hidden);
    Item table = MakeTable({0, 0, 200, 100}, 2, 3, {1, 1, 0, 1}, 2);
    table.id = 4;
    items.push_back(table);
    Item model;
    model.id = 5;
    model.kind = ItemKind::Model;
    model.w = 50, model.h = 50;
    items.push_back(model);
    Item video = model;
    video.id = 6;
    video.kind = ItemKind::Video;
    items.push_back(video);

    // Only the model has a snapshot. The video has none and is left out.
    const PureRefBuild built = Build(items, {{5, SmallPng(16, 16)}});
    ASSERT_TRUE(built.ok) << built.error;
    // Neither the hidden palette nor the video comes back, yet the warning counts one skipped
    // item.
    EXPECT_EQ(built.warning, "1 3D model(s) / video(s) exported as pictures; 1 item(s) skipped");
    BoardLoad load;
    std::string error, warning;
    ASSERT_TRUE(ImportPureRef(built.bytes, load, error, warning)) << error;
    // The table's outline and each divider come back as drawings of their own.
    const size_t tableParts = 1 + table.columns.size() + table.rows.size();
    // The outline, plus three dividers for the 2 by 3 table.
    ASSERT_EQ(tableParts, 4u);
    // The comment, the palette picture and the model picture, plus the four table parts, make 7.
    ASSERT_EQ(load.items.size(), 3 + tableParts);
    EXPECT_EQ(load.items[0].text, "3. (comment)");
    ASSERT_TRUE(load.items[1].image);
    EXPECT_EQ(load.items[1].image->width, 224);
    EXPECT_EQ(load.items[1].image->height, 152);
    for (size_t i = 0; i < tableParts; ++i) EXPECT_EQ(load.items[2 + i].kind, ItemKind::Drawing);
    // The table is stored as a single drawing row; the import splits its strokes into four items.
    EXPECT_EQ(Query(built.bytes, "SELECT count(*) FROM items_drawings"), "1");
    ASSERT_TRUE(load.items.back().image);
    // The width of the snapshot, not the 50 of the model's place on the board.
    EXPECT_EQ(load.items.back().image->width, 16);
}

TEST(PureRefExport, WrappingRoundTrip) {
    std::vector<uint8_t> database(5000);
    // The values repeat only after 256 bytes, so a block shifted by a few bytes would not compare
    // equal.
    for (size_t i = 0; i < database.size(); ++i) database[i] = static_cast<uint8_t>(i * 7);
    // Only the opening text looks like SQLite. Nothing opens this database; the test is about the
    // bytes around it.
    std::memcpy(database.data(), "SQLite format 3", 15);
    const std::vector<uint8_t> thumbnail = {1, 2, 3};
    const std::vector<uint8_t> file = WrapPureRef(database, thumbnail);
    ASSERT_EQ(file.size(), database.size() + 4 + 6 + 4 + 8 + 4 + 10 + 4 + 64 + 4 + 3);
    const PurUnwrapped u = UnwrapPureRef(file);
    EXPECT_EQ(u.layout, PurLayout::Wrapped);
    EXPECT_EQ(u.version, "2.1");
    EXPECT_EQ(u.database, database);
    // The header must stay shorter than the database.
    EXPECT_TRUE(WrapPureRef(std::span(database).first(100), thumbnail).empty());
    EXPECT_EQ(Md5Hex(std::vector<uint8_t>{'a', 'b', 'c'}), "900150983cd24fb0d6963f7d28e17f72");
    // 64 bytes fill one MD5 block exactly, which pushes the padding into a second block.
    EXPECT_EQ(Md5Hex(std::vector<uint8_t>(64, 'a')).size(), 32u);
    EXPECT_EQ(Md5Hex({}), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace pinwall
