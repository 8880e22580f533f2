// Damaged, hostile and foreign input: refusal messages, files cut at every offset, size claims
// far beyond the bytes present, and the clamping of every number read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "formats/board_file.h"
#include "formats/board_file_fixtures.h"
#include "formats/byte_writer.h"
#include "media/media_items.h"
#include "support/sanitizers.h"

namespace pinwall {
namespace {

using test::Picture;
using test::SolidPng;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The address sanitizer keeps freed memory in quarantine.
uint64_t Headroom() { return test::UnderAddressSanitizer() ? 1280ull << 20 : 384ull << 20; }

// Limits the address space of this process to what it uses now plus Headroom(), so that any
// allocation of gigabytes fails (and the process ends) instead of succeeding lazily.
void CapAddressSpace() {
    // VmSize in /proc/self/status is the address space in use, in kB. substr(7) skips the label,
    // and stoull ignores the blanks before the number and the unit after it. Without such a line
    // kib stays 0 and the limit is Headroom() alone.
    std::ifstream status("/proc/self/status");
    std::string line;
    uint64_t kib = 0;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) kib = std::stoull(line.substr(7));
    rlimit limit{};
    // Read first, so that the hard limit goes back unchanged and only the soft one is lowered.
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = kib * 1024 + Headroom();
    setrlimit(RLIMIT_AS, &limit);
}

// Runs body in a child process under the address-space cap; passes when the child returns
// normally with body's answer true.
void ExpectWithinMemory(const std::function<bool()>& body) {
    // In this style the child starts the test program anew and runs the test up to the
    // EXPECT_EXIT. Code in front of it therefore runs in the child too, before the cap is set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The cap is set in the child only, since in this process it would hit later tests. _exit
    // skips static destructors and exit handlers; any other end, such as a crash, fails the
    // expectation.
    EXPECT_EXIT(
        {
            CapAddressSpace();
            const bool passed = body();
            std::fflush(stderr);
            _exit(passed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The fixed start of a version 10 file up to and including the header.
ByteWriter V10Start(uint32_t version = 10) {
    // An older version number leaves out the fields which that version lacks, so a caller can go
    // straight on with the next section.
    ByteWriter w;
    w.Bytes("VELA", 4);
    w.U32(version);
    w.Bool(true);
    w.F32(0);
    w.F32(0);
    w.F32(1);
    if (version >= 3) w.U64(0);
    if (version >= 4) {
        w.String("");
        w.String("");
        w.U64(0);
        w.U64(0);
    }
    return w;
}

// No pictures, models or videos, then the item count.
ByteWriter V10Items(uint32_t itemCount) {
    // The four counts are for pictures, models, videos and items, in file order. A test that wants
    // a whole file has to append the item records and then the view count.
    ByteWriter w = V10Start();
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(itemCount);
    return w;
}

// The common part of a version 10 item record with no parent and no colours.
void Common(ByteWriter& w, uint8_t kind) {
    // Ends just before the colour count, which each caller writes, since the palette claim needs a
    // false one there.
    w.U8(kind);
    for (int i = 0; i < 5; ++i) w.F32(1);
    w.U8(0);
    w.F32(1);
    w.String("x");
    // Parent, cell column and cell row, each -1 for none.
    w.I32(-1);
    w.I32(-1);
    w.I32(-1);
}

struct Claim {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
};

// Tiny files whose lengths and counts claim far more than they hold.
std::vector<Claim> HugeClaims() {
    // Each file is well formed up to the field under test and ends at or soon after it. The reader
    // has to get that far for the claim to count, so a change of the format has to be followed
    // here.
    constexpr uint32_t kMax32 = 0xFFFFFFFFu;
    return {
        {"thumbnail of 2^64 - 1 bytes",
         [] {
             ByteWriter w;
             w.Bytes("VELA", 4);
             w.U32(10);
             // One Bool and three floats written as raw bytes, 1 + 3 * 4 = 13. The thumbnail
             // length comes next.
             w.Bytes("\1\0\0\0\0\0\0\0\0\0\0\0\0", 13);
             // Adding an offset to 2^64 - 1 wraps round to a small number, so a check of the form
             // position + length <= size would let it through.
             w.U64(~0ull);
             return w.out;
         }},
        {"author name of 4 GiB",
         [] {
             ByteWriter w = V10Start(3);
             // V10Start(3) stops before the author name. Setting the low byte of the version, at
             // offset 4 behind the magic, to 4 makes the reader expect the name, so the next four
             // bytes are its length.
             w.out[4] = 4;
             w.U32(kMax32);
             return w.out;
         }},
        {"2^32 - 1 pictures",
         [] {
             ByteWriter w = V10Start();
             w.U32(kMax32);
             return w.out;
         }},
        {"picture of 2^63 bytes",
         [] {
             ByteWriter w = V10Start();
             w.U32(1);
             // 2^63 turns negative in a signed 64-bit integer, so a signed comparison would take
             // it for a small size.
             w.U64(1ull << 63);
             return w.out;
         }},
        {"old model with 2^32 - 1 vertices",
         [] {
             ByteWriter w = V10Start(8);
             w.U32(0);
             w.U32(1);
             w.U32(kMax32);
             return w.out;
         }},
        {"old model with 2^32 - 1 indices",
         [] {
             ByteWriter w = V10Start(8);
             w.U32(0);
             w.U32(1);
             w.U32(0);
             w.U32(kMax32);
             return w.out;
         }},
        {"model geometry beyond 16 GiB",
         [] {
             ByteWriter w = V10Start();
             w.U32(0);
             w.U32(1);
             w.U32(kMax32);
             w.U32(kMax32);
             w.U8(0);
             // A vertex takes eight floats and an index four bytes, so this size agrees with both
             // counts and a check of one against the other passes it. 8ull keeps the product in 64
             // bits; in 32 bits it would wrap.
             w.U64((8ull * kMax32 + kMax32) * 4);
             w.U64(0);
             return w.out;
         }},
        {"16 GiB of packed geometry in a few bytes",
         [] {
             ByteWriter w = V10Start();
             w.U32(0);
             w.U32(1);
             w.U32(1u << 29);  // 2^29 vertices: exactly 16 GiB
             w.U32(0);
             w.U8(1);
             w.U64(1ull << 34);
             const std::vector<uint8_t> zeros(4096, 0);
             std::vector<uint8_t> z(compressBound(zeros.size()));
             // compress2 takes the buffer's capacity here and replaces it with the used length, so
             // it is set before the call and read after it.
             uLongf zLength = z.size();
             compress2(z.data(), &zLength, zeros.data(), zeros.size(), 5);
             ByteWriter chunks;
             chunks.U32(1);
             // The chunk claims to unpack to nearly 4 GiB, though its data hold only 4096 zero
             // bytes.
             chunks.U32(kMax32);
             chunks.U32(uint32_t(zLength));
             chunks.Bytes(z.data(), zLength);
             w.U64(chunks.out.size());
             w.Bytes(chunks.out.data(), chunks.out.size());
             return w.out;
         }},
        {"2^32 - 1 zlib chunks",
         [] {
             ByteWriter w = V10Start();
             w.U32(0);
             w.U32(1);
             w.U32(200);
             w.U32(0);
             w.U8(1);
             // 200 vertices of 32 bytes make 6400, so the size fits the count and the reader goes
             // on. The packed size of 4 covers the chunk count alone.
             w.U64(6400);
             w.U64(4);
             w.U32(kMax32);
             return w.out;
         }},
        {"2^32 - 1 sub-meshes",
         [] {
             ByteWriter w = V10Start();
             w.U32(0);
             w.U32(1);
             w.U32(0);
             w.U32(0);
             w.U8(0);
             w.U64(0);
             w.U64(0);
             w.U32(kMax32);
             return w.out;
         }},
        {"2^32 - 1 model textures",
         [] {
             ByteWriter w = V10Start();
             w.U32(0);
             w.U32(1);
             w.U32(0);
             w.U32(0);
             w.U8(0);
             w.U64(0);
             w.U64(0);
             w.U32(0);
             w.U32(kMax32);
             return w.out;
         }},
        {"2^32 - 1 videos",
         [] {
             ByteWriter w = V10Start();
             w.U32(0);
             w.U32(0);
             w.U32(kMax32);
             return w.out;
         }},
        {"2^32 - 1 items", [] { return V10Items(kMax32).out; }},
        {"2^32 - 1 colours",
         [] {
             ByteWriter w = V10Items(1);
             Common(w, ItemKind::Palette);
             w.U32(kMax32);
             return w.out;
         }},
        {"2^32 - 1 drawing points",
         [] {
             ByteWriter w = V10Items(1);
             Common(w, ItemKind::Drawing);
             w.U32(0);
             for (int i = 0; i < 7; ++i) w.F32(1);
             w.U8(0);
             w.U8(0);
             w.U32(kMax32);
             return w.out;
         }},
        {"2^32 - 1 table columns",
         [] {
             ByteWriter w = V10Items(1);
             Common(w, ItemKind::Table);
             w.U32(0);
             for (int i = 0; i < 6; ++i) w.F32(1);
             w.U8(0);
             w.U32(kMax32);
             return w.out;
         }},
        {"2^32 - 1 comment strokes",
         [] {
             ByteWriter w = V10Items(1);
             Common(w, ItemKind::Note);
             w.U32(0);
             w.String("");
             // Two colours of four floats and one float more, as in the note written by hand in
             // OutOfRangeReferencesBecomeNone.
             for (int i = 0; i < 9; ++i) w.F32(1);
             w.String("");
             w.U8(0);
             w.I32(0);
             w.F32(0);
             w.F32(0);
             // Says that a comment mark follows; without it the reader would not get to the stroke
             // count.
             w.Bool(true);
             w.U32(1);
             w.Bool(false);
             for (int i = 0; i < 12; ++i) w.F32(1);
             w.U32(kMax32);
             return w.out;
         }},
        {"2^32 - 1 views",
         [] {
             ByteWriter w = V10Items(0);
             w.U32(kMax32);
             return w.out;
         }},
        {"version 1 with 2^32 - 1 items",
         [] {
             ByteWriter w;
             w.Bytes("VELA", 4);
             w.U32(1);
             w.F32(0);
             w.F32(0);
             w.F32(1);
             w.U32(kMax32);
             return w.out;
         }},
        {"version 1 picture of 2^64 - 1 bytes",
         [] {
             ByteWriter w;
             w.Bytes("VELA", 4);
             w.U32(1);
             for (int i = 0; i < 3; ++i) w.F32(1);
             w.U32(1);
             w.U8(ItemKind::Picture);
             for (int i = 0; i < 4; ++i) w.F32(1);
             w.String("p");
             // Version 1 keeps the picture's bytes inside the item record, right after the name.
             w.U64(~0ull);
             return w.out;
         }},
    };
}

bool ParsesAsDamagedWithNothing(const std::vector<uint8_t>& file, std::string& why) {
    BoardLoad load;
    std::string message;
    const bool opened = ParseBoard(file, load, message);
    // A damaged board still opens when an item survives. None of the claims leaves one, so a
    // refusal, the damage message and an empty list are all required.
    if (opened || message != kDamagedBoardMessage || !load.items.empty()) {
        why = "opened=" + std::to_string(opened) + " message=\"" + message + "\"";
        return false;
    }
    return true;
}

TEST(BoardFileDamageTest, SizeClaimsBeyondTheBytesPresentAllocateNothingBig) {
    ExpectWithinMemory([] {
        bool all = true;
        for (const Claim& c : HugeClaims()) {
            std::string why;
            if (!ParsesAsDamagedWithNothing(c.make(), why)) {
                // Failures recorded in the child do not reach the parent, so the claim's name goes
                // to stderr and the result into the exit code.
                std::fprintf(stderr, "%s: %s\n", c.name, why.c_str());
                all = false;
            }
        }
        return all;
    });
    for (const Claim& c : HugeClaims()) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_TRUE(ParsesAsDamagedWithNothing(c.make(), why)) << why;
    }
}

TEST(BoardFileDamageTest, ForeignFilesAndNewerVersionsAreRefused) {
    auto withVersion = [](uint32_t version) {
        ByteWriter w;
        w.Bytes("VELA", 4);
        w.U32(version);
        // Filled up to 64 bytes so that the version decides the outcome, not a missing header.
        w.out.resize(64, 0);
        return w.out;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The magic comes before the version: fewer than four bytes, or other bytes, mean a foreign
    // file, while a full magic with one of the four version bytes is a damaged board. 2^32 - 1 has
    // to count as newer; read as a signed number it would be -1.
    const Case cases[] = {
        {"empty", {}, kNotABoardMessage},
        {"three bytes", test::Bytes("VEL"), kNotABoardMessage},
        {"a zip archive", test::Bytes("PK\x03\x04 and more bytes after it"), kNotABoardMessage},
        {"version 11", withVersion(11), kNewerBoardMessage},
        {"version 2^32 - 1", withVersion(0xFFFFFFFFu), kNewerBoardMessage},
        {"version 0", withVersion(0), kDamagedBoardMessage},
        {"magic without a version", test::Bytes("VELA\x0A"), kDamagedBoardMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardLoad load;
        std::string message;
        EXPECT_FALSE(ParseBoard(c.bytes, load, message));
        EXPECT_EQ(message, c.message);
    }
}

// A real board with every kind of section, cut short at every offset.
std::vector<uint8_t> BoardToCut(size_t& itemCount) {
    test::SampleBoard board = test::MakeSampleBoard(false);
    Item big = MakeModelItem(MakeModelAsset(test::StripModel(150)), "strip", 100);  // packed geometry
    // Ids are positions plus one, the same ids that loading gives out.
    big.id = board.items.size() + 1;
    board.items.push_back(big);
    // Counted before the clip is added: the clip's item does not load, so this is the number of
    // items that can be kept.
    itemCount = board.items.size();
    Item clip = MakeVideoItem(test::UnopenedVideo({'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o'}, 3), "v");
    clip.id = board.items.size() + 1;
    board.items.push_back(clip);  // its entry is read, its item counted as failed
    return test::Serialize(board);
}

TEST(BoardFileDamageTest, AFileCutAtEveryOffsetKeepsTheItemsBeforeTheCut) {
    size_t itemCount = 0;
    const std::vector<uint8_t> file = BoardToCut(itemCount);
    const test::StoredLayout layout = test::ReadLayout(file);
    ASSERT_TRUE(layout.ok);

    ExpectWithinMemory([&] {
        // Only memory use and crashes matter in this pass, so the results are ignored; the loop
        // further down checks them cut by cut.
        for (size_t cut = 0; cut < file.size(); ++cut) {
            BoardLoad load;
            std::string message;
            ParseBoard(std::span<const uint8_t>(file.data(), cut), load, message);
        }
        return true;
    });

    BoardLoad full;
    std::string fullMessage;
    ASSERT_TRUE(ParseBoard(file, full, fullMessage));
    // A board can open and still carry a message: the clip is left out and counted, the rest is
    // kept.
    EXPECT_EQ(fullMessage, "1 item(s) could not be loaded");
    ASSERT_EQ(full.items.size(), itemCount);
    // Writing one item alone compares every saved field but its references.
    auto alone = [](const Item& item) { return SerializeBoard({&item}); };

    size_t lastKept = 0;
    for (size_t cut = 0; cut < file.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        BoardLoad load;
        std::string message;
        const bool opened = ParseBoard(std::span<const uint8_t>(file.data(), cut), load, message);
        // With fewer than four bytes the magic itself is incomplete. From there on each cut is
        // reported as damage, even one that lost no item.
        EXPECT_EQ(message, cut < 4 ? kNotABoardMessage : kDamagedBoardMessage);
        EXPECT_EQ(opened, !load.items.empty());
        if (cut <= layout.itemsAt) EXPECT_FALSE(opened) << "cut before the first item";
        EXPECT_GE(load.items.size(), lastKept) << "a longer prefix never keeps fewer items";
        EXPECT_LE(load.items.size(), itemCount);
        for (size_t i = 0; i < load.items.size(); ++i) {
            ASSERT_EQ(load.items[i].id, i + 1);
            // A kept item has to equal the one from the uncut file, so a half-read record must be
            // dropped and not filled up with zeros.
            ASSERT_EQ(alone(load.items[i]), alone(full.items[i])) << "item " << i << " is whole";
        }
        lastKept = load.items.size();
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(lastKept, itemCount) << "a cut in the view section keeps every item";
}

// Numbers a writer never produces are brought back into range on reading.
// Where the packed geometry of the first packed model record lies: its offset and stored length.
std::pair<size_t, size_t> PackedGeometryOf(const std::vector<uint8_t>& file) {
    ByteReader r(file);
    r.Skip(21);
    r.Skip(r.U64());  // thumbnail
    r.Skip(r.U32());  // createdBy
    r.Skip(r.U32());  // savedBy
    r.Skip(16);       // times
    const uint32_t pictures = r.U32();
    for (uint32_t i = 0; i < pictures && r.ok; ++i) {
        r.Skip(r.U64());
        r.Skip(r.U32());
        r.Skip(1);
    }
    const uint32_t models = r.U32();
    for (uint32_t i = 0; i < models && r.ok; ++i) {
        const size_t at = r.pos;
        if (file[at + 8] == 1) {
            ByteReader head(std::span<const uint8_t>(file).subspan(at + 17, 8));
            return {at + 25, static_cast<size_t>(head.U64())};
        }
        ModelData data;
        ReadModelRecord(r, kBoardFileVersion, data);
    }
    return {0, 0};
}

// One flipped bit in a model's packed geometry costs that model alone: the record's length still
// holds, so the pictures, notes and tables after it are read and the message says what was lost.
TEST(BoardFileDamageTest, ADamagedModelRecordCostsOnlyItsModel) {
    size_t itemCount = 0;
    const std::vector<uint8_t> file = BoardToCut(itemCount);
    BoardLoad whole;
    std::string wholeMessage;
    ASSERT_TRUE(ParseBoard(file, whole, wholeMessage));
    size_t models = 0;
    for (const Item& it : whole.items) models += it.kind == ItemKind::Model && it.model ? 1 : 0;
    const auto [at, length] = PackedGeometryOf(file);
    ASSERT_GT(length, 64u) << "the strip model is packed";
    for (size_t offset : {at + length / 4, at + length / 2, at + length - 8}) {
        SCOPED_TRACE("flipped at " + std::to_string(offset));
        std::vector<uint8_t> damaged = file;
        damaged[offset] ^= 0x10;
        BoardLoad load;
        std::string message;
        EXPECT_TRUE(ParseBoard(damaged, load, message));
        EXPECT_EQ(load.items.size() + 1, whole.items.size()) << "only the model is lost";
        size_t left = 0;
        for (const Item& it : load.items) left += it.kind == ItemKind::Model && it.model ? 1 : 0;
        EXPECT_EQ(left + 1, models);
        EXPECT_EQ(message, std::string(kDamagedBoardMessage) + "; 2" + kItemsNotLoadedSuffix)
            << "the model and the video that never decoded";
    }
}

// Numbers a writer never produces are brought back into range on reading.
TEST(BoardFileDamageTest, NonFiniteFloatsAndOutOfRangeValuesAreClamped) {
    Item group;
    group.kind = ItemKind::Group;
    // Ids run from 1 in the order in which the items go to SerializeBoard, so the parent and
    // attachedTo values below name the same items after loading.
    group.id = 1;
    Item table = MakeTable({0, 0, 10, 10}, 2, 2, {1, 1, 1, 1}, 1);
    table.id = 2;
    table.lineWidth = -3;
    table.cornerRadius = kNaN;
    table.columns = {kNaN, 2, -1, 0.3f};
    table.rows = {kInf};
    Item pic = MakePictureItem(Picture(SolidPng(2, 2, {1, 2, 3, 255})), "p");
    pic.id = 3;
    pic.parent = 2;
    pic.cellColumn = 99999;
    pic.cellRow = -7;
    pic.opacity = 3;
    pic.x = kInf;
    pic.rotation = kNaN;
    pic.uv = {kNaN, 0, 1, -kInf};
    Item model = MakeModelItem(MakeModelAsset(test::QuadModel()), "m", 10);
    model.id = 4;
    model.shading = 7;
    model.opacity = kNaN;
    auto mark = std::make_shared<ModelMark>();
    // These three are past their upper bounds: 20000 reads back as 9999, pitch 3 as 1.55 and a
    // zoom of 100 as 40.
    mark->number = 20000;
    mark->pitch = 3;
    mark->viewZoom = 100;
    mark->anchor = {kNaN, 1, 2};
    CommentStroke stroke;
    stroke.width = 5;
    // Only the low two bits are kept: 0xFE & 3 = 2, where clamping would give 3. The 0xFF of the
    // drawing below gives 3 either way.
    stroke.arrows = 0xFE;
    stroke.style = 9;
    // One bad coordinate moves the whole point to (0.5, 0.5), so the sound 0.2 is lost too. The
    // finite 1.5 stays although it is above 1.
    stroke.points = {{kNaN, 0.2f}, {0.25f, 1.5f}};
    mark->strokes = {stroke};
    Item note = MakeNote("n", {0, 0}, -1);
    note.id = 5;
    note.align = 9;
    note.noteStyle = 5;
    // A mark is kept only on a note attached to a model, here item 4.
    note.attachedTo = 4;
    note.mark = mark;
    auto strokes = std::make_shared<StrokeData>();
    strokes->arrows = 0xFF;
    strokes->style = 9;
    strokes->points = {{1.7f, -0.5f}, {kNaN, 0.5f}};
    Item drawing;
    drawing.kind = ItemKind::Drawing;
    drawing.id = 6;
    drawing.strokes = strokes;
    Item palette = MakePalette(3, {{kNaN, 2, -1, 0.5f}});
    palette.id = 7;
    palette.swatchSize = 0;
    palette.paletteScale = 1000;
    Item palette2 = MakePalette(0, {{1, 1, 1, 1}});
    palette2.id = 8;
    palette2.paletteScale = 0;
    Item zeros = MakeTable({0, 0, 10, 10}, 1, 1, {1, 1, 1, 1}, 1);  // 0 and -0 compare equal
    zeros.id = 9;
    // Adds 14 times -0, 13 times 0 and 13 times 0.25. Sorting treats 0 and -0 as equal, but their
    // bytes differ, so the comparison of two writes at the end catches an order that changes from
    // one read to the next.
    for (int i = 0; i < 40; ++i) zeros.columns.push_back(i % 3 == 0 ? -0.0f : i % 3 == 1 ? 0.0f : 0.25f);
    Camera camera;
    camera.x = kNaN;
    camera.zoom = 500;
    // The zoom of a view is held within 0.01..64: 1000 comes back as 64, and NaN ends at the lower
    // bound.
    const std::vector<BoardView> views = {{"far", 0, 0, 1000}, {"nan", kInf, 0, kNaN}};
    const std::vector<uint8_t> file =
        SerializeBoard({&group, &table, &pic, &model, &note, &drawing, &palette, &palette2, &zeros}, camera, views);

    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(file, load, message)) << message;
    // Values put back in range are not damage, so there is no message.
    EXPECT_EQ(message, "");
    ASSERT_EQ(load.items.size(), 9u);
    EXPECT_EQ(load.camera.x, 0) << "non-finite becomes 0";
    EXPECT_EQ(load.camera.zoom, 500) << "the camera is not clamped";
    EXPECT_EQ(load.views[0].zoom, 64);
    EXPECT_EQ(load.views[1].zoom, 0.01f);
    EXPECT_EQ(load.views[1].x, 0);

    const Item& t = load.items[1];
    EXPECT_EQ(t.lineWidth, 0);
    EXPECT_EQ(t.cornerRadius, 0);
    EXPECT_EQ(t.columns, (std::vector<float>{0, 0.3f, 0.5f, 1})) << "NaN becomes 0.5, the rest clamped and sorted";
    EXPECT_EQ(t.rows, (std::vector<float>{0.5f}));

    const Item& p = load.items[2];
    EXPECT_EQ(p.parent, 2u);
    EXPECT_EQ(p.cellColumn, 4096);
    EXPECT_EQ(p.cellRow, -1);
    EXPECT_EQ(p.opacity, 1);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.rotation, 0);
    EXPECT_EQ(p.uv, UvRect{}) << "a crop with a non-finite value shows the whole picture";

    EXPECT_EQ(load.items[3].shading, 2);
    EXPECT_EQ(load.items[3].opacity, 0);

    const Item& n = load.items[4];
    EXPECT_EQ(n.fontSize, 0.01f);
    EXPECT_EQ(n.align, 2);
    EXPECT_EQ(n.noteStyle, 1);
    ASSERT_TRUE(n.mark);
    EXPECT_EQ(n.mark->number, 9999u);
    EXPECT_EQ(n.mark->pitch, 1.55f);
    EXPECT_EQ(n.mark->viewZoom, 40);
    EXPECT_EQ(n.mark->anchor, (std::array<float, 3>{0, 1, 2}));
    ASSERT_EQ(n.mark->strokes.size(), 1u);
    const CommentStroke& s = n.mark->strokes[0];
    EXPECT_EQ(s.width, 1);
    EXPECT_EQ(s.arrows, 2);
    EXPECT_EQ(s.style, 2);
    ASSERT_EQ(s.points.size(), 2u);
    EXPECT_EQ(s.points[0].x, 0.5f) << "a point that is not finite goes to the card centre";
    EXPECT_EQ(s.points[0].y, 0.5f);
    EXPECT_EQ(s.points[1].y, 1.5f);

    const StrokeData& d = *load.items[5].strokes;
    EXPECT_EQ(d.arrows, 3);
    EXPECT_EQ(d.style, 2);
    EXPECT_EQ(d.points[0].x, 1.7f) << "drawing points are not clamped";
    EXPECT_EQ(d.points[1].x, 0);

    EXPECT_EQ(load.items[6].colours[0], (Rgba{0, 2, -1, 0.5f}));
    EXPECT_EQ(load.items[6].swatchSize, 0.001f);
    EXPECT_EQ(load.items[6].paletteScale, 100);
    EXPECT_EQ(load.items[6].attachedTo, 3u);
    EXPECT_EQ(load.items[7].paletteScale, 0.01f);

    // What was read is in range: writing it, reading that and writing again gives the same bytes.
    auto write = [](const BoardLoad& b) {
        return SerializeBoard(test::Pointers(b.items), b.camera, b.views, b.thumbnail, b.header);
    };
    // The first file still held the bad values, so it is not compared. From the first load on,
    // saving and loading again has to change nothing.
    const std::vector<uint8_t> once = write(load);
    BoardLoad again;
    ASSERT_TRUE(ParseBoard(once, again, message));
    EXPECT_EQ(write(again), once);
}

// A crop read back is a usable part of the texture whatever was stored.
TEST(BoardFileDamageTest, CropsAreRepairedIntoTheTexture) {
    struct Case {
        UvRect stored, read;
    };
    // Corners are put in order and clamped, and a crop without area falls back to the whole
    // picture: {2, 0, 5, 1} clamps to x 1..1, which has no width, while {-3, 0.5, 7, 1e30} keeps x
    // 0..1 and y 0.5..1.
    const Case cases[] = {
        {{0.1f, 0.2f, 0.9f, 0.8f}, {0.1f, 0.2f, 0.9f, 0.8f}},  // a sound crop stays
        {{0.9f, 0.8f, 0.1f, 0.2f}, {0.1f, 0.2f, 0.9f, 0.8f}},  // inverted: put in order
        {{-3, 0.5f, 7, 1e30f}, {0, 0.5f, 1, 1}},               // clamped into 0..1
        {{0.4f, 0.4f, 0.4f, 0.9f}, {0, 0, 1, 1}},              // no width: the whole picture
        {{2, 0, 5, 1}, {0, 0, 1, 1}},                          // wholly outside: nothing left
        {{0.2f, kInf, 0.6f, 0.7f}, {0, 0, 1, 1}},              // not finite
    };
    std::vector<Item> items;
    for (const Case& c : cases) {
        Item pic = MakePictureItem(Picture(SolidPng(2, 2, {1, 2, 3, 255})), "p");
        pic.id = items.size() + 1;
        pic.uv = c.stored;
        items.push_back(pic);
    }
    const std::vector<uint8_t> file = SerializeBoard(test::Pointers(items), Camera{});

    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(file, load, message)) << message;
    ASSERT_EQ(load.items.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(load.items[i].uv, cases[i].read) << "case " << i;
}

// References are positions; one outside the item section names nothing.
TEST(BoardFileDamageTest, OutOfRangeReferencesBecomeNone) {
    ByteWriter w = V10Items(3);
    auto item = [&](uint8_t kind, int32_t parent) {
        // The same fields as in Common, with the parent chosen by the caller and the colour count
        // included.
        w.U8(kind);
        for (int i = 0; i < 5; ++i) w.F32(1);
        w.U8(0);
        w.F32(1);
        w.String("x");
        w.I32(parent);
        w.I32(5);
        w.I32(6);
        w.U32(kind == ItemKind::Palette ? 1 : 0);
        if (kind == ItemKind::Palette) w.Colour({1, 0, 0, 1});
    };
    item(ItemKind::Group, 3);  // past the last item
    w.Colour({1, 1, 1, 1});
    item(ItemKind::Palette, -5);
    w.I32(7);  // target past the last item
    w.F32(1.03f);
    w.F32(0);
    w.F32(40);
    w.F32(1);
    item(ItemKind::Note, 0);
    w.String("comment");
    w.Colour({0, 0, 0, 1});
    w.Colour({1, 1, 1, 1});
    w.F32(12);
    w.String("");
    w.U8(0);
    w.I32(-2);  // target
    w.F32(0.5f);
    w.F32(0.5f);
    w.Bool(true);
    w.U32(1);
    w.Bool(false);
    for (int i = 0; i < 12; ++i) w.F32(0.5f);
    // The mark has no strokes. The byte after this count still belongs to the note, so the reader
    // has to take in the whole mark before it drops it.
    w.U32(0);
    w.U8(0);
    w.U32(0);  // views

    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(w.out, load, message));
    EXPECT_EQ(message, "");
    ASSERT_EQ(load.items.size(), 3u);
    EXPECT_EQ(load.items[0].parent, 0u);
    EXPECT_EQ(load.items[1].parent, 0u);
    EXPECT_EQ(load.items[1].attachedTo, 0u);
    EXPECT_EQ(load.items[2].parent, 1u) << "position 0 is the item with id 1";
    // The cell column is a plain number, not a position to look up, so 5 stays although only three
    // items exist.
    EXPECT_EQ(load.items[2].cellColumn, 5);
    EXPECT_EQ(load.items[2].attachedTo, 0u);
    EXPECT_FALSE(load.items[2].mark) << "a mark without a model is dropped, the note stays";
    EXPECT_EQ(load.items[2].text, "comment");
}

// More colours or comment strokes than a writer ever stores: the first ones are kept and the
// rest stepped over, so the rest of the record still reads from the right place; the board is
// reported as damaged.
TEST(BoardFileDamageTest, ListsPastTheirCapsAreSteppedOver) {
    Item palette = MakePalette(0, std::vector<Rgba>(kMaxStoredColours + 3, Rgba{0.5f, 0.5f, 0.5f, 1}));
    palette.colours.back() = {1, 0, 0, 1};
    // The swatch size is stored after the colours, so reading 33 back shows that exactly the three
    // surplus colours were stepped over.
    palette.swatchSize = 33;
    Item model = MakeModelItem(MakeModelAsset(test::QuadModel()), "m", 10);
    // Id 9 is not this item's position; the note's reference holds because it uses the same id.
    model.id = 9;
    auto mark = std::make_shared<ModelMark>();
    CommentStroke stroke;
    stroke.points = {{0.1f, 0.1f}};
    mark->strokes.assign(kMaxStoredCommentStrokes + 2, stroke);
    Item note = MakeNote("after the strokes", {0, 0}, 12);
    note.attachedTo = 9;
    note.mark = mark;
    note.noteStyle = 1;
    Item last = MakeNote("last", {0, 0}, 12);

    BoardLoad load;
    std::string message;
    // True together with the damage message: the board opens, but reports that something was left
    // out.
    ASSERT_TRUE(ParseBoard(SerializeBoard({&palette, &model, &note, &last}), load, message));
    EXPECT_EQ(message, kDamagedBoardMessage);
    ASSERT_EQ(load.items.size(), 4u);
    EXPECT_EQ(load.items[0].colours.size(), kMaxStoredColours);
    EXPECT_EQ(load.items[0].swatchSize, 33);
    ASSERT_TRUE(load.items[2].mark);
    EXPECT_EQ(load.items[2].mark->strokes.size(), kMaxStoredCommentStrokes);
    EXPECT_EQ(load.items[2].noteStyle, 1);
    EXPECT_EQ(load.items[3].text, "last");
}

TEST(ByteReaderTest, ReadsPastTheEndFailForGood) {
    // A U32 of 1, a byte of 7, and a string whose length field says 0x10 = 16 while only 'a' and
    // 'b' follow.
    const std::vector<uint8_t> bytes = {1, 0, 0, 0, 7, 0x10, 0, 0, 0, 'a', 'b'};
    ByteReader r(bytes);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U8(), 7);
    EXPECT_EQ(r.String(), "") << "a length of 16 with 2 bytes left";
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.Left(), 0u);
    EXPECT_EQ(r.U8(), 0) << "once failed, every read yields zero";

    ByteReader counts(bytes);
    EXPECT_TRUE(counts.Holds(2, 5));
    // The answer is cut to what the bytes can hold, 11 / 4 = 2 whole elements, so a false count
    // cannot lead to a big reservation.
    EXPECT_EQ(counts.Reservable(1000000, 4), 2u);
    EXPECT_FALSE(counts.Holds(0xFFFFFFFFull, 32));
    EXPECT_FALSE(counts.ok);
}

}  // namespace
}  // namespace pinwall
