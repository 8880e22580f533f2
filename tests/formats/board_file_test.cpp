// Writing and reading board files: round trips, shared assets, the thumbnail and header, and
// references to items that are not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "formats/board_file.h"
#include "formats/board_file_fixtures.h"
#include "media/media_items.h"
#include "media/picture/gif_decode.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_fixtures.h"
#include "media/picture/png_encode.h"

namespace pinwall {
namespace {

using test::AlternatingGif;
using test::MakeSampleBoard;
using test::Picture;
using test::Pointers;
using test::SolidPng;
using test::TwoFrameGif;

// Compares every listed mark field exactly, floats included, so the file has to carry them without
// rounding. The ASSERT on the stroke count guards the indexing below. A failing ASSERT leaves only
// this helper, and the calling test goes on with its next check.
void ExpectSameMark(const ModelMark& want, const ModelMark& got) {
    EXPECT_EQ(got.number, want.number);
    EXPECT_EQ(got.resolved, want.resolved);
    EXPECT_EQ(got.yaw, want.yaw);
    EXPECT_EQ(got.pitch, want.pitch);
    EXPECT_EQ(got.viewZoom, want.viewZoom);
    EXPECT_EQ(got.panX, want.panX);
    EXPECT_EQ(got.panY, want.panY);
    EXPECT_EQ(got.colour, want.colour);
    EXPECT_EQ(got.anchor, want.anchor);
    ASSERT_EQ(got.strokes.size(), want.strokes.size());
    for (size_t i = 0; i < want.strokes.size(); ++i) {
        const CommentStroke& a = want.strokes[i];
        const CommentStroke& b = got.strokes[i];
        EXPECT_EQ(b.colour, a.colour);
        EXPECT_EQ(b.width, a.width);
        EXPECT_EQ(b.arrows, a.arrows);
        EXPECT_EQ(b.style, a.style);
        // Equal point counts must hold before the inner loop indexes b.points with a's length. A
        // mismatch ends the whole comparison, so later strokes are not looked at.
        ASSERT_EQ(b.points.size(), a.points.size());
        for (size_t k = 0; k < a.points.size(); ++k) {
            EXPECT_EQ(b.points[k].x, a.points[k].x);
            EXPECT_EQ(b.points[k].y, a.points[k].y);
        }
    }
}

// The first argument is the expected model and the second the one read back. Geometry, sub-mesh
// ranges, texture images and bounds all have to match exactly, because neither raw nor packed
// storage may lose precision.
void ExpectSameModel(const ModelData& a, const ModelData& b) {
    ASSERT_EQ(b.vertices.size(), a.vertices.size());
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 differ here, and identical
    // NaN bits match. The size check above keeps memcmp from reading past the end of the shorter
    // array.
    EXPECT_EQ(0, std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(ModelVertex)));
    EXPECT_EQ(b.indices, a.indices);
    ASSERT_EQ(b.subMeshes.size(), a.subMeshes.size());
    for (size_t i = 0; i < a.subMeshes.size(); ++i) {
        EXPECT_EQ(b.subMeshes[i].firstIndex, a.subMeshes[i].firstIndex);
        EXPECT_EQ(b.subMeshes[i].indexCount, a.subMeshes[i].indexCount);
        EXPECT_EQ(b.subMeshes[i].baseColour, a.subMeshes[i].baseColour);
        EXPECT_EQ(b.subMeshes[i].textureIndex, a.subMeshes[i].textureIndex);
    }
    EXPECT_EQ(b.images, a.images);
    // The bounds are plain arrays of three floats, so std::equal compares their elements where ==
    // would compare only addresses.
    EXPECT_TRUE(std::equal(a.boundsMin, a.boundsMin + 3, b.boundsMin));
    EXPECT_TRUE(std::equal(a.boundsMax, a.boundsMax + 3, b.boundsMax));
}

// Every saved field of the item; ids and references compare directly because the sample board
// numbers its items 1..n in order.
void ExpectSameItem(const Item& want, const Item& got) {
    SCOPED_TRACE("item " + std::to_string(want.id) + " " + want.name);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.w, want.w);
    EXPECT_EQ(got.h, want.h);
    EXPECT_EQ(got.rotation, want.rotation);
    EXPECT_EQ(got.flipX, want.flipX);
    EXPECT_EQ(got.flipY, want.flipY);
    EXPECT_EQ(got.hidden, want.hidden);
    EXPECT_EQ(got.pulse, want.pulse);
    EXPECT_EQ(got.viewLocked, want.viewLocked);
    EXPECT_EQ(got.pinned, want.pinned);
    EXPECT_EQ(got.greyscale, want.greyscale);
    EXPECT_EQ(got.opacity, want.opacity);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.parent, want.parent);
    EXPECT_EQ(got.cellColumn, want.cellColumn);
    EXPECT_EQ(got.cellRow, want.cellRow);
    EXPECT_EQ(got.colours, want.colours);
    switch (want.kind) {
        case ItemKind::Picture:
            ASSERT_TRUE(got.image);
            EXPECT_EQ(got.image->bytes, want.image->bytes);
            EXPECT_EQ(got.image->width, want.image->width);
            EXPECT_EQ(got.image->sourcePath, want.image->sourcePath);
            EXPECT_EQ(got.image->optimised, want.image->optimised);
            EXPECT_EQ(got.uv, want.uv);
            EXPECT_EQ(got.playing, want.image->IsAnimated());
            break;
        case ItemKind::Video:
            ASSERT_TRUE(got.video);
            EXPECT_EQ(*got.video->data, *want.video->data);
            EXPECT_EQ(got.video->extension, want.video->extension);
            EXPECT_EQ(got.video->width, want.video->width);
            EXPECT_EQ(got.uv, want.uv);
            break;
        case ItemKind::Model:
            ASSERT_TRUE(got.model);
            ExpectSameModel(want.model->data, got.model->data);
            EXPECT_EQ(got.model->hash, want.model->hash);
            EXPECT_EQ(got.yaw, want.yaw);
            EXPECT_EQ(got.pitch, want.pitch);
            EXPECT_EQ(got.viewZoom, want.viewZoom);
            EXPECT_EQ(got.panX, want.panX);
            EXPECT_EQ(got.panY, want.panY);
            EXPECT_EQ(got.shading, want.shading);
            EXPECT_EQ(got.wireframe, want.wireframe);
            EXPECT_EQ(got.turntable, want.turntable);
            break;
        case ItemKind::Note:
            EXPECT_EQ(got.text, want.text);
            EXPECT_EQ(got.fill, want.fill);
            EXPECT_EQ(got.ink, want.ink);
            EXPECT_EQ(got.fontSize, want.fontSize);
            EXPECT_EQ(got.font, want.font);
            EXPECT_EQ(got.align, want.align);
            EXPECT_EQ(got.noteStyle, want.noteStyle);
            EXPECT_EQ(got.attachU, want.attachU);
            EXPECT_EQ(got.attachV, want.attachV);
            EXPECT_EQ(got.attachedTo, want.attachedTo);
            ASSERT_EQ(got.mark != nullptr, want.mark != nullptr);
            if (want.mark) ExpectSameMark(*want.mark, *got.mark);
            break;
        case ItemKind::Drawing: {
            ASSERT_TRUE(got.strokes);
            const StrokeData& a = *want.strokes;
            const StrokeData& b = *got.strokes;
            EXPECT_EQ(b.colour, a.colour);
            EXPECT_EQ(b.width, a.width);
            EXPECT_EQ(b.refWidth, a.refWidth);
            EXPECT_EQ(b.refHeight, a.refHeight);
            EXPECT_EQ(b.arrows, a.arrows);
            EXPECT_EQ(b.style, a.style);
            ASSERT_EQ(b.points.size(), a.points.size());
            for (size_t k = 0; k < a.points.size(); ++k) {
                EXPECT_EQ(b.points[k].x, a.points[k].x);
                EXPECT_EQ(b.points[k].y, a.points[k].y);
            }
            break;
        }
        case ItemKind::Group:
            EXPECT_EQ(got.fill, want.fill);
            break;
        case ItemKind::Table:
            EXPECT_EQ(got.lineColour, want.lineColour);
            EXPECT_EQ(got.lineWidth, want.lineWidth);
            EXPECT_EQ(got.cornerRadius, want.cornerRadius);
            EXPECT_EQ(got.dashedInner, want.dashedInner);
            EXPECT_EQ(got.columns, want.columns);
            EXPECT_EQ(got.rows, want.rows);
            break;
        case ItemKind::Palette:
            EXPECT_EQ(got.attachedTo, want.attachedTo);
            EXPECT_EQ(got.attachU, want.attachU);
            EXPECT_EQ(got.attachV, want.attachV);
            EXPECT_EQ(got.swatchSize, want.swatchSize);
            EXPECT_EQ(got.paletteScale, want.paletteScale);
            break;
    }
}

// Proves the round trip in two ways: field by field against the sample board, then by writing the
// loaded board again and comparing whole files. The second way also catches a stored value that
// the loader drops and the field comparison does not list.
TEST(BoardFileTest, EveryItemKindAndFieldSurvivesSavingAndLoading) {
    const test::SampleBoard board = MakeSampleBoard(true);
    const std::vector<uint8_t> file = test::Serialize(board);

    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(file, load, message));
    EXPECT_EQ(message, "");
    ASSERT_EQ(load.items.size(), board.items.size());
    for (size_t i = 0; i < board.items.size(); ++i) ExpectSameItem(board.items[i], load.items[i]);
    EXPECT_TRUE(load.items[4].playing) << "a loaded animated picture starts playing";
    // Compares the shared pointers, not the pixels: two items that showed one asset before saving
    // must again share a single asset after loading.
    EXPECT_EQ(load.items[2].image, load.items[3].image) << "one stored picture, one shared asset";

    EXPECT_TRUE(load.hasCamera);
    EXPECT_EQ(load.camera.x, board.camera.x);
    EXPECT_EQ(load.camera.y, board.camera.y);
    EXPECT_EQ(load.camera.zoom, board.camera.zoom);
    EXPECT_EQ(load.header.createdBy, "Ann");
    EXPECT_EQ(load.header.savedBy, "Bob");
    EXPECT_EQ(load.header.createdAt, 1700000000u);
    EXPECT_EQ(load.header.savedAt, 1700001000u);
    EXPECT_EQ(load.thumbnail, board.thumbnail);
    ASSERT_EQ(load.views.size(), 2u);
    EXPECT_EQ(load.views[1].name, board.views[1].name);
    EXPECT_EQ(load.views[1].x, -100);
    EXPECT_EQ(load.views[1].zoom, 8);

    // The parsed board written again with the same thumbnail and header is the same file.
    std::optional<Camera> camera;
    // The camera is passed on only if the file had one. Passing load.camera regardless would set
    // the presence flag in the second file for a board saved without a camera.
    if (load.hasCamera) camera = load.camera;
    const std::vector<uint8_t> again =
        SerializeBoard(Pointers(load.items), camera, load.views, load.thumbnail, load.header);
    EXPECT_EQ(again, file);
    // Sized up front: a board of hundreds of megabytes is never copied again on growing.
    EXPECT_EQ(again.capacity(),
              SerializeBoardPieces(Pointers(load.items), camera, load.views, load.thumbnail, load.header).MostBytes());
    // The skip comes last so that all checks above have already run. A failure among them still
    // counts as a failure; only a passing run is reported as skipped.
    if (test::TinyVideo().empty()) GTEST_SKIP() << "no ffmpeg to make a clip: the round trip ran without a video";
}

// A board written before pictures were turned upright by their EXIF orientation laid a turned
// photo's item out on the stored pixels; read again, the item fits the upright picture. Boards
// written now keep their items as they are.
TEST(BoardFileTest, TurnedPhotoItemsOfOlderBoardsFitTheUprightPicture) {
    std::vector<uint8_t> jpeg = test::WriteJpeg(test::SolidImage(16, 8, {200, 10, 10, 255}));
    // EXIF orientation 6: stored 16 x 8, shown 8 x 16.
    const std::vector<uint8_t> app1 = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                       1,    0,    0x12, 0x01, 3,   0,   1,   0,   0, 0, 6,   0,   0,  0, 0, 0, 0, 0};
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    Item photo;
    photo.kind = ItemKind::Picture;
    photo.id = 1;
    photo.image = test::Picture(jpeg);
    ASSERT_EQ(photo.image->width, 8);
    // As an older version placed it: the stored proportions, centred on (100, 50), cropped to the
    // stored picture's left half.
    photo.x = 100 - 16, photo.y = 50 - 8, photo.w = 32, photo.h = 16;
    photo.uv = {0, 0, 0.5f, 1};
    std::vector<uint8_t> file = SerializeBoard({&photo});
    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(file, load, message));
    ASSERT_EQ(load.items.size(), 1u);
    EXPECT_EQ(load.items[0].w, 32) << "written now: left as it is";
    EXPECT_EQ(load.items[0].uv.uMax, 0.5f);

    // The flags byte after the picture and its empty source path, as older versions wrote it.
    const auto at = std::search(file.begin(), file.end(), jpeg.begin(), jpeg.end());
    ASSERT_NE(at, file.end());
    const size_t flags = size_t(at - file.begin()) + jpeg.size() + 4;
    ASSERT_EQ(file[flags], kPictureUprightFlag);
    file[flags] = 0;
    ASSERT_TRUE(ParseBoard(file, load, message));
    ASSERT_EQ(load.items.size(), 1u);
    const Item& fitted = load.items[0];
    EXPECT_EQ(fitted.w, 16);
    EXPECT_EQ(fitted.h, 32);
    EXPECT_EQ(fitted.x + fitted.w / 2, 100);
    EXPECT_EQ(fitted.y + fitted.h / 2, 50);
    // The stored left half is the upright top half.
    EXPECT_EQ(fitted.uv.uMin, 0);
    EXPECT_EQ(fitted.uv.uMax, 1);
    EXPECT_EQ(fitted.uv.vMin, 0);
    EXPECT_EQ(fitted.uv.vMax, 0.5f);
    EXPECT_EQ(fitted.image->bytes, jpeg) << "the file stays as it came";
}

// Reads the raw fields in file order to fix the layout itself, then parses the same bytes.
// Optional parts are written as default values instead of being left out, so the fields after them
// do not move.
TEST(BoardFileTest, AbsentCameraThumbnailAndHeaderAreWrittenAsDefaults) {
    Item note = MakeNote("hi", {1, 2}, 12);
    // Any id other than 1 works here: the note is the first record, so it must come back as 1 and
    // not as 5.
    note.id = 5;
    const std::vector<uint8_t> file = SerializeBoard({&note});
    ByteReader r(file);
    r.Skip(4);
    EXPECT_EQ(r.U32(), kBoardFileVersion);
    // The flag says no camera, yet its three floats follow anyway as 0, 0 and zoom 1. With the 4
    // skipped bytes and the 4-byte version that makes 4 + 4 + 1 + 12 = 21, the fixed offset of the
    // thumbnail length.
    EXPECT_FALSE(r.Bool());
    EXPECT_EQ(r.F32(), 0);
    EXPECT_EQ(r.F32(), 0);
    EXPECT_EQ(r.F32(), 1);
    EXPECT_EQ(r.U64(), 0u) << "empty thumbnail";
    // Two empty strings, each just a zero length, and then two zero times: the header's names and
    // timestamps when no header is given.
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U64(), 0u);
    EXPECT_EQ(r.U64(), 0u);

    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(file, load, message));
    EXPECT_FALSE(load.hasCamera);
    EXPECT_TRUE(load.thumbnail.empty());
    EXPECT_TRUE(load.views.empty());
    ASSERT_EQ(load.items.size(), 1u);
    EXPECT_EQ(load.items[0].id, 1u) << "ids come from file positions";
    EXPECT_EQ(load.items[0].text, "hi");

    // Parses into the same load that still holds the note from above, so the empty item list also
    // shows that ParseBoard replaces earlier results instead of adding to them.
    EXPECT_TRUE(ParseBoard(SerializeBoard({}), load, message)) << "an empty board opens";
    EXPECT_TRUE(load.items.empty());
    EXPECT_EQ(message, "");
}

// Checks that the thumbnail can be found at a fixed offset and that ReadBoardHeader works on the
// start of a file alone, needing only as many bytes as the caller's request covers. The cases
// after that are inputs it must refuse.
TEST(BoardFileTest, ThumbnailSitsAtByte21AndTheHeaderReadsFromAPrefix) {
    const test::SampleBoard board = MakeSampleBoard(false);
    const std::vector<uint8_t> file = test::Serialize(board);
    uint64_t length = 0;
    // The length is a uint64_t at byte 21, which is not aligned for that type, so it is copied out
    // with memcpy and not read through a cast pointer.
    std::memcpy(&length, &file[kBoardThumbnailOffset], 8);
    ASSERT_EQ(length, board.thumbnail.size());
    EXPECT_TRUE(std::equal(board.thumbnail.begin(), board.thumbnail.end(), file.begin() + kBoardThumbnailOffset + 8));

    // After the thumbnail come the two names, each a 4-byte length and three letters ("Ann",
    // "Bob"), and two 8-byte times: 4 + 3 + 4 + 3 + 16 = 30 bytes. Changing the sample names to
    // another length means changing this sum.
    const size_t headerEnd = kBoardThumbnailOffset + 8 + length + 4 + 3 + 4 + 3 + 16;
    std::vector<uint8_t> thumbnail;
    BoardHeader header;
    const std::vector<uint8_t> prefix(file.begin(), file.begin() + headerEnd);
    ASSERT_TRUE(ReadBoardHeader(prefix, thumbnail, &header));
    EXPECT_EQ(thumbnail, board.thumbnail);
    EXPECT_EQ(header.createdBy, "Ann");
    EXPECT_EQ(header.savedAt, 1700001000u);

    // Without the header only the thumbnail needs to be there.
    const std::vector<uint8_t> shorter(file.begin(), file.begin() + kBoardThumbnailOffset + 8 + length);
    EXPECT_TRUE(ReadBoardHeader(shorter, thumbnail));
    EXPECT_FALSE(ReadBoardHeader(shorter, thumbnail, &header)) << "the header is cut off";
    // Leaves the 8-byte length and 12 bytes of the thumbnail, so the stated length runs past the
    // end of the data. This needs a sample thumbnail longer than 12 bytes.
    const std::vector<uint8_t> cut(file.begin(), file.begin() + kBoardThumbnailOffset + 20);
    EXPECT_FALSE(ReadBoardHeader(cut, thumbnail));
    // The same vector was filled by an earlier successful call, so finding it empty shows that a
    // failed read leaves neither old bytes nor the 12 partial ones behind.
    EXPECT_TRUE(thumbnail.empty());

    Item note = MakeNote("x", {0, 0}, 10);
    EXPECT_FALSE(ReadBoardHeader(SerializeBoard({&note}), thumbnail)) << "no thumbnail";
    std::vector<uint8_t> version2 = file;
    // Byte 4 is the low byte of the version, right after the four bytes that identify the format.
    // Changing it alone turns an otherwise valid file into version 2.
    version2[4] = 2;
    EXPECT_FALSE(ReadBoardHeader(version2, thumbnail)) << "version 2 has no thumbnail";
    std::vector<uint8_t> notBoard = file;
    // Changes the first identifying byte, so the file must be refused although everything after it
    // is intact.
    notBoard[0] = 'P';
    EXPECT_FALSE(ReadBoardHeader(notBoard, thumbnail));
}

// Assets that are the same file are stored once; the (hash, size) key only proposes a match.
TEST(BoardFileTest, IdenticalAssetsAreStoredOnceAndKeyCollisionsNeverMergeDifferentFiles) {
    const std::vector<uint8_t> red = SolidPng(4, 4, {255, 0, 0, 255});
    const std::vector<uint8_t> blue = SolidPng(4, 4, {0, 0, 255, 255});
    // Trailing bytes after the end chunk are ignored by the decoder: equal lengths, other bytes.
    const size_t n = std::max(red.size(), blue.size()) + 3;
    std::vector<uint8_t> redN = red, blueN = blue;
    redN.resize(n);
    blueN.resize(n);
    constexpr uint64_t K = 0x9E3779B97F4A7C15ull;

    // Builds a decodable picture and then overwrites its hash, so a test can make two different
    // files propose a match on purpose.
    auto asset = [](std::vector<uint8_t> bytes, uint64_t hash) {
        auto a = Picture(bytes);
        a->hash = hash;  // forged, as a colliding hash would be
        return a;
    };
    // One pair of pictures to save side by side. The shared flag says whether the file must hold
    // one stored picture or two, and whether both loaded items end up with the same asset.
    struct Case {
        const char* name;
        std::shared_ptr<ImageAsset> first, second;
        bool shared;
    };
    // A single asset used for both items, in contrast to the next case, where two separate assets
    // hold equal bytes and must still be stored once.
    auto same = Picture(red);
    const Case cases[] = {
        {"one asset twice", same, same, true},
        {"a re-imported copy of the same file", Picture(red), Picture(red), true},
        {"different files", Picture(red), Picture(SolidPng(5, 4, {0, 255, 0, 255})), false},
        {"same size and hash, different bytes", asset(redN, 77), asset(blueN, 77), false},
        {"sizes differ but the keys match", asset(red, 5), asset(blueN, (red.size() * K ^ 5) ^ (blueN.size() * K)),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.first && c.second);
        Item a = MakePictureItem(c.first, "a");
        Item b = MakePictureItem(c.second, "b");
        a.id = 1;
        b.id = 2;
        const std::vector<uint8_t> file = SerializeBoard({&a, &b});
        // Counts the pictures in the written bytes, independently of the loader. The pointer
        // comparison further down then checks the same sharing after loading.
        EXPECT_EQ(test::ReadLayout(file).pictures, c.shared ? 1u : 2u);
        BoardLoad load;
        std::string message;
        ASSERT_TRUE(ParseBoard(file, load, message));
        ASSERT_EQ(load.items.size(), 2u);
        EXPECT_EQ(load.items[0].image == load.items[1].image, c.shared);
        EXPECT_EQ(load.items[0].image->bytes, c.first->bytes) << "each item keeps its own picture";
        // A wrong merge would show up here: the second item would come back with the first one's
        // bytes.
        EXPECT_EQ(load.items[1].image->bytes, c.second->bytes);
    }

    // Models and videos follow the same rule.
    auto quad = MakeModelAsset(test::QuadModel());
    auto quadAgain = MakeModelAsset(test::QuadModel());
    auto shifted = MakeModelAsset(test::QuadModel(0.5f));
    shifted->hash = quad->hash;  // same geometry size, forged equal hash
    const std::vector<uint8_t> clipA = {1, 2, 3, 4}, clipB = {9, 8, 7, 6};
    // All three clips have hash 42 and four bytes of data, so size and hash cannot tell them
    // apart. The two holding clipA merge and clipB stays separate, giving two stored videos.
    auto videoA = test::UnopenedVideo(clipA, 42), videoA2 = test::UnopenedVideo(clipA, 42);
    auto videoB = test::UnopenedVideo(clipB, 42);
    std::vector<Item> items = {MakeModelItem(quad, "q", 100),    MakeModelItem(quadAgain, "q2", 100),
                               MakeModelItem(shifted, "s", 100), MakeVideoItem(videoA, "a"),
                               MakeVideoItem(videoA2, "a2"),     MakeVideoItem(videoB, "b")};
    const test::StoredLayout layout = test::ReadLayout(SerializeBoard(Pointers(items)));
    ASSERT_TRUE(layout.ok);
    EXPECT_EQ(layout.models, 2u);
    EXPECT_EQ(layout.videos, 2u);
}

// Covers the three ways a model record can come out: packed because it is large and regular, raw
// because it is small, and raw because packing did not make it shorter. All three must load back
// to the same model.
TEST(BoardFileTest, LargeModelsArePackedAndSmallOnesStoredRaw) {
    auto big = MakeModelAsset(test::StripModel(400));  // 802 vertices: ~30 KB of geometry
    auto small = MakeModelAsset(test::QuadModel());    // 152 bytes of geometry
    // Geometry that does not pack shorter is stored raw: the packing already written is cut off.
    ModelData noise = test::StripModel(400);
    // The fixed seed gives the same vertices on every run, so whether the geometry packs shorter
    // does not vary.
    std::mt19937 random(12345);
    for (ModelVertex& v : noise.vertices)
        for (float* f : {&v.px, &v.py, &v.pz, &v.nx, &v.ny, &v.nz, &v.u, &v.v}) {
            uint32_t bits = static_cast<uint32_t>(random());
            // An exponent field of all ones means infinity or NaN. Clearing bit 23, its lowest
            // bit, turns 0xFF into 0xFE and leaves a very large but finite number.
            if (((bits >> 23) & 0xFF) == 0xFF) bits &= ~(1u << 23);  // any finite float
            std::memcpy(f, &bits, sizeof bits);
        }
    // Cuts the regular, easily packed index list down to a single triangle, so nearly all the
    // geometry left is random vertex data. The sub-mesh has to shrink with it, to the 3 indices
    // that still exist.
    noise.indices = {0, 1, 2};
    noise.subMeshes = {{0, 3, {1, 1, 1, 1}, -1}};
    noise.images = {"texture file bytes"};
    auto noisy = MakeModelAsset(std::move(noise));
    std::vector<Item> items = {MakeModelItem(big, "big", 100), MakeModelItem(small, "small", 100),
                               MakeModelItem(noisy, "noise", 100)};
    const std::vector<uint8_t> file = SerializeBoard(Pointers(items));
    const test::StoredLayout layout = test::ReadLayout(file);
    ASSERT_EQ(layout.modelPacked.size(), 3u);
    EXPECT_EQ(layout.modelPacked[0], 1);
    EXPECT_EQ(layout.modelPacked[1], 0);
    EXPECT_EQ(layout.modelPacked[2], 0);
    // The noise model is stored raw and takes its full size, so the file can only be smaller than
    // both sizes together if the big model really shrank and the abandoned packing of the noise is
    // gone.
    EXPECT_LT(file.size(), ModelGeometryBytes(big->data) + ModelGeometryBytes(noisy->data));

    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(file, load, message));
    ASSERT_EQ(load.items.size(), 3u);
    ExpectSameModel(big->data, load.items[0].model->data);
    ExpectSameModel(small->data, load.items[1].model->data);
    ExpectSameModel(noisy->data, load.items[2].model->data);
}

// An item that is not written has no position in the file, so a reference to it must load as 0 and
// not point at some other item. The fields that depend on the reference are reset with it.
TEST(BoardFileTest, ReferencesToItemsLeftOutBecomeNone) {
    Item emptyModel;  // a Model without its asset has nothing to save
    emptyModel.kind = ItemKind::Model;
    emptyModel.id = 10;
    Item comment = MakeNote("about the model", {0, 0}, 12);
    comment.id = 11;
    comment.attachedTo = 10;
    comment.mark = std::make_shared<ModelMark>();
    // Attached to the same unsaved model as the comment, because palettes store their target
    // separately from notes and need the same treatment.
    Item palette = MakePalette(10, {{1, 0, 0, 1}});
    palette.id = 12;
    Item member = MakePictureItem(Picture(SolidPng(2, 2, {1, 2, 3, 255})), "p");
    member.id = 13;
    member.parent = 99;  // not in the list
    member.cellColumn = 2;
    member.cellRow = 3;
    Item plainNote = MakeNote("not a comment", {0, 0}, 12);
    plainNote.id = 14;
    plainNote.attachedTo = 13;  // without a mark the target is not written

    BoardLoad load;
    std::string message;
    // Only the model is left out, so the loaded order is comment, palette, member, plain note at
    // indexes 0 to 3.
    ASSERT_TRUE(ParseBoard(SerializeBoard({&emptyModel, &comment, &palette, &member, &plainNote}), load, message));
    EXPECT_EQ(message, "");
    ASSERT_EQ(load.items.size(), 4u);
    EXPECT_EQ(load.items[0].attachedTo, 0u);
    // The mark describes a view of the model, so it goes when the model does and the comment comes
    // back as an ordinary note with its text.
    EXPECT_FALSE(load.items[0].mark);
    EXPECT_EQ(load.items[1].attachedTo, 0u);
    EXPECT_EQ(load.items[2].parent, 0u);
    // A cell position means nothing without a parent, so 2 and 3 become -1 along with the missing
    // parent.
    EXPECT_EQ(load.items[2].cellColumn, -1);
    EXPECT_EQ(load.items[2].cellRow, -1);
    EXPECT_EQ(load.items[3].attachedTo, 0u);
}

// A picture or clip that cannot be decoded must not stop the board from opening. The broken items
// are dropped and counted, and the good one survives in full.
TEST(BoardFileTest, UndecodableAssetsCostOnlyTheItemsShowingThem) {
    auto broken = std::make_shared<ImageAsset>();
    broken->bytes = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    // Both items share one broken asset, yet the message counts items and not assets: a, b and the
    // clip make 3.
    Item a = MakePictureItem(broken, "a"), b = MakePictureItem(broken, "b");
    Item good = MakePictureItem(Picture(SolidPng(2, 2, {9, 9, 9, 255})), "good");
    Item clip = MakeVideoItem(test::UnopenedVideo({0, 1, 2, 3, 4, 5, 6, 7}, 1), "clip");
    Item emptyPalette = MakePalette(0, {});
    const std::vector<uint8_t> file = SerializeBoard({&a, &good, &b, &clip, &emptyPalette});

    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(file, load, message));
    EXPECT_EQ(message, "3 item(s) could not be loaded") << "the empty palette goes without a word";
    ASSERT_EQ(load.items.size(), 1u);
    EXPECT_EQ(load.items[0].name, "good");
    // Ids follow record positions, so a takes 1 and good stays 2 even though it is the only item
    // left. Renumbering after a skip would break references stored as positions.
    EXPECT_EQ(load.items[0].id, 2u) << "skipped records still use up their ids";
}

TEST(BoardFileTest, AnAnimationTooLargeToPlayOpensStillAndTheBoardSaysSo) {
    auto huge = std::make_shared<ImageAsset>();
    // One frame over the limit is the smallest animation that must open as a still. Only the bytes
    // are filled in here, so the decision falls while loading.
    huge->bytes = AlternatingGif(kMaxGifFrames + 1);
    Item gif = MakePictureItem(huge, "gif");
    Item good = MakePictureItem(Picture(TwoFrameGif()), "good");
    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(SerializeBoard({&gif, &good}), load, message));
    EXPECT_EQ(message, kAnimationShownStillNotice);
    ASSERT_EQ(load.items.size(), 2u);
    // The limit applies to each picture separately: the oversized one loses its animation, and the
    // two-frame one in the same board keeps it.
    EXPECT_FALSE(load.items[0].image->IsAnimated());
    EXPECT_TRUE(load.items[1].image->IsAnimated());
    // Reuses the message that still holds the notice, so an empty string afterwards shows that
    // ParseBoard clears it.
    ASSERT_TRUE(ParseBoard(SerializeBoard({&good}), load, message));
    EXPECT_EQ(message, "") << "a board of playable pictures says nothing";
}

// Noise, so that the PNG is about as large as its pixels and the board's pictures are worth
// decoding side by side.
std::vector<uint8_t> NoisePng(int width, int height, uint32_t seed) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    // size_t(4) comes first so that the whole product is computed in size_t and not in int, which
    // large dimensions could overflow.
    image.pixels.resize(size_t(4) * width * height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Every fourth byte is alpha and stays opaque. The others take the top 8 bits of the
        // generator, since the low bits of such a sequence repeat after short periods. With seed 0
        // the first state is 1013904223, which gives 60.
        image.pixels[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(seed >> 24);
    }
    return EncodePng(image);
}

// Pictures may finish decoding in any order, so each result has to land on the item it belongs to,
// and the broken one in the middle must not shift its neighbours.
TEST(BoardFileTest, PicturesDecodedSideBySideKeepTheirPlacesAndFailures) {
    std::vector<Item> items;
    std::vector<std::vector<uint8_t>> files;
    for (int i = 0; i < 9; ++i) {
        if (i == 4) {
            auto broken = std::make_shared<ImageAsset>();
            broken->bytes = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
            items.push_back(MakePictureItem(broken, "broken"));
            continue;
        }
        // Each picture has its own size and seed, from 200 x 180 up to 208 x 188, so any swap
        // between two items shows in the width as well as in the bytes.
        files.push_back(NoisePng(200 + i, 180 + i, static_cast<uint32_t>(i)));
        items.push_back(MakePictureItem(Picture(files.back()), "p" + std::to_string(i)));
    }
    const std::vector<uint8_t> file = SerializeBoard(Pointers(items));
    ASSERT_GT(file.size(), size_t(1) << 20) << "large enough for the pictures to be decoded side by side";
    // Thread timing can differ from one parse to the next, so the same file is read several times
    // and must give the same result each time.
    for (int run = 0; run < 3; ++run) {
        BoardLoad load;
        std::string message;
        ASSERT_TRUE(ParseBoard(file, load, message));
        EXPECT_EQ(message, "1 item(s) could not be loaded");
        ASSERT_EQ(load.items.size(), 8u);
        // Index into both files and load.items, which lack the broken picture. For i = 5 it is 4,
        // and the expected width is 205.
        size_t next = 0;
        for (int i = 0; i < 9; ++i) {
            if (i == 4) continue;
            const Item& it = load.items[next];
            SCOPED_TRACE(it.name);
            EXPECT_EQ(it.name, "p" + std::to_string(i));
            ASSERT_TRUE(it.image);
            EXPECT_EQ(it.image->width, 200 + i);
            EXPECT_EQ(it.image->bytes, files[next]) << "each item shows its own picture";
            // Decoding the same bytes alone gives the reference pixels, so interference between
            // parallel decodes would show up as a difference.
            const std::optional<RgbaImage> alone = DecodePicture(files[next]);
            ASSERT_TRUE(alone);
            EXPECT_TRUE(std::equal(alone->pixels.begin(), alone->pixels.end(), it.image->decoded.pixels.begin(),
                                   it.image->decoded.pixels.end()));
            ++next;
        }
    }
}

TEST(BoardFileTest, PiecesPointAtLargeAssetBytesAndMakeTheSameFile) {
    const std::vector<uint8_t> large = NoisePng(300, 200, 7);
    ASSERT_GT(large.size(), size_t(64) << 10);
    std::vector<Item> items = {
        MakePictureItem(Picture(large), "large"), MakePictureItem(Picture(SolidPng(4, 4, {9, 8, 7, 255})), "small"),
        MakeModelItem(MakeModelAsset(test::StripModel(50)), "m", 10), MakeNote("a note", {10, 10}, 18)};
    items[3].id = 99;
    const std::vector<uint8_t> file = SerializeBoard(Pointers(items), Camera{}, {}, std::vector<uint8_t>{1, 2, 3});
    const BoardFilePieces pieces = SerializeBoardPieces(Pointers(items), Camera{}, {}, std::vector<uint8_t>{1, 2, 3});
    MemorySink joined;
    ASSERT_TRUE(WriteBoardFilePieces(pieces, joined));
    EXPECT_EQ(joined.out, file);
    const auto borrowed = [&](const std::vector<uint8_t>& bytes) {
        return std::any_of(pieces.pieces.begin(), pieces.pieces.end(),
                           [&](const BoardFilePieces::Piece& p) { return p.bytes.data() == bytes.data(); });
    };
    EXPECT_TRUE(std::any_of(pieces.pieces.begin(), pieces.pieces.end(), [&](const BoardFilePieces::Piece& p) {
        return p.model == &items[2].model->data;
    })) << "the model's record is packed as it is written";
    EXPECT_TRUE(borrowed(items[0].image->bytes)) << "the large picture is written from where it lies";
    EXPECT_FALSE(borrowed(items[1].image->bytes)) << "a small one is copied in with its neighbours";
}

TEST(BoardFileTest, ProgressRisesToOne) {
    const std::vector<Item> items = {MakeModelItem(MakeModelAsset(test::StripModel(200)), "m", 10),
                                     MakePictureItem(Picture(SolidPng(8, 8, {1, 1, 1, 255})), "p")};
    // The first pass looks at the progress of writing. The second writes the board again, drops
    // those reports and looks only at the ones from parsing.
    for (int reading = 0; reading < 2; ++reading) {
        std::vector<float> seen;
        auto progress = [&](float f) { seen.push_back(f); };
        const std::vector<uint8_t> file = SerializeBoard(Pointers(items), std::nullopt, {}, {}, std::nullopt, progress);
        if (reading) {
            seen.clear();
            BoardLoad load;
            std::string message;
            ParseBoard(file, load, message, progress);
        }
        SCOPED_TRACE(reading ? "reading" : "writing");
        // At least three reports are needed for the checks below to mean anything, and this also
        // keeps seen.size() - 2 from wrapping around.
        ASSERT_GE(seen.size(), 3u);
        // Repeated values are allowed, since is_sorted only rejects a step backwards.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_GT(seen.front(), 0.0f);
        // The report before the last stays at 0.99 or below, so 1 arrives only once, at the very
        // end, and a caller can take it as the sign of completion.
        EXPECT_LE(seen[seen.size() - 2], 0.99f);
        EXPECT_EQ(seen.back(), 1.0f);
    }
}

}  // namespace
}  // namespace pinwall
