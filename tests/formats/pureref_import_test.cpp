#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>

#include "board/stroke_data.h"
#include "board/stroke_simplification.h"
#include "formats/big_endian.h"
#include "formats/pureref_fixtures.h"
#include "formats/pureref_import.h"
#include "media/picture/image_asset.h"
#include "support/stroke_checks.h"

namespace pinwall {
namespace {

using test::PurBoard;
using test::SmallPng;

constexpr double kPi = 3.14159265358979;

struct Imported {
    bool ok = false;
    BoardLoad load;
    std::string error, warning;
};

// All tests import through here, so the rule that an error text is set exactly when the import
// fails is checked even where the caller drops the result. The check does not stop the test, so
// callers that need the items assert ok first.
Imported Import(const std::vector<uint8_t>& bytes, const PureRefReadOptions& options = {}) {
    Imported r;
    r.ok = ImportPureRef(bytes, r.load, r.error, r.warning, options);
    EXPECT_EQ(r.ok, r.error.empty()) << r.error;
    return r;
}

PurTransform Turn(double scale, double angle, double dx, double dy) {
    return {
        scale * std::cos(angle), scale * std::sin(angle), -scale * std::sin(angle), scale * std::cos(angle), dx, dy};
}

TEST(PureRefImport, PictureInARotatedScaledGroupTakesTheGroupsTransform) {
    PurBoard b;
    // Arguments are id, parent id, transform, z, opacity and name. Item 1 has no picture, note or
    // drawing, so it acts as a group and makes no board item itself.
    b.Item(1, std::nullopt, Turn(2, kPi / 2, 100, 50), 0);
    b.Item(2, 1, {1, 0, 0, 1, 10, 0}, 1, 0.5, "Cat");
    b.Image(7, SmallPng(10, 20));
    b.Picture(2, 7);  // no image transform: centred on the item's origin
    const Imported r = Import(b.File());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.load.items.size(), 1u);
    const Item& p = r.load.items[0];
    EXPECT_EQ(p.kind, ItemKind::Picture);
    EXPECT_EQ(p.name, "Cat");
    // 10 by 20 pixels doubled; the size is that before rotation, so the quarter turn does not swap
    // width and height.
    EXPECT_NEAR(p.w, 20, 1e-4);
    EXPECT_NEAR(p.h, 40, 1e-4);
    // The item's origin (10, 0) in the group: turned a quarter, doubled, moved to (100, 50).
    EXPECT_NEAR(p.x + p.w / 2, 100, 1e-3);
    EXPECT_NEAR(p.y + p.h / 2, 70, 1e-3);
    EXPECT_NEAR(p.rotation, kPi / 2, 1e-6);
    EXPECT_FALSE(p.flipX);
    EXPECT_FLOAT_EQ(p.opacity, 0.5f);
    EXPECT_FALSE(r.load.hasCamera);
    EXPECT_EQ(p.id, 0u);
}

TEST(PureRefImport, MirroredAndCroppedPictures) {
    PurBoard b;
    b.Image(1, SmallPng(10, 20));
    // Mirrored: a negative determinant.
    b.Item(1, std::nullopt, {-1, 0, 0, 1, 0, 0}, 0);
    b.Picture(1, 1, EncodeTransform({1, 0, 0, 1, -5, -10}));
    // Cropped to its top-left quarter (bounds in the image transform's space), scaled by 3.
    b.Item(2, std::nullopt, {3, 0, 0, 3, 200, 0}, 1);
    // The rectangle runs from (-5, -10) to (0, 0), so it covers 5 by 10 of the 10 by 20 pixels.
    // Scaled by 3 that is 15 by 30 on the board, and half of each side in uv.
    b.Picture(2, 1, EncodeTransform({1, 0, 0, 1, -5, -10}), EncodeRectPath(-5, -10, 0, 0));
    const Imported r = Import(b.File());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.load.items.size(), 2u);
    const Item& mirrored = r.load.items[0];
    EXPECT_TRUE(mirrored.flipX);
    // atan2(m12, m11) reads a half turn; mirrored, the rotation is turned back by a half turn.
    EXPECT_NEAR(mirrored.rotation, 0, 1e-6);
    EXPECT_NEAR(mirrored.w, 10, 1e-4);
    const Item& cropped = r.load.items[1];
    EXPECT_NEAR(cropped.w, 15, 1e-4);
    EXPECT_NEAR(cropped.h, 30, 1e-4);
    // The crop's centre (2.5, 5) in pixels is (-2.5, -5) from the picture centre, times 3.
    EXPECT_NEAR(cropped.x + cropped.w / 2, 200 - 7.5, 1e-3);
    EXPECT_NEAR(cropped.y + cropped.h / 2, -15, 1e-3);
    EXPECT_EQ(cropped.uv, (UvRect{0, 0, 0.5f, 0.5f}));
}

TEST(PureRefImport, NotesReadTheirTextSizeAndColours) {
    PurBoard b;
    b.Item(1, std::nullopt, Turn(2, 0, 40, 60), 0);
    // The third argument is the fill and the fourth the ink. An alpha of 01 is 1 of 255, and the
    // empty ink leaves the colour to the HTML.
    b.Note(1, "<body><p align=\"center\"><span style=\"font-size:12pt; color:#00ff00\">Hi &amp; bye</span></p></body>",
           "#01ffffff", "");
    b.Item(2, std::nullopt, Turn(1, 0, 0, 0), 1);
    BigWriter size;
    size.U32(22);
    size.U8(0);
    size.Double(100);
    size.Double(50);
    b.Note(2, "<p>sized</p>", "#ff102030", "#80ff0000", size.out);
    b.Item(3, std::nullopt, {}, 2);
    b.Note(3, "<p></p>", "", "");  // no text: no note
    const Imported r = Import(b.File());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.load.items.size(), 2u);
    const Item& a = r.load.items[0];
    EXPECT_EQ(a.text, "Hi & bye");
    EXPECT_NEAR(a.fontSize, 2 * 16 * 1.3618, 1e-3);
    EXPECT_EQ(a.noteStyle, 1);
    EXPECT_EQ(a.font, "Open Sans");
    EXPECT_EQ(a.align, 1);
    EXPECT_EQ(a.fill, (Rgba{0, 0, 0, 0}));  // nearly transparent: fully transparent
    EXPECT_EQ(a.ink, (Rgba{0, 1, 0, 1}));   // from the HTML
    // Without a stored size the item's origin gives the note's x directly and the width stays 0,
    // unlike the sized note below.
    EXPECT_EQ(a.x, 40);
    EXPECT_EQ(a.w, 0);
    const Item& sized = r.load.items[1];
    EXPECT_EQ(sized.ink, (Rgba{1, 0, 0, 1}));  // the column wins, alpha dropped
    EXPECT_EQ(sized.w, 100);
    EXPECT_EQ(sized.x, -50);  // placed by its centre
    EXPECT_EQ(sized.y, -25);
    EXPECT_NEAR(sized.fontSize, 22 * 1.3618, 1e-3);
}

TEST(PureRefImport, EachSubPathIsADrawing) {
    PurBoard b;
    b.Item(1, std::nullopt, Turn(2, 0, 0, 0), 0);
    PurStroke s;
    s.colourModel = 1;
    s.c3 = 65535;
    s.width = 1.5;
    // Element type 0 moves, 1 draws a line, 2 starts a cubic curve and 3 gives its remaining
    // points. The two moves split this into a line from (0, 0) to (10, 0) and a curve from (0, 20)
    // to (10, 20).
    s.path = {{0, 0, 0}, {1, 10, 0}, {0, 0, 20}, {2, 0, 30}, {3, 10, 30}, {3, 10, 20}};
    b.Drawing(1, {s});
    const Imported r = Import(b.File());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.load.items.size(), 2u);
    const Item& line = r.load.items[0];
    EXPECT_EQ(line.kind, ItemKind::Drawing);
    ASSERT_TRUE(line.strokes);
    EXPECT_EQ(line.strokes->points.size(), 2u);
    EXPECT_FLOAT_EQ(line.strokes->width, 3);  // the pen width times the scale
    // The line spans 0 to 20 after scaling, widened by half the pen at both ends: -1.5 to 21.5,
    // which is 23 wide.
    EXPECT_FLOAT_EQ(line.x, -1.5f);
    EXPECT_FLOAT_EQ(line.w, 23);
    EXPECT_EQ(line.strokes->colour, (Rgba{0, 0, 1, 1}));
    const Item& curve = r.load.items[1];
    ASSERT_TRUE(curve.strokes);
    EXPECT_EQ(curve.strokes->points.size(), 9u);  // the start and eight samples
    // Points are fractions of the item's box, so they are multiplied by its size and moved by its
    // corner. The curve's end (10, 20) is doubled to (20, 40).
    const Vec2 end = curve.strokes->points.back();
    EXPECT_NEAR(curve.x + end.x * curve.w, 20, 1e-3);
    EXPECT_NEAR(curve.y + end.y * curve.h, 40, 1e-3);
}

// A stroke path of many move-to elements (each a sub-path, so each a drawing) makes drawings up
// to the limit and says how many were left out, instead of filling the board's item cap silently.
TEST(PureRefImport, AStrokeOfManySubPathsIsCutWithAMessage) {
    PurBoard b;
    b.Item(1, std::nullopt, Turn(1, 0, 0, 0), 0);
    PurStroke s;
    s.colourModel = 1;
    s.width = 1;
    const size_t subPaths = kMaxPureRefDrawings + 30000;
    for (size_t i = 0; i < subPaths; ++i) s.path.push_back({0, double(i % 1000), double(i / 1000)});
    b.Drawing(1, {s});
    const Imported r = Import(b.File());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.load.items.size(), kMaxPureRefDrawings);
    EXPECT_EQ(r.warning, "30000" + std::string(kDrawingsLeftOutSuffix));
}

// A pen stroke of a million line-to elements along a circle's edge and then a straight run
// becomes a drawing of the points that show: the circle keeps its roundness, the run its ends.
TEST(PureRefImport, AStrokeOfAMillionPointsIsSimplifiedToWhatShows) {
    PurBoard b;
    b.Item(1, std::nullopt, Turn(1, 0, 0, 0), 0);
    PurStroke s;
    s.colourModel = 1;
    s.width = 2;
    constexpr size_t n = 1000000, around = 2000;
    for (size_t i = 0; i < around; ++i) {
        const double a = 2 * kPi * double(i) / around;
        s.path.push_back({i == 0 ? 0 : 1, 100 * std::cos(a), 100 * std::sin(a)});
    }
    for (size_t i = 0; i < n - around; ++i) s.path.push_back({1, 100 + 300 * double(i) / (n - around), 0});
    b.Drawing(1, {s});
    const Imported r = Import(b.File());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.load.items.size(), 1u);
    const Item& drawing = r.load.items[0];
    const std::vector<Vec2>& points = drawing.strokes->points;
    EXPECT_LE(points.size(), around / 2);
    EXPECT_GE(points.size(), 200u) << "the circle keeps its roundness";
    std::vector<Vec2> stored;
    for (const PurPathElement& e : s.path)
        stored.push_back({float((e.x - drawing.x) / drawing.w), float((e.y - drawing.y) / drawing.h)});
    EXPECT_LE(test::FarthestFromPolyline(stored, points, drawing.w, drawing.h), kStrokeTolerance + 1e-4);
    EXPECT_NEAR(drawing.x + points.back().x * drawing.w, 400, 1e-3);
}

TEST(PureRefImport, ZOrderFollowsTheZPaths) {
    PurBoard b;
    b.Image(1, SmallPng(4, 4));
    b.Item(1, std::nullopt, {}, 5, 1, "group");  // a group above the loose picture
    // Sorting by an item's own z would put loose (3) on top. Compared from the outermost parent
    // down, the paths are 5-2, 5-1 and 3, so loose comes first, below both pictures of the group.
    b.Item(2, 1, {}, 2, 1, "inner high");
    b.Item(3, 1, {}, 1, 1, "inner low");
    b.Item(4, std::nullopt, {}, 3, 1, "loose");
    for (int id : {2, 3, 4}) b.Picture(id, 1);
    const Imported r = Import(b.File());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.load.items.size(), 3u);
    EXPECT_EQ(r.load.items[0].name, "loose");
    EXPECT_EQ(r.load.items[1].name, "inner low");
    EXPECT_EQ(r.load.items[2].name, "inner high");
}

TEST(PureRefImport, APictureWithoutDataNeverReadsItsSourcePath) {
    char folder[] = "/tmp/pinwall_pur_XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string local = std::string(folder) + "/secret.png";
    {
        // The file is a valid picture, so an importer that opened the source path would give a
        // second item. The stream is a temporary, closed at the end of its statement and so before
        // the import runs.
        const std::vector<uint8_t> png = SmallPng(8, 8);
        std::ofstream(local, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    }
    PurBoard b;
    b.Image(1, {}, local);
    b.Image(2, SmallPng(3, 3));
    b.Item(1, std::nullopt, {}, 0);
    b.Picture(1, 1);
    b.Item(2, std::nullopt, {}, 1);
    b.Picture(2, 2);
    b.Item(3, std::nullopt, {}, 2);
    b.Picture(3, 99);  // no such image
    const Imported r = Import(b.File());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.load.items.size(), 1u);
    EXPECT_EQ(r.warning, "2 PureRef image(s) were missing and skipped");
    unlink(local.c_str());
    rmdir(folder);
}

TEST(PureRefImport, SingularAndOverflowingTransformsNeverReachTheBoard) {
    PurBoard b;
    b.Image(1, SmallPng(4, 4));
    b.Item(1, std::nullopt, {0, 0, 0, 0, 5, 5}, 0);
    b.Picture(1, 1);
    b.Item(2, std::nullopt, {1e200, 0, 0, 1e200, 0, 0}, 1);
    b.Picture(2, 1);
    b.Item(3, std::nullopt, {1e30, 0, 0, 1e-30, 0, 0}, 2);  // a float would make it 0 by 1e30
    b.Picture(3, 1);
    b.Item(4, std::nullopt, {0, 0, 0, 0, 5, 5}, 3);
    b.Note(4, "<p>flat</p>", "", "");
    // 1e38 still fits a float, whose limit is about 3.4e38, so a plain check for infinity would
    // accept this position.
    b.Item(5, std::nullopt, {1e-3, 0, 0, 1e-3, 1e38, 0}, 4);
    b.Note(5, "<p>far away</p>", "", "");
    const Imported r = Import(b.File());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kNothingImportedMessage);
}

TEST(PureRefImport, DatabaseRefusals) {
    struct Case {
        const char* name;
        const char* sql;
        const char* error;
    };
    // A board without item rows and a board whose rows make nothing have different messages. The
    // view has no last row, so reading it like the table would not end; it is reported as an empty
    // board.
    const Case cases[] = {
        {"no items", "", kEmptyPureRefMessage},
        {"a recursive view in place of items",
         "DROP TABLE items; CREATE VIEW items AS WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n) "
         "SELECT id, NULL AS parent, NULL AS transform, 0 AS z, 1 AS opacity, '' AS name FROM n;",
         kEmptyPureRefMessage},
        {"only items that make nothing", "INSERT INTO items (id, z) VALUES (1, 0);", kNothingImportedMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PurBoard b;
        b.Exec(c.sql);
        const auto start = std::chrono::steady_clock::now();
        const Imported r = Import(b.File());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(PureRefImport, GeneratedHugeValuesAreCutOffBySqlite) {
    // A table whose picture data is computed when read: the value limit stops it.
    PurBoard b;
    // The schema is rewritten after the row went in, as a crafted file would have it.
    b.Exec(
        "DROP TABLE images; CREATE TABLE images (id INTEGER PRIMARY KEY, width INTEGER, height INTEGER,"
        " source TEXT); INSERT INTO images (id) VALUES (1);"
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = 'CREATE TABLE images (id INTEGER PRIMARY KEY, width INTEGER, height INTEGER,"
        " source TEXT, data BLOB GENERATED ALWAYS AS (zeroblob(2000000000)) VIRTUAL)' WHERE name = 'images';"
        "PRAGMA writable_schema = OFF;");
    b.Item(1, std::nullopt, {}, 0);
    b.Picture(1, 1);
    b.Item(2, std::nullopt, {}, 1);
    b.Note(2, "<p>still here</p>", "", "");
    const Imported r = Import(b.File());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.load.items.size(), 1u);
    EXPECT_EQ(r.load.items[0].text, "still here");
    EXPECT_EQ(r.warning, "1 PureRef image(s) were missing and skipped");
}

TEST(PureRefImport, TheDeadlineStopsReading) {
    PurBoard b;
    b.Exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO items (id, z) SELECT i, i FROM n;");
    b.Item(30000, std::nullopt, {}, 0);
    b.Note(30000, "<p>x</p>", "", "");
    PureRefReadOptions instant;
    instant.deadlineMs = 0;
    const Imported r = Import(b.File(), instant);
    EXPECT_FALSE(r.ok);
}

// Builds an old board: a version in two-byte characters, then pictures with filler between them.
// The header gives no offset or picture count, so the importer has to find the pictures in the
// bytes.
std::vector<uint8_t> OldFile(const std::vector<std::vector<uint8_t>>& pngs) {
    BigWriter w;
    w.U32(6);
    for (char c : std::string("1.9")) w.U16(static_cast<uint8_t>(c));
    w.Bytes("junk", 4);
    for (const auto& png : pngs) {
        w.Bytes(png.data(), png.size());
        w.Bytes("between", 7);
    }
    return w.out;
}

TEST(PureRefImport, OldBoardsLayTheirPicturesOutInRows) {
    const Imported r = Import(OldFile({SmallPng(100, 50), SmallPng(100, 80), SmallPng(100, 40)}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.warning, kOldPureRefWarning);
    ASSERT_EQ(r.load.items.size(), 3u);
    // Row width 1.4 * sqrt(17000) = 182.5: two pictures do not fit in one row.
    EXPECT_EQ(r.load.items[0].x, 0);
    EXPECT_EQ(r.load.items[1].x, 0);
    // The areas add up to 5000 + 8000 + 4000 = 17000, and 100 + 24 + 100 is wider than the row.
    // With a gap of 24 the second row starts at 50 + 24 = 74.
    EXPECT_EQ(r.load.items[1].y, 74);
    EXPECT_EQ(r.load.items[2].y, 74 + 80 + 24);
    EXPECT_EQ(r.load.items[2].name, "Image");

    const Imported none = Import(OldFile({}));
    EXPECT_EQ(none.error, kNoOldImagesMessage);
}

TEST(PureRefImport, ThePictureStoredUnderTwoImagesIsHeldOnce) {
    PurBoard b;
    b.Image(1, SmallPng(10, 20));
    b.Image(2, SmallPng(10, 20));
    b.Image(3, SmallPng(10, 20, 90));
    for (int64_t id = 1; id <= 3; ++id) {
        b.Item(id, std::nullopt, {1, 0, 0, 1, 40.0 * id, 0}, double(id));
        b.Picture(id, id);
    }
    const Imported r = Import(b.File());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.load.items.size(), 3u);
    EXPECT_EQ(r.load.items[0].image, r.load.items[1].image);
    EXPECT_NE(r.load.items[0].image, r.load.items[2].image);

    const Imported old = Import(OldFile({SmallPng(100, 50), SmallPng(100, 50)}));
    ASSERT_EQ(old.load.items.size(), 2u);
    EXPECT_EQ(old.load.items[0].image, old.load.items[1].image);
}

TEST(PureRefImport, HeaderRefusals) {
    auto header = [](const std::string& version, std::optional<uint64_t> offset, size_t pad) {
        BigWriter w;
        w.U32(static_cast<uint32_t>(version.size() * 2));
        for (char c : version) w.U16(static_cast<uint8_t>(c));
        if (offset) {
            w.U32(0);
            w.U64(*offset);
        }
        w.out.resize(w.out.size() + pad, 'x');
        return w.out;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    std::vector<uint8_t> odd = header("2.1", 0, 0);
    // Byte 3 is the low byte of the big-endian length; 5 bytes cannot be split into two-byte
    // characters.
    odd[3] = 5;
    // A 2.1 header with an offset takes 4 + 6 + 4 + 8 = 22 bytes, so with 200 bytes of filler the
    // file is 222 long. Offset 5000 is past that, 20 lies inside the header itself and 150 points
    // into the filler.
    const Case cases[] = {
        {"short", {0, 0}, "Not a PureRef board"},
        {"odd length", odd, "Not a PureRef board"},
        {"empty version", header("", std::nullopt, 10), "Not a PureRef board"},
        {"letter first", header("v2", std::nullopt, 10), "Not a PureRef board"},
        {"too long", header(std::string(40, '2'), std::nullopt, 10), "Not a PureRef board"},
        {"no offset", header("2.1", std::nullopt, 0), "Unrecognised PureRef 2.1 file"},
        {"offset 0", header("2.1", 0, 200), "Unrecognised PureRef 2.1 file"},
        {"offset past the end", header("2.1", 5000, 200), "Unrecognised PureRef 2.1 file"},
        {"offset below the head", header("2.1", 20, 200), "Unrecognised PureRef file"},
        {"no database header", header("2.1", 150, 200), "Unrecognised PureRef file"},
    };
    for (const Case& c : cases) {
        const Imported r = Import(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
}

TEST(PureRefImport, DamagedFilesGiveOneMessage) {
    PurBoard b;
    b.Image(1, SmallPng(16, 16));
    b.Item(1, std::nullopt, Turn(1.5, 0.3, 10, 10), 0);
    b.Picture(1, 1, {}, EncodeRectPath(-8, -8, 4, 4));
    b.Item(2, std::nullopt, {}, 1);
    b.Note(2, "<p>note</p>", "#ff000000", "#ffffff");
    PurStroke s;
    s.path = {{0, 0, 0}, {1, 5, 5}};
    b.Item(3, std::nullopt, {}, 2);
    b.Drawing(3, {s});
    const std::vector<uint8_t> file = b.File();
    ASSERT_TRUE(Import(file).ok);
    // Cut at every length through the header, then in steps through the rest. Up to the
    // displaced head (the last 108 bytes) the database offset points past the end.
    for (size_t n = 0; n < file.size(); n += n < 300 || n + 300 > file.size() ? 1 : 61) {
        const Imported r = Import(std::vector<uint8_t>(file.begin(), file.begin() + n));
        // A shorter cut removes just a part of the displaced head, so no outcome is demanded
        // there; the check inside Import still applies.
        if (n + 108 <= file.size()) {
            EXPECT_FALSE(r.ok) << n;
        }
    }
    // Wrong database offsets.
    for (int64_t delta : {-4096, -109, -1, 1, 7}) {
        std::vector<uint8_t> moved = file;
        uint64_t offset = 0;
        for (int i = 0; i < 8; ++i) offset = offset << 8 | moved[14 + i];
        // A negative delta becomes a huge unsigned number and the sum wraps round to the smaller
        // offset, so adding -1 subtracts 1.
        offset += static_cast<uint64_t>(delta);
        for (int i = 0; i < 8; ++i) moved[14 + i] = static_cast<uint8_t>(offset >> (8 * (7 - i)));
        Import(moved);
    }
    // Damaged pages: whatever opens, opens with what could be read.
    for (size_t at = 200; at < file.size(); at += 37) {
        std::vector<uint8_t> damaged = file;
        // XOR with a nonzero value changes each byte it touches, so no copy equals the good file.
        // Starting at 200 keeps the header and its offset intact.
        for (size_t i = at; i < std::min(damaged.size(), at + 16); ++i) damaged[i] ^= 0x5A;
        Import(damaged);
    }
}

}  // namespace
}  // namespace pinwall
