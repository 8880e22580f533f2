// Boards written by older versions (1 to 9), built byte by byte: each row is one version and the
// rule the reader applies to it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

#include "formats/board_file.h"
#include "formats/board_file_fixtures.h"
#include "formats/byte_writer.h"
#include "formats/model_record.h"

namespace pinwall {
namespace {

using test::SolidPng;

// Writes the fields of an older board file in the order its version had them.
struct OldBoard {
    // Nearly every method tests this number to decide which fields exist, so it has to match the
    // one the constructor writes into the stream.
    uint32_t version;
    ByteWriter w;

    explicit OldBoard(uint32_t v) : version(v) {
        // Signature and version are written on construction, so a case's write function starts
        // directly at Start and cannot put anything in front of them.
        w.Bytes("VELA", 4);
        w.U32(v);
    }

    // hasCamera (from version 2), camera, thumbnail (3), header (4).
    void Start(bool hasCamera, std::vector<uint8_t> thumbnail = {}, BoardHeader header = {}) {
        // Version 1 has no flag, so the argument is dropped there, yet its case still expects
        // hasCamera to be true: the reader assumes a camera. The three floats below are written
        // whatever the flag says.
        if (version >= 2) w.Bool(hasCamera);
        w.F32(5);
        w.F32(6);
        w.F32(2);
        if (version >= 3) w.Blob(thumbnail);
        // All four fields go out even when a case passes no header, because from this version on
        // the sections that follow are read from behind them.
        if (version >= 4) {
            w.String(header.createdBy);
            w.String(header.savedBy);
            w.U64(header.createdAt);
            w.U64(header.savedAt);
        }
    }

    // Not for version 1, whose pictures sit inside the item records. Items refer to this list by
    // position, counted from zero.
    void Pictures(const std::vector<std::vector<uint8_t>>& files) {
        w.U32(uint32_t(files.size()));
        for (const auto& f : files) {
            w.Blob(f);
            // Up to version 9 a picture ends with its file bytes. The version 9 case relies on
            // this when it expects an empty source path and a cleared optimised flag after
            // reading.
            if (version >= 10) {
                w.String("");
                w.Bool(false);
            }
        }
    }

    void Model(const ModelData& d) {
        // From version 9 the record comes from the program's own writer rather than from fields
        // spelled out here. ASSERT_TRUE leaves only this method on failure; the case goes on
        // writing, and the test is already marked as failed.
        if (version >= 9) {
            MemorySink sink;
            ASSERT_TRUE(WriteModelRecord(sink, d));
            w.Bytes(sink.out.data(), sink.out.size());
            return;
        }
        // The older layout stores the vertex structs as they lie in memory, so the size and field
        // order of ModelVertex are part of what these cases produce. Changing the struct would
        // change the old files built here as well.
        w.U32(uint32_t(d.vertices.size()));
        w.Bytes(d.vertices.data(), d.vertices.size() * sizeof(ModelVertex));
        w.U32(uint32_t(d.indices.size()));
        w.Bytes(d.indices.data(), d.indices.size() * 4);
        w.U32(uint32_t(d.subMeshes.size()));
        for (const SubMesh& p : d.subMeshes) {
            w.U32(p.firstIndex);
            w.U32(p.indexCount);
            w.Colour(p.baseColour);
            w.I32(p.textureIndex);
        }
        w.U32(uint32_t(d.images.size()));
        for (const std::string& image : d.images) w.Blob(image);
        // Bounds are copied from the model, not computed, so a model built by hand has to fill
        // them in. Cube does so because the version 6 case depends on them.
        for (float v : d.boundsMin) w.F32(v);
        for (float v : d.boundsMax) w.F32(v);
    }

    void Models(const std::vector<ModelData>& models) {
        w.U32(uint32_t(models.size()));
        for (const ModelData& d : models) Model(d);
    }

    void NoVideos() {
        // Versions 1 and 2 have no video section at all, which differs from an empty one: a zero
        // count there would be taken for the start of the items.
        if (version >= 3) w.U32(0);
    }

    // The common part of an item record.
    void Item(uint8_t kind, const std::string& name, int32_t parent = -1, int32_t column = -1, int32_t row = -1,
              const std::vector<Rgba>& colours = {}) {
        // Every record gets the same frame, with a width and height of 100 as the third and fourth
        // floats. The version 6 case needs the square shape, since its expected stroke positions
        // use one scale for both directions.
        w.U8(kind);
        w.F32(10);
        w.F32(20);
        w.F32(100);
        w.F32(100);
        w.F32(0);
        w.U8(0);
        w.F32(1);
        w.String(name);
        // A parent is given by its position in the file, counted from zero, with -1 for none. The
        // reader turns it into an id counted from one: parent 0 in the version 3 case becomes id
        // 1.
        if (version >= 3) w.I32(parent);
        // The cell fields came later but lie between the parent and the colours, which is why
        // version 3 is tested twice instead of once around both.
        if (version >= 4) {
            w.I32(column);
            w.I32(row);
        }
        if (version >= 3) {
            w.U32(uint32_t(colours.size()));
            for (const Rgba& c : colours) w.Colour(c);
        }
    }

    void PicturePayload(uint32_t index) {
        // The index points into the list written by Pictures, so that section has to hold the
        // picture before an item can name it.
        w.U32(index);
        for (float v : {0.f, 0.f, 1.f, 1.f}) w.F32(v);
    }

    void ModelPayload(uint32_t index) {
        // The index points into the list written by Models. Five floats follow here, while the
        // inline model record of version 1 has only three before its byte and two flags.
        w.U32(index);
        for (float v : {0.f, 0.f, 1.f, 0.f, 0.f}) w.F32(v);  // yaw, pitch, zoom, pan
        w.U8(1);
        w.Bool(false);
        w.Bool(false);
    }

    // A note; the comment fields from version 6 are written without a mark unless given.
    void NotePayload(const std::string& text, const std::function<void()>& comment = {}, uint8_t noteStyle = 0,
                     const std::string& font = "Serif", uint8_t align = 2) {
        w.String(text);
        w.Colour({0.1f, 0.2f, 0.3f, 1});
        w.Colour({0.9f, 0.9f, 0.9f, 1});
        w.F32(16);
        // The default font and alignment differ from what the reader supplies for a file without
        // them (an empty font and 0, as the version 2 case checks), so a test can tell a stored
        // value from a filled-in one.
        if (version >= 3) {
            w.String(font);
            w.U8(align);
        }
        if (version >= 6) {
            // The callback is run at exactly this point because the mark lies in the middle of the
            // note, behind the alignment and before the note style. A case calls Mark from it,
            // which writes the whole comment block.
            if (comment) {
                comment();
            } else {
                // These fields match the first four of Mark in type and order. The false flag ends
                // the block here, where Mark writes true and carries on with the rest.
                w.I32(-1);
                w.F32(1.03f);
                w.F32(0);
                w.Bool(false);
            }
        }
        // Last in the record, so it follows the comment block whether or not that holds a mark.
        if (version >= 8) w.U8(noteStyle);
    }

    void DrawingPayload(uint8_t arrows, uint8_t style) {
        w.Colour({1, 0, 0, 1});
        w.F32(3);
        w.F32(100);
        w.F32(50);
        // Values passed for a version that lacks the field are silently left out. The version 2
        // case passes arrows 3 and style 2 on purpose and expects arrows 0 after reading.
        if (version >= 3) w.U8(arrows);
        if (version >= 5) w.U8(style);
        // The count is in points, not floats: two points, (0, 0) and (1, 1), take the four floats
        // below.
        w.U32(2);
        for (float v : {0.f, 0.f, 1.f, 1.f}) w.F32(v);
    }

    // The mark of a comment on the model at position target.
    void Mark(int32_t target, float legacyWidth, const std::vector<std::vector<std::array<float, 3>>>& strokes3d,
              const std::vector<CommentStroke>& strokes2d) {
        // The target is an item's position in the file, like a parent. The version 6 case writes 0
        // and reads back id 1; a position that no item has makes the reader drop the mark.
        w.I32(target);
        w.F32(0.3f);
        w.F32(0.4f);
        // Tells the reader that a mark follows; a note without one stops after a false flag here.
        w.Bool(true);
        w.U32(2);  // number
        w.Bool(false);
        for (float v : {0.f, 0.f, 1.f, 0.f, 0.f}) w.F32(v);  // yaw, pitch, zoom, pan
        w.Colour({1, 0, 0, 1});
        // Version 6 has one width and one colour for the whole mark. From version 7 each stroke
        // carries its own, so the argument is ignored there.
        if (version == 6) w.F32(legacyWidth);
        for (float v : {0.f, 0.f, 0.f}) w.F32(v);  // anchor
        // Only the list that suits the version is written, so a case passes an empty one for the
        // other. Version 6 strokes are bare points in three dimensions; later ones hold colour,
        // width, arrows, style and points in two.
        if (version == 6) {
            w.U32(uint32_t(strokes3d.size()));
            for (const auto& line : strokes3d) {
                w.U32(uint32_t(line.size()));
                for (const auto& p : line)
                    for (float v : p) w.F32(v);
            }
        } else {
            w.U32(uint32_t(strokes2d.size()));
            for (const CommentStroke& s : strokes2d) {
                w.Colour(s.colour);
                w.F32(s.width);
                w.U8(s.arrows);
                w.U8(s.style);
                w.U32(uint32_t(s.points.size()));
                for (const Vec2& p : s.points) {
                    w.F32(p.x);
                    w.F32(p.y);
                }
            }
        }
    }

    void Views(const std::vector<BoardView>& views) {
        // Nothing is written for versions 1 and 2, not even a count, since their files end with
        // the last item.
        if (version < 3) return;
        w.U32(uint32_t(views.size()));
        for (const BoardView& v : views) {
            w.String(v.name);
            w.F32(v.x);
            w.F32(v.y);
            w.F32(v.zoom);
        }
    }
};

// The quad stored twice over: eight vertices of which four are duplicates.
ModelData DoubledQuad() {
    ModelData d = test::QuadModel();
    // The size is taken before the loop because the list grows inside it. Vertices 4 to 7 become
    // exact copies of 0 to 3.
    const size_t n = d.vertices.size();
    for (size_t i = 0; i < n; ++i) d.vertices.push_back(d.vertices[i]);
    // The same two triangles drawn through the copies. Once duplicates are merged, 4, 5, 6, 6, 5,
    // 7 turns into 0, 1, 2, 2, 1, 3, the second half of the index list the version 1 case expects.
    d.indices.insert(d.indices.end(), {4, 5, 6, 6, 5, 7});
    // The sub-mesh has to cover both sets of six indices, or the copies would belong to no
    // sub-mesh.
    d.subMeshes[0].indexCount = 12;
    return d;
}

// A cube's eight corners: bounds -1..1 on every axis.
ModelData Cube() {
    ModelData d;
    for (int i = 0; i < 8; ++i) {
        ModelVertex v;
        // Bits 0, 1 and 2 of i choose the sign on x, y and z. For i = 5 (binary 101) the corner is
        // (1, -1, 1).
        v.px = (i & 1) ? 1.f : -1.f;
        v.py = (i & 2) ? 1.f : -1.f;
        v.pz = (i & 4) ? 1.f : -1.f;
        d.vertices.push_back(v);
    }
    // One face is enough, because the version 6 case frames the cube by its bounds and not by its
    // triangles.
    d.indices = {0, 1, 2, 1, 3, 2};
    for (int k = 0; k < 3; ++k) {
        d.boundsMin[k] = -1;
        d.boundsMax[k] = 1;
    }
    return d;
}

const std::vector<uint8_t>& Png() {
    // Encoded once and kept for the whole run, so the write and check functions of a case compare
    // the very same bytes.
    static const std::vector<uint8_t> png = SolidPng(3, 2, {200, 100, 50, 255});
    return png;
}

// One row of the table: how to build the file, and what ParseBoard must return, report and load
// from it.
struct VersionCase {
    const char* name;
    uint32_t version;
    // Called with a board that already holds signature and version; it writes everything after
    // them in file order.
    std::function<void(OldBoard&)> write;
    // Expected result of ParseBoard. It can be true together with a message, when part of the
    // board was kept.
    bool opens;
    // Compared exactly; an empty text means that nothing may be reported.
    const char* message;
    // Runs even when the board is expected not to open, so it must not assume that items are
    // there.
    std::function<void(const BoardLoad&)> check;
};

std::vector<VersionCase> Cases() {
    // The version 6 row captures this by value, since its function is called after Cases has
    // returned.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"1: pictures and models inline, old geometry merged, broken pictures counted", 1,
         [](OldBoard& b) {
             b.Start(true);
             // A single count covers pictures and models alike, as version 1 has no sections: each
             // record carries its own file or geometry.
             b.w.U32(3);
             b.w.U8(ItemKind::Picture);
             for (float v : {10.f, 20.f, 30.f, 40.f}) b.w.F32(v);
             b.w.String("a.png");
             b.w.Blob(Png());
             b.w.U8(ItemKind::Model);
             for (float v : {1.f, 2.f, 3.f, 4.f}) b.w.F32(v);
             b.w.String("m.obj");
             for (float v : {0.1f, 0.2f, 1.5f}) b.w.F32(v);
             b.w.U8(9);  // shading past its range
             b.w.Bool(true);
             b.w.Bool(false);
             b.Model(DoubledQuad());
             b.w.U8(ItemKind::Picture);
             for (float v : {0.f, 0.f, 1.f, 1.f}) b.w.F32(v);
             b.w.String("broken.png");
             // The bytes are no picture, but the record is complete, so the reader can step over
             // it. The item is left out and counted in the message, and the board still opens with
             // the two others.
             b.w.Blob(test::Bytes("not a picture"));
         },
         true, "1 image(s) could not be loaded",
         [](const BoardLoad& load) {
             EXPECT_TRUE(load.hasCamera);
             EXPECT_EQ(load.camera.x, 5);
             EXPECT_EQ(load.camera.zoom, 2);
             ASSERT_EQ(load.items.size(), 2u);
             EXPECT_EQ(load.items[0].w, 30);
             EXPECT_EQ(load.items[0].image->bytes, Png());
             const Item& m = load.items[1];
             // Ids are given in file order starting at one, so the second record gets 2.
             EXPECT_EQ(m.id, 2u);
             EXPECT_EQ(m.viewZoom, 1.5f);
             // The stored 9 comes back as 2, the nearest value in range, rather than failing the
             // file.
             EXPECT_EQ(m.shading, 2);
             EXPECT_TRUE(m.wireframe);
             EXPECT_EQ(m.model->data.vertices.size(), 4u) << "identical vertices merged";
             // Merging renumbers the indices but removes no triangle, so all twelve remain and the
             // second six repeat the first.
             EXPECT_EQ(m.model->data.indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3}));
         }},
        {"1: a kind other than picture or model ends the file", 1,
         [](OldBoard& b) {
             b.Start(true);
             b.w.U32(2);
             b.w.U8(ItemKind::Picture);
             for (float v : {0.f, 0.f, 1.f, 1.f}) b.w.F32(v);
             b.w.String("a.png");
             b.w.Blob(Png());
             // The reader stops at this record and keeps the picture before it, so the board opens
             // with one item and the damage message. In the version 2 group case nothing precedes
             // the bad record, and there opening fails.
             b.w.U8(ItemKind::Note);
             for (float v : {0.f, 0.f, 1.f, 1.f}) b.w.F32(v);
             b.w.String("n");
         },
         true, kDamagedBoardMessage, [](const BoardLoad& load) { EXPECT_EQ(load.items.size(), 1u); }},
        {"2: sections; no thumbnail, videos, parents, colours, fonts, arrows or views", 2,
         [](OldBoard& b) {
             // The camera values are written despite the false flag; the reader has to step over
             // them to reach the pictures.
             b.Start(false);
             b.Pictures({Png()});
             b.Models({DoubledQuad()});
             b.w.U32(4);
             b.Item(ItemKind::Picture, "p");
             b.PicturePayload(0);
             b.Item(ItemKind::Model, "m");
             b.ModelPayload(0);
             b.Item(ItemKind::Note, "n");
             b.NotePayload("hello");
             b.Item(ItemKind::Drawing, "d");
             // Neither argument reaches the file in this version; the check below expects arrows 0
             // although 3 is passed.
             b.DrawingPayload(3, 2);
         },
         true, "",
         [](const BoardLoad& load) {
             EXPECT_FALSE(load.hasCamera);
             EXPECT_TRUE(load.thumbnail.empty());
             EXPECT_TRUE(load.views.empty());
             ASSERT_EQ(load.items.size(), 4u);
             EXPECT_EQ(load.items[1].model->data.vertices.size(), 4u);
             EXPECT_EQ(load.items[2].text, "hello");
             EXPECT_EQ(load.items[2].font, "");
             EXPECT_EQ(load.items[2].align, 0);
             EXPECT_EQ(load.items[3].strokes->arrows, 0);
             EXPECT_EQ(load.items[3].strokes->refHeight, 50);
             EXPECT_EQ(load.items[3].strokes->points.size(), 2u);
         }},
        {"2: a group belongs to version 3", 2,
         [](OldBoard& b) {
             b.Start(true);
             b.Pictures({});
             b.Models({});
             b.w.U32(1);
             // The very first item is of a kind this version does not know, so there is nothing to
             // keep and the board does not open.
             b.Item(ItemKind::Group, "g");
             b.w.Colour({1, 1, 1, 1});
         },
         false, kDamagedBoardMessage, [](const BoardLoad&) {}},
        {"3: thumbnail, parents, fonts, arrows and views; colours become attached palettes", 3,
         [](OldBoard& b) {
             b.Start(true, Png());
             b.Pictures({Png()});
             b.Models({});
             b.NoVideos();
             b.w.U32(5);
             // The group comes first, so its file position is 0 and its id 1. The picture names it
             // as parent by that position.
             b.Item(ItemKind::Group, "g");
             b.w.Colour({0.5f, 0.5f, 0.5f, 1});
             // These two colours end up on a palette item that the reader creates and attaches to
             // the picture.
             b.Item(ItemKind::Picture, "p", 0, -1, -1, {{1, 0, 0, 1}, {0, 1, 0, 1}});
             b.PicturePayload(0);
             b.Item(ItemKind::Table, "t");
             b.w.Colour({1, 0, 0, 1});
             b.w.F32(2);
             b.w.F32(4);
             b.w.Bool(true);
             // Written out of order on purpose: the check expects 0.2 before 0.7.
             b.w.FloatList({0.7f, 0.2f});
             b.w.FloatList({});
             b.Item(ItemKind::Note, "n");
             b.NotePayload("text");
             b.Item(ItemKind::Drawing, "d");
             // Every bit is set, and the check expects 3, so a stored value past the range is
             // brought back into it.
             b.DrawingPayload(0xFF, 0);
             b.Views({{"v", 1, 2, 3}});
         },
         true, "",
         [](const BoardLoad& load) {
             EXPECT_EQ(load.thumbnail, Png());
             // Five records give six items, because the palette made from the picture's colours is
             // added at the end.
             ASSERT_EQ(load.items.size(), 6u);
             EXPECT_EQ(load.items[0].fill, (Rgba{0.5f, 0.5f, 0.5f, 1}));
             EXPECT_EQ(load.items[1].parent, 1u);
             EXPECT_EQ(load.items[1].cellColumn, -1);
             EXPECT_TRUE(load.items[1].colours.empty()) << "the colours moved to the palette";
             EXPECT_EQ(load.items[2].columns, (std::vector<float>{0.2f, 0.7f}));
             EXPECT_EQ(load.items[3].font, "Serif");
             EXPECT_EQ(load.items[3].align, 2);
             EXPECT_EQ(load.items[4].strokes->arrows, 3);
             const Item& palette = load.items[5];
             EXPECT_EQ(palette.kind, ItemKind::Palette);
             EXPECT_EQ(palette.name, "Palette");
             EXPECT_EQ(palette.id, 6u) << "ids continue after the last record";
             // The picture is the second record, hence id 2.
             EXPECT_EQ(palette.attachedTo, 2u);
             EXPECT_EQ(palette.colours, (std::vector<Rgba>{{1, 0, 0, 1}, {0, 1, 0, 1}}));
             EXPECT_EQ(palette.w, 1);
             EXPECT_EQ(palette.h, 1);
             ASSERT_EQ(load.views.size(), 1u);
             EXPECT_EQ(load.views[0].zoom, 3);
         }},
        {"3: a palette item belongs to version 4", 3,
         [](OldBoard& b) {
             b.Start(true);
             b.Pictures({});
             b.Models({});
             b.NoVideos();
             b.w.U32(2);
             b.Item(ItemKind::Note, "n");
             b.NotePayload("kept");
             // No payload or views follow, since the reader gives up on the kind itself. The note
             // read before it is kept.
             b.Item(ItemKind::Palette, "p", -1, -1, -1, {{1, 1, 1, 1}});
         },
         true, kDamagedBoardMessage, [](const BoardLoad& load) { EXPECT_EQ(load.items.size(), 1u); }},
        {"4: header, cells and palette items; colours stay where they are", 4,
         [](OldBoard& b) {
             b.Start(true, {}, {"Ann", "Bob", 11, 22});
             b.Pictures({Png()});
             b.Models({});
             b.NoVideos();
             b.w.U32(4);
             b.Item(ItemKind::Table, "t");
             b.w.Colour({1, 0, 0, 1});
             for (float v : {2.f, 0.f}) b.w.F32(v);
             b.w.Bool(false);
             b.w.FloatList({0.5f});
             b.w.FloatList({0.5f});
             // Parent 0 is the table, and the two ones are the column and row of the cell.
             b.Item(ItemKind::Picture, "p", 0, 1, 1);
             b.PicturePayload(0);
             b.Item(ItemKind::Palette, "swatches", -1, -1, -1, {{0, 0, 1, 1}});
             // Attachment is by file position too: 1 is the picture, which is read back as id 2.
             b.w.I32(1);
             for (float v : {1.03f, 0.f, 40.f, 1.f}) b.w.F32(v);
             b.Item(ItemKind::Palette, "empty");
             // The payload is written in full even though the palette will be dropped; the reader
             // consumes it before it can go on to the views.
             b.w.I32(1);
             for (float v : {1.03f, 0.f, 40.f, 1.f}) b.w.F32(v);
             b.Views({});
         },
         true, "",
         [](const BoardLoad& load) {
             EXPECT_EQ(load.header.createdBy, "Ann");
             EXPECT_EQ(load.header.savedAt, 22u);
             ASSERT_EQ(load.items.size(), 3u) << "the palette without colours is dropped";
             EXPECT_EQ(load.items[1].cellColumn, 1);
             EXPECT_EQ(load.items[1].cellRow, 1);
             EXPECT_EQ(load.items[2].attachedTo, 2u);
             EXPECT_EQ(load.items[2].colours.size(), 1u);
         }},
        {"5: drawing line style", 5,
         [](OldBoard& b) {
             b.Start(true);
             b.Pictures({});
             b.Models({});
             b.NoVideos();
             b.w.U32(2);
             b.Item(ItemKind::Drawing, "dashed");
             b.DrawingPayload(1, 1);
             b.Item(ItemKind::Drawing, "odd");
             // Style 200 is out of range and comes back as 2, while arrows 2 is valid and written
             // unchanged.
             b.DrawingPayload(2, 200);
             b.Views({});
         },
         true, "",
         [](const BoardLoad& load) {
             ASSERT_EQ(load.items.size(), 2u);
             EXPECT_EQ(load.items[0].strokes->style, 1);
             EXPECT_EQ(load.items[0].strokes->arrows, 1);
             EXPECT_EQ(load.items[1].strokes->style, 2);
         }},
        {"6: comments with strokes in model space become card strokes", 6,
         [nan](OldBoard& b) {
             b.Start(true);
             b.Pictures({});
             b.Models({Cube()});
             b.NoVideos();
             b.w.U32(3);
             b.Item(ItemKind::Model, "cube");  // 100 x 100
             b.ModelPayload(0);
             b.Item(ItemKind::Note, "comment");
             b.NotePayload("look", [&b, nan] {
                 // One point for each rule: the origin lands in the centre, (1, 0, 0) to its
                 // right, the one with a NaN is replaced by the anchor at the origin, and z = 100
                 // lies behind the eye, which is only about 7 units away.
                 b.Mark(0, 0.2f, {{{0, 0, 0}, {1, 0, 0}, {nan, 0, 0}, {0, 0, 100}}}, {});
             });
             b.Item(ItemKind::Note, "lost");
             // Only three items exist, so position 7 names none. The note and its text must
             // survive without the mark.
             b.NotePayload("no model", [&b] { b.Mark(7, 0.2f, {{{0, 0, 0}}}, {}); });
             b.Views({});
         },
         true, "",
         [](const BoardLoad& load) {
             ASSERT_EQ(load.items.size(), 3u);
             const Item& note = load.items[1];
             EXPECT_EQ(note.attachedTo, 1u);
             EXPECT_EQ(note.attachU, 0.3f);
             ASSERT_TRUE(note.mark);
             ASSERT_EQ(note.mark->strokes.size(), 1u);
             const CommentStroke& s = note.mark->strokes[0];
             // The camera frames the cube's bounding sphere (radius sqrt 3) from +z at 30 degrees.
             const double t = std::tan(15.0 * std::numbers::pi / 180.0);
             // About 1.732 / 0.2588 * 1.05 = 7.03. With t near 0.268 the visible half height is
             // about 1.88, so the point at x = 1 lands near 0.766 and the width 0.2 becomes about
             // 0.053 of the card.
             const double distance = std::sqrt(3.0) / std::sin(15.0 * std::numbers::pi / 180.0) * 1.05;
             ASSERT_EQ(s.points.size(), 3u) << "the point behind the eye is dropped";
             EXPECT_NEAR(s.points[0].x, 0.5, 1e-5);
             EXPECT_NEAR(s.points[0].y, 0.5, 1e-5);
             EXPECT_NEAR(s.points[1].x, 0.5 + 0.5 / (t * distance), 1e-4);
             EXPECT_NEAR(s.points[1].y, 0.5, 1e-5);
             EXPECT_NEAR(s.points[2].x, 0.5, 1e-5) << "a point that is not finite becomes the anchor";
             EXPECT_NEAR(s.width, 0.2 / (2 * distance * t), 1e-5);
             // The colour is the one Mark wrote for the whole mark, as version 6 strokes have none
             // of their own.
             EXPECT_EQ(s.colour, (Rgba{1, 0, 0, 1}));
             EXPECT_EQ(s.arrows, 0);
             EXPECT_EQ(s.style, 0);
             EXPECT_EQ(load.items[2].attachedTo, 0u);
             EXPECT_FALSE(load.items[2].mark) << "a mark without its model is dropped";
             EXPECT_EQ(load.items[2].text, "no model");
         }},
        {"7: comment strokes are card strokes", 7,
         [](OldBoard& b) {
             b.Start(true);
             b.Pictures({});
             b.Models({Cube()});
             b.NoVideos();
             b.w.U32(2);
             b.Item(ItemKind::Model, "cube");
             b.ModelPayload(0);
             b.Item(ItemKind::Note, "comment");
             CommentStroke s;
             s.colour = {0, 1, 0, 1};
             s.width = 0.03f;
             s.arrows = 2;
             s.style = 1;
             s.points = {{0.25f, 0.75f}};
             // Width 0 and the empty first list are placeholders that Mark does not write in
             // version 7. Everything expected below comes from s.
             b.NotePayload("", [&b, s] { b.Mark(0, 0, {}, {s}); });
             b.Views({});
         },
         true, "",
         [](const BoardLoad& load) {
             ASSERT_EQ(load.items.size(), 2u);
             ASSERT_TRUE(load.items[1].mark);
             ASSERT_EQ(load.items[1].mark->strokes.size(), 1u);
             const CommentStroke& s = load.items[1].mark->strokes[0];
             EXPECT_EQ(s.width, 0.03f);
             EXPECT_EQ(s.arrows, 2);
             EXPECT_EQ(s.style, 1);
             EXPECT_EQ(s.points[0].y, 0.75f);
             // Version 7 has no style byte, so the reader has to supply 0.
             EXPECT_EQ(load.items[1].noteStyle, 0);
         }},
        {"8: note style; old geometry is still merged", 8,
         [](OldBoard& b) {
             b.Start(true);
             b.Pictures({});
             b.Models({DoubledQuad()});
             b.NoVideos();
             b.w.U32(2);
             b.Item(ItemKind::Model, "m");
             b.ModelPayload(0);
             b.Item(ItemKind::Note, "n");
             b.NotePayload("compact", {}, 1);
             b.Views({});
         },
         true, "",
         [](const BoardLoad& load) {
             ASSERT_EQ(load.items.size(), 2u);
             EXPECT_EQ(load.items[0].model->data.vertices.size(), 4u);
             EXPECT_EQ(load.items[1].noteStyle, 1);
         }},
        {"9: packed geometry, vertices kept as stored; pictures without a source path", 9,
         [](OldBoard& b) {
             b.Start(true);
             b.Pictures({Png()});
             // Both go through WriteModelRecord. The doubled quad shows whether vertices are
             // merged, the strip whether a longer index list survives packing.
             b.Models({DoubledQuad(), test::StripModel(300)});
             b.NoVideos();
             b.w.U32(3);
             b.Item(ItemKind::Model, "doubled");
             b.ModelPayload(0);
             b.Item(ItemKind::Model, "strip");
             b.ModelPayload(1);
             b.Item(ItemKind::Picture, "p");
             b.PicturePayload(0);
             b.Views({});
         },
         true, "",
         [](const BoardLoad& load) {
             ASSERT_EQ(load.items.size(), 3u);
             EXPECT_EQ(load.items[0].model->data.vertices.size(), 8u) << "no merging from version 9 on";
             const ModelData strip = test::StripModel(300);
             EXPECT_EQ(load.items[1].model->data.indices, strip.indices);
             EXPECT_EQ(load.items[1].model->data.vertices.size(), strip.vertices.size());
             EXPECT_EQ(load.items[2].image->sourcePath, "");
             EXPECT_FALSE(load.items[2].image->optimised);
         }},
    };
}

TEST(BoardFileVersionsTest, OlderVersionsReadWithTheirUpgradeRules) {
    for (const VersionCase& c : Cases()) {
        // All rows run in one test, so the trace is what names the failing version.
        SCOPED_TRACE(c.name);
        OldBoard board(c.version);
        c.write(board);
        BoardLoad load;
        std::string message;
        EXPECT_EQ(ParseBoard(board.w.out, load, message), c.opens);
        EXPECT_EQ(message, c.message);
        // The ASSERT macros inside a check leave only that function, so the loop goes on to the
        // next row.
        c.check(load);
    }
}

// A board written before pictures and models were shared may store one several times; reading it
// makes one asset of each.
TEST(BoardFileVersionsTest, PicturesAndModelsStoredTwiceAreHeldOnce) {
    OldBoard b(9);
    b.Start(true);
    b.Pictures({Png(), SolidPng(2, 2, {1, 2, 3, 255}), Png()});
    b.Models({test::QuadModel(), test::QuadModel(), test::QuadModel(1)});
    b.NoVideos();
    b.w.U32(6);
    for (uint32_t i = 0; i < 3; ++i) {
        b.Item(ItemKind::Picture, "p" + std::to_string(i));
        b.PicturePayload(i);
        b.Item(ItemKind::Model, "m" + std::to_string(i));
        b.ModelPayload(i);
    }
    b.Views({});
    BoardLoad load;
    std::string message;
    ASSERT_TRUE(ParseBoard(b.w.out, load, message)) << message;
    ASSERT_EQ(load.items.size(), 6u);
    EXPECT_EQ(load.items[0].image, load.items[4].image);
    EXPECT_NE(load.items[0].image, load.items[2].image);
    EXPECT_EQ(load.items[1].model, load.items[3].model);
    EXPECT_NE(load.items[1].model, load.items[5].model);
}

}  // namespace
}  // namespace pinwall
