// What a board file may claim: each cap of the reader, positions and sizes past the drawable
// range, and a packed model claiming gigabytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "board/board_limits.h"
#include "board/stroke_data.h"
#include "board/stroke_simplification.h"
#include "formats/board_file.h"
#include "formats/board_file_fixtures.h"
#include "formats/byte_writer.h"
#include "formats/model_record.h"
#include "media/media_items.h"
#include "support/stroke_checks.h"

namespace pinwall {
namespace {

using test::Picture;
using test::SolidPng;

struct LimitCase {
    const char* name;
    std::function<void(BoardLimits&)> lower;  // the cap under test, lowered below the board
    std::function<void(const BoardLoad&)> check;
};

// A board that reaches every cap lowered below: five notes (one with a long text and name, one
// with a view of its own), a palette of 20 colours, a drawing of 50 points, a model with a
// comment of five strokes, and a note that must still be read after all of them.
struct CapBoard {
    std::vector<Item> items;
    std::vector<BoardView> views;
    CapBoard() {
        Item text = MakeNote("", {0, 0}, 12);
        for (int i = 0; i < 10; ++i) text.text += "ab\xC3\xA9";  // 40 bytes, a two-byte letter every 4
        text.name = std::string(50, 'n');
        items.push_back(text);
        items.push_back(MakePalette(0, std::vector<Rgba>(20, Rgba{0.2f, 0.4f, 0.6f, 1})));
        auto stroke = std::make_shared<StrokeData>();
        for (int i = 0; i < 50; ++i) stroke->points.push_back({i / 49.0f, (i % 3) / 2.0f});
        Item drawing;
        drawing.kind = ItemKind::Drawing;
        drawing.w = drawing.h = 100;
        drawing.strokes = stroke;
        items.push_back(drawing);
        Item model = MakeModelItem(MakeModelAsset(test::QuadModel()), "m", 10);
        model.id = 40;
        items.push_back(model);
        auto mark = std::make_shared<ModelMark>();
        CommentStroke line;
        line.points = {{0.1f, 0.1f}, {0.9f, 0.9f}};
        mark->strokes.assign(5, line);
        Item comment = MakeNote("c", {0, 0}, 12);
        comment.attachedTo = 40;
        comment.mark = mark;
        items.push_back(comment);
        for (int i = 0; i < 3; ++i) items.push_back(MakeNote("filler", {0, 0}, 12));
        items.push_back(MakeNote("last", {0, 0}, 12));
        for (int i = 0; i < 5; ++i) views.push_back({"view", float(i), 0, 1});
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<const Item*> list;
        for (const Item& item : items) list.push_back(&item);
        return SerializeBoard(list, std::nullopt, views);
    }
};

// Each cap, lowered below what the board holds: the board opens with what lies within the cap
// and the damaged-board message (the item cap has its own, below), and the records after the
// capped list still read.
TEST(BoardFileLimitsTest, EachCapKeepsWhatLiesWithinIt) {
    const auto lastReads = [](const BoardLoad& load) {
        ASSERT_FALSE(load.items.empty());
        EXPECT_EQ(load.items.back().text, "last");
    };
    const LimitCase cases[] = {
        {"items", [](BoardLimits& l) { l.items = 3; },
         [](const BoardLoad& load) {
             ASSERT_EQ(load.items.size(), 3u);
             EXPECT_EQ(load.items[2].kind, ItemKind::Drawing);
             EXPECT_TRUE(load.views.empty()) << "reading ends at the item cap";
         }},
        {"points per stroke", [](BoardLimits& l) { l.strokePoints = 10; },
         [&](const BoardLoad& load) {
             const std::vector<Vec2>& p = load.items[2].strokes->points;
             EXPECT_LE(p.size(), 10u);
             EXPECT_GE(p.size(), 8u);
             EXPECT_EQ(p.front().x, 0.0f);
             EXPECT_EQ(p.back().x, 1.0f);
             lastReads(load);
         }},
        {"colours per palette", [](BoardLimits& l) { l.colours = 8; },
         [&](const BoardLoad& load) {
             EXPECT_EQ(load.items[1].colours.size(), 8u);
             lastReads(load);
         }},
        {"note text", [](BoardLimits& l) { l.noteTextBytes = 7; },
         [&](const BoardLoad& load) {
             EXPECT_EQ(load.items[0].text,
                       "ab\xC3\xA9"
                       "ab")
                 << "cut before the split letter";
             lastReads(load);
         }},
        {"names", [](BoardLimits& l) { l.nameBytes = 10; },
         [&](const BoardLoad& load) {
             EXPECT_EQ(load.items[0].name, std::string(10, 'n'));
             lastReads(load);
         }},
        {"comment strokes", [](BoardLimits& l) { l.commentStrokes = 2; },
         [&](const BoardLoad& load) {
             ASSERT_TRUE(load.items[4].mark);
             EXPECT_EQ(load.items[4].mark->strokes.size(), 2u);
             lastReads(load);
         }},
        {"views", [](BoardLimits& l) { l.views = 2; },
         [&](const BoardLoad& load) {
             EXPECT_EQ(load.views.size(), 2u);
             lastReads(load);
         }},
        {"model geometry", [](BoardLimits& l) { l.modelGeometryBytes = 100; },
         [&](const BoardLoad& load) {
             // The model is stepped over whole: its item goes, the rest reads on.
             for (const Item& item : load.items) EXPECT_NE(item.kind, ItemKind::Model);
             EXPECT_EQ(load.items.size(), 8u);
             lastReads(load);
         }},
    };
    const std::vector<uint8_t> bytes = CapBoard().Bytes();
    for (const LimitCase& c : cases) {
        BoardLimits limits;
        c.lower(limits);
        BoardLoad load;
        std::string message;
        EXPECT_TRUE(ParseBoard(bytes, load, message, {}, limits)) << c.name;
        if (std::string(c.name) != "items") EXPECT_EQ(message, kDamagedBoardMessage) << c.name;
        c.check(load);
    }
}

// A board cut at the item cap says how many items it kept and how many it left out; a file that
// breaks off before the cap is damaged as any other.
TEST(BoardFileLimitsTest, TheItemCapSaysWhatWasLeftOut) {
    EXPECT_EQ(ItemCapMessage(kMaxStoredItems, 12),
              "The board has too many items: only the first 500000 items were read; 12 left out");

    const std::vector<uint8_t> bytes = CapBoard().Bytes();  // nine item records
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + test::ReadLayout(bytes).itemsAt + 30);
    std::vector<uint8_t> noPicture = bytes;
    {
        // A picture that does not decode, first in the item list: its item is counted as failed.
        Item broken = MakePictureItem(Picture(SolidPng(2, 2, {1, 2, 3, 255})), "broken");
        std::vector<const Item*> list = {&broken};
        const CapBoard board;
        for (const Item& item : board.items) list.push_back(&item);
        noPicture = SerializeBoard(list, std::nullopt, board.views);
        const uint8_t png[] = {0x89, 'P', 'N', 'G'};
        const size_t at =
            std::search(noPicture.begin(), noPicture.end(), std::begin(png), std::end(png)) - noPicture.begin();
        ASSERT_LT(at, noPicture.size());
        noPicture[at + 1] = 'X';  // no longer a PNG
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        uint32_t cap;
        bool opens;
        std::string message;
        size_t items;
    };
    const Case cases[] = {
        {"cut at the cap", bytes, 3, true, "The board has too many items: only the first 3 items were read; 6 left out",
         3},
        {"exactly at the cap", bytes, 9, true, "", 9},
        {"the file ends before the cap", cut, 3, false, kDamagedBoardMessage, 0},
        {"a failed picture within the cap", noPicture, 4, true,
         "The board has too many items: only the first 4 items were read; 6 left out; 1 item(s) could not be loaded",
         3},
    };
    for (const Case& c : cases) {
        BoardLimits limits;
        limits.items = c.cap;
        BoardLoad load;
        std::string message;
        EXPECT_EQ(ParseBoard(c.file, load, message, {}, limits), c.opens) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(load.items.size(), c.items) << c.name;
    }
}

// Within the caps nothing is cut or reported, and the board writes back to the same bytes.
TEST(BoardFileLimitsTest, ABoardWithinTheCapsReadsAndWritesUnchanged) {
    const std::vector<uint8_t> bytes = CapBoard().Bytes();
    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(bytes, load, message));
    EXPECT_EQ(message, "");
    std::vector<const Item*> list;
    for (const Item& item : load.items) list.push_back(&item);
    EXPECT_EQ(SerializeBoard(list, std::nullopt, load.views), bytes);
}

// Every float of every item record at +-3e38 (finite, so not caught as NaN or infinity): the
// reader keeps positions and sizes within the board's coordinate limit, and laying the board
// out afterwards leaves every item finite and within reach of the limit.
TEST(BoardFileLimitsTest, HugeFiniteCoordinatesAreClampedToTheDrawableRange) {
    for (const float huge : {3.0e38f, -3.0e38f}) {
        Item picture = MakePictureItem(Picture(SolidPng(2, 2, {1, 2, 3, 255})), "p");
        picture.id = 1;
        Item group;
        group.kind = ItemKind::Group;
        group.id = 2;
        picture.parent = 2;
        Item palette = MakePalette(1, {{1, 0, 0, 1}});
        Item table = MakeTable({0, 0, 10, 10}, 2, 2, {1, 1, 1, 1}, 1);
        table.id = 3;
        Item note = MakeNote("n", {0, 0}, 12);
        note.parent = 3;
        note.cellColumn = note.cellRow = 1;
        auto stroke = std::make_shared<StrokeData>();
        stroke->points = {{huge, huge}, {0.5f, 0.5f}};
        stroke->width = stroke->refWidth = stroke->refHeight = huge;
        Item drawing;
        drawing.kind = ItemKind::Drawing;
        drawing.strokes = stroke;
        std::vector<Item*> all{&picture, &group, &palette, &table, &note, &drawing};
        for (Item* it : all) {
            for (float* f : {&it->x, &it->y, &it->w, &it->h, &it->rotation, &it->attachU, &it->attachV, &it->swatchSize,
                             &it->lineWidth, &it->cornerRadius, &it->fontSize})
                *f = huge;
            it->uv = {huge, huge, huge, huge};
        }
        const std::vector<uint8_t> bytes = SerializeBoard({all.begin(), all.end()}, Camera{huge, huge, 1});

        BoardLoad load;
        std::string message;
        ASSERT_TRUE(ParseBoard(bytes, load, message)) << message;
        ASSERT_EQ(load.items.size(), 6u);
        EXPECT_LE(std::fabs(load.camera.x), kBoardCoordinateLimit);
        for (const Item& it : load.items) {
            for (float v : {it.x, it.y, it.w, it.h}) EXPECT_LE(std::fabs(v), kBoardCoordinateLimit) << int(it.kind);
            EXPECT_LE(std::fabs(it.rotation), 7.0f);
            EXPECT_LE(std::fabs(it.uv.uMin), 1000.0f);
        }
        EXPECT_EQ(load.items[1].x, huge > 0 ? kBoardCoordinateLimit : -kBoardCoordinateLimit);
        EXPECT_LE(std::fabs(load.items[5].strokes->points[0].x), 1000.0f);
        EXPECT_LE(std::fabs(load.items[5].strokes->width), kBoardCoordinateLimit);

        Board board;
        board.InsertBatch(std::move(load.items), false);
        for (const auto& it : board.items)
            for (float v : {it->x, it->y, it->w, it->h}) {
                EXPECT_TRUE(std::isfinite(v)) << int(it->kind);
                EXPECT_LE(std::fabs(v), 4 * kBoardCoordinateLimit) << int(it->kind);
            }
    }
}

// A board whose packed model claims chunks x 32 MiB of zeros (a few kilobytes a chunk), followed
// by one note.
std::vector<uint8_t> PackedZerosBoard(int chunks) {
    std::vector<uint8_t> zeros(33554432, 0);
    uLongf packedLength = compressBound(uLong(zeros.size()));
    std::vector<uint8_t> chunk(packedLength);
    EXPECT_EQ(compress2(chunk.data(), &packedLength, zeros.data(), uLong(zeros.size()), 9), Z_OK);
    chunk.resize(packedLength);
    ByteWriter packed;
    packed.U32(uint32_t(chunks));
    for (int i = 0; i < chunks; ++i) {
        packed.U32(uint32_t(zeros.size()));
        packed.U32(uint32_t(chunk.size()));
        packed.Bytes(chunk.data(), chunk.size());
    }
    const uint64_t rawSize = uint64_t(chunks) * zeros.size();
    zeros = {};

    // The board written for one note has no camera, thumbnail, header or assets: its item
    // section starts at byte 65. The model goes in before it.
    Item note = MakeNote("after the model", {0, 0}, 12);
    const std::vector<uint8_t> tail = SerializeBoard({&note});
    constexpr size_t kItemSectionAt = 65;
    ByteWriter w;
    w.Bytes("VELA", 4);
    w.U32(10);
    w.U8(0);
    w.F32(0), w.F32(0), w.F32(1);
    w.U64(0);            // thumbnail
    w.U32(0), w.U32(0);  // createdBy, savedBy
    w.U64(0), w.U64(0);  // times
    w.U32(0);            // pictures
    w.U32(1);            // models
    w.U32(uint32_t(rawSize / 32));
    w.U32(0);
    w.U8(1);
    w.U64(rawSize);
    w.U64(packed.out.size());
    w.Bytes(packed.out.data(), packed.out.size());
    w.U32(0);  // parts
    w.U32(0);  // textures
    for (int i = 0; i < 6; ++i) w.F32(0);
    w.U32(0);  // videos
    w.Bytes(tail.data() + kItemSectionAt, tail.size() - kItemSectionAt);
    return w.out;
}

// Packed models claiming 3.36 GB (100 chunks), 2 GiB (64) and 256 MiB (8) of geometry, more than
// the importer could ever bake: each is refused as over the geometry cap before a byte is
// inflated; the note after it still opens.
TEST(BoardFileLimitsTest, APackedModelClaimingMoreThanABakedModelIsRefusedUninflated) {
    EXPECT_LT(kMaxModelGeometryBytes, 256ull << 20);
    for (const int chunks : {100, 64, 8}) {
        const std::vector<uint8_t> bytes = PackedZerosBoard(chunks);
        int reports = 0;
        BoardLoad load;
        std::string message;
        ASSERT_TRUE(ParseBoard(bytes, load, message, [&](float) { ++reports; })) << chunks;
        EXPECT_EQ(message, kDamagedBoardMessage) << chunks;
        ASSERT_EQ(load.items.size(), 1u) << chunks;
        EXPECT_EQ(load.items[0].text, "after the model");
        EXPECT_GT(reports, 0);
    }
}

// A drawing of a million points along a line, each off it by a little less than a pixel at the
// largest zoom, reads back as the few points that show, while a drawing's turns are kept.
TEST(BoardFileLimitsTest, AMillionPointsOnALineReadBackAsFew) {
    constexpr size_t n = 1000000;
    auto stroke = std::make_shared<StrokeData>();
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / float(n - 1);
        const float wobble = (i % 2 ? 0.3f : -0.3f) * kStrokeTolerance / 500;
        stroke->points.push_back({t, i < n / 2 ? 2 * t + wobble : 2 - 2 * t + wobble});
    }
    stroke->refWidth = 1000, stroke->refHeight = 500;
    Item drawing;
    drawing.kind = ItemKind::Drawing;
    drawing.x = -500, drawing.y = -250, drawing.w = 1000, drawing.h = 500;
    drawing.strokes = stroke;
    const std::vector<uint8_t> bytes = SerializeBoard({&drawing});

    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(bytes, load, message)) << message;
    EXPECT_EQ(message, "");
    ASSERT_EQ(load.items.size(), 1u);
    const std::vector<Vec2>& points = load.items[0].strokes->points;
    EXPECT_LE(points.size(), 4u);
    EXPECT_GE(points.size(), 3u) << "the turn at the top stays";
    EXPECT_TRUE(test::IsOrderedSubset(points, stroke->points));
    EXPECT_LE(test::FarthestFromPolyline(stroke->points, points, 1000, 500), kStrokeTolerance);
}

}  // namespace
}  // namespace pinwall
