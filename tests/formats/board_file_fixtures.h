// Boards, pictures, models and videos made in memory for the board file tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/item.h"
#include "board/model_mark.h"
#include "board/stroke_data.h"
#include "formats/board_file.h"
#include "formats/byte_reader.h"
#include "formats/model_record.h"
#include "media/media_items.h"
#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_fixtures.h"
#include "media/video/make_video_asset.h"
#include "media/video/video_asset.h"
#include "support/run_program.h"

namespace pinwall::test {

// Builds test input in layers. Encoders turn pixel values into PNG and GIF bytes, Picture and the
// model makers turn bytes and numbers into assets or model data, and MakeSampleBoard hangs these
// on items. Serialize writes such a board to file bytes, and ReadLayout walks file bytes to count
// what was stored. The one state kept between calls is the clip cached in TinyVideo. A picture or
// video that fails to load is reported through gtest and building goes on, so a caller can meet a
// null asset.
inline std::vector<uint8_t> SolidPng(int width, int height, Rgba8 colour) {
    return EncodePng(SolidImage(width, height, colour));
}

// A 1 x 1 GIF of frames alternating red and green, 10 ms each: an animated picture.
inline std::vector<uint8_t> AlternatingGif(int frames) {
    std::vector<uint8_t> gif = Bytes("GIF89a");
    gif.insert(gif.end(), {1, 0, 1, 0, 0x80, 0, 0});  // 1 x 1, global table of two colours
    gif.insert(gif.end(), {255, 0, 0, 0, 255, 0});    // red, green
    for (int frame = 0; frame < frames; ++frame) {
        const uint8_t index = uint8_t(frame & 1);
        gif.insert(gif.end(), {0x21, 0xF9, 0x04, 0x00, 1, 0, 0x00, 0x00});  // 1/100 s
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00});
        // LZW, minimum code size 2: clear (4), the pixel, end (5); 3 bits each.
        const uint32_t bits = 4u | (uint32_t(index) << 3) | (5u << 6);
        // The three codes fill 9 bits, so the data block is 2 bytes, low byte first: red gives 4 +
        // 0 + 320 = 0x144, stored 44 01; green gives 0x14C, stored 4C 01. The closing 0 ends the
        // frame's data.
        gif.insert(gif.end(), {2, 2, uint8_t(bits & 0xFF), uint8_t(bits >> 8), 0});
    }
    gif.push_back(0x3B);
    return gif;
}

inline std::vector<uint8_t> TwoFrameGif() { return AlternatingGif(2); }

// Uses EXPECT rather than ASSERT because ASSERT needs a void function. After a failure the null
// pointer is still returned.
inline std::shared_ptr<ImageAsset> Picture(std::vector<uint8_t> bytes) {
    std::string error;
    std::shared_ptr<ImageAsset> asset = MakeImageAsset(std::move(bytes), error);
    EXPECT_TRUE(asset) << error;
    return asset;
}

// A textured quad: 4 vertices shifted by offset, two triangles, one part using the one texture.
inline ModelData QuadModel(float offset = 0) {
    ModelData d;
    // Bit 0 of i gives x and bit 1 gives y, so the corners run (0,0), (1,0), (0,1), (1,1).
    for (int i = 0; i < 4; ++i) {
        ModelVertex v;
        v.px = float(i & 1) + offset;
        v.py = float(i >> 1);
        v.pz = 0.5f;
        v.nz = 1;
        v.u = float(i & 1);
        v.v = float(i >> 1);
        d.vertices.push_back(v);
    }
    // Both triangles run counter-clockwise seen from +z, which agrees with the normal nz = 1.
    d.indices = {0, 1, 2, 2, 1, 3};
    SubMesh part;
    part.indexCount = 6;
    part.baseColour = {0.8f, 0.7f, 0.6f, 1};
    part.textureIndex = 0;
    d.subMeshes.push_back(part);
    const std::vector<uint8_t> png = SolidPng(2, 2, {10, 20, 30, 255});
    d.images.emplace_back(png.begin(), png.end());
    // The bounds are written by hand, not computed from the vertices, so a change to the positions
    // above must be repeated here.
    d.boundsMin[0] = offset;
    d.boundsMax[0] = 1 + offset;
    d.boundsMax[1] = 1;
    d.boundsMin[2] = d.boundsMax[2] = 0.5f;
    return d;
}

// A strip of quads whose geometry is well over the 4096 bytes stored raw.
inline ModelData StripModel(int quads) {
    ModelData d;
    // Runs to q == quads inclusive: neighbouring quads share an edge, so n quads need n + 1
    // columns of two vertices. One quad gives 4 vertices and the indices 0 2 1, 1 2 3. quads must
    // be at least 1, since u divides by it.
    for (int q = 0; q <= quads; ++q)
        for (int k = 0; k < 2; ++k) {
            ModelVertex v;
            v.px = float(q);
            v.py = float(k);
            v.nz = 1;
            v.u = float(q) / float(quads);
            v.v = float(k);
            d.vertices.push_back(v);
        }
    for (uint32_t q = 0; q < uint32_t(quads); ++q) {
        const uint32_t a = 2 * q;
        d.indices.insert(d.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    SubMesh part;
    part.indexCount = uint32_t(d.indices.size());
    d.subMeshes.push_back(part);
    d.boundsMax[0] = float(quads);
    d.boundsMax[1] = 1;
    return d;
}

// A tiny real video made with ffmpeg once per run; empty when ffmpeg is missing.
inline const std::vector<uint8_t>& TinyVideo() {
    // The static's initialiser runs on the first call only, and an empty result is cached too.
    // Later calls return the same bytes without starting ffmpeg again.
    static const std::vector<uint8_t> bytes = [] {
        const std::string ffmpeg = "/usr/bin/ffmpeg";
        if (access(ffmpeg.c_str(), X_OK) != 0) return std::vector<uint8_t>{};
        TempDir dir;
        const ProgramResult run =
            RunProgram(ffmpeg,
                       {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "color=c=blue:s=32x24:d=0.2:r=10", "-c:v", "mpeg4", "-q:v", "5", dir / "clip.mp4"},
                       {}, 60);
        if (run.exitCode != 0) return std::vector<uint8_t>{};
        // Read while dir is still in scope, so the returned bytes don't depend on the temporary
        // folder.
        const std::string file = ReadBytes(dir / "clip.mp4");
        return std::vector<uint8_t>(file.begin(), file.end());
    }();
    return bytes;
}

// A video asset holding the bytes without opening them: enough for writing.
inline std::shared_ptr<VideoAsset> UnopenedVideo(std::vector<uint8_t> bytes, uint64_t hash,
                                                 std::string extension = ".mp4") {
    auto asset = std::make_shared<VideoAsset>();
    asset->data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    asset->extension = std::move(extension);
    // The caller's value is stored as given, not computed from the bytes.
    asset->hash = hash;
    return asset;
}

// The pointers borrow from items: the vector must outlive them and must not grow or be reordered
// while they are in use.
inline std::vector<const Item*> Pointers(const std::vector<Item>& items) {
    std::vector<const Item*> out;
    for (const Item& item : items) out.push_back(&item);
    return out;
}

// What a version 10 file holds, read without the parser.
struct StoredLayout {
    uint32_t pictures = 0, models = 0, videos = 0, items = 0;
    std::vector<uint8_t> modelPacked;  // the packed flag of each model record
    size_t itemsAt = 0;                // offset of the first item record
    bool ok = false;
};

// Steps through the sections in file order, so a change to the format must be matched here. Check
// ok before using the counts. With no thumbnail, names or assets the item count sits at byte 21 +
// 8 + 4 + 4 + 16 + 3 * 4 = 65, and itemsAt is 69, just past it.
inline StoredLayout ReadLayout(const std::vector<uint8_t>& file) {
    StoredLayout s;
    ByteReader r(file);
    // The 4-byte magic, 4-byte version, one byte and three floats: 4 + 4 + 1 + 12 = 21.
    r.Skip(21);
    r.Skip(r.U64());  // thumbnail
    r.Skip(r.U32());  // createdBy
    r.Skip(r.U32());  // savedBy
    r.Skip(16);       // times
    s.pictures = r.U32();
    // Testing r.ok on each round keeps a wrong count from driving the loop on after a failed read.
    for (uint32_t i = 0; i < s.pictures && r.ok; ++i) {
        r.Skip(r.U64());
        r.Skip(r.U32());
        r.Skip(1);
    }
    s.models = r.U32();
    for (uint32_t i = 0; i < s.models && r.ok; ++i) {
        // Peeks past the two 4-byte counts that open the record without moving the reader, since
        // ReadModelRecord must start at the record's first byte.
        s.modelPacked.push_back(r.bytes[r.pos + 8]);
        ModelData data;
        ReadModelRecord(r, kBoardFileVersion, data);
    }
    s.videos = r.U32();
    for (uint32_t i = 0; i < s.videos && r.ok; ++i) {
        r.Skip(r.U32());
        r.Skip(r.U64());
    }
    s.items = r.U32();
    s.itemsAt = r.pos;
    s.ok = r.ok;
    return s;
}

// A board with every item kind and every saved field away from its default. Ids are 1..n in
// order, so a parsed copy has the same ids and references.
struct SampleBoard {
    std::vector<Item> items;
    std::vector<BoardView> views;
    Camera camera;
    BoardHeader header;
    std::vector<uint8_t> thumbnail;
};

inline SampleBoard MakeSampleBoard(bool withVideo) {
    SampleBoard b;
    auto add = [&](Item item) -> Item& {
        item.id = b.items.size() + 1;
        b.items.push_back(std::move(item));
        return b.items.back();
    };

    Item group;
    group.kind = ItemKind::Group;
    group.name = "Refs";
    group.x = -50, group.y = -80, group.w = 900, group.h = 700;
    group.fill = {0.2f, 0.3f, 0.4f, 0.5f};
    add(group);  // 1

    Item table = MakeTable({0, 0, 400, 300}, 2, 3, {0.1f, 0.9f, 0.2f, 1}, 2.5f);
    table.cornerRadius = 10;
    table.dashedInner = true;
    add(table);  // 2

    auto red = Picture(SolidPng(3, 2, {255, 0, 0, 255}));
    red->sourcePath = "/refs/fr\xC3\xBCh.png";
    red->optimised = true;
    Item a = MakePictureItem(red, "red.png");
    a.parent = 1;
    a.uv = {0.1f, 0.2f, 0.9f, 0.8f};
    a.flipX = true;
    a.rotation = 0.3f;
    a.opacity = 0.8f;
    a.pinned = true;
    add(a);  // 3

    Item b2 = MakePictureItem(red, "red again");
    b2.parent = 2;
    b2.cellColumn = 1;
    b2.cellRow = 0;
    b2.flipY = true;
    b2.hidden = true;
    add(b2);  // 4

    add(MakePictureItem(Picture(TwoFrameGif()), "anim.gif"));  // 5

    Item model = MakeModelItem(MakeModelAsset(QuadModel()), "quad.glb", 300);
    model.parent = 1;
    model.greyscale = true;
    model.yaw = -1.25f;
    model.pitch = 0.5f;
    model.viewZoom = 2;
    model.panX = 0.1f;
    model.panY = -0.2f;
    model.shading = 2;
    model.wireframe = true;
    model.turntable = true;
    model.viewLocked = true;
    add(model);  // 6

    auto mark = std::make_shared<ModelMark>();
    mark->number = 3;
    mark->resolved = true;
    mark->yaw = 0.4f;
    mark->pitch = -0.3f;
    mark->viewZoom = 1.5f;
    mark->panX = 0.05f;
    mark->panY = 0.06f;
    mark->colour = {1, 0.5f, 0, 1};
    mark->anchor = {0.5f, 0.25f, 0.5f};
    CommentStroke s1;
    s1.points = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.45f}};
    s1.colour = {1, 0.5f, 0, 1};
    s1.width = 0.01f;
    s1.arrows = 1;
    s1.style = 2;
    CommentStroke s2;
    s2.points = {{0.6f, 0.6f}};
    s2.width = 0.02f;
    mark->strokes = {s1, s2};
    Item comment = MakeNote("Look here", {400, 20}, 22);
    comment.attachedTo = 6;
    comment.mark = mark;
    comment.fill = {0.9f, 0.9f, 0.7f, 1};
    comment.ink = {0.1f, 0.1f, 0.1f, 1};
    comment.font = "JetBrains Mono";
    comment.align = 1;
    comment.noteStyle = 1;
    comment.pulse = true;
    comment.attachU = 0.2f;
    comment.attachV = 0.7f;
    comment.w = 120, comment.h = 40;
    add(comment);  // 7

    Item note = MakeNote("Plain\nnote \xE2\x9C\x93", {10, 500}, 14);
    note.align = 2;
    note.w = 80, note.h = 30;
    add(note);  // 8

    auto strokes = std::make_shared<StrokeData>();
    strokes->points = {{0, 0}, {0.5f, 1}, {1, 0.25f}};
    strokes->colour = {0.2f, 0.4f, 1, 0.9f};
    strokes->width = 6;
    strokes->refWidth = 200;
    strokes->refHeight = 100;
    strokes->arrows = 3;
    strokes->style = 1;
    Item drawing;
    drawing.kind = ItemKind::Drawing;
    drawing.name = "Drawing";
    drawing.x = 20, drawing.y = 30, drawing.w = 220, drawing.h = 90;
    drawing.strokes = strokes;
    add(drawing);  // 9

    Item palette = MakePalette(3, {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}});
    palette.attachU = 1.03f;
    palette.attachV = 0.1f;
    palette.swatchSize = 12;
    palette.paletteScale = 1.5f;
    palette.hidden = true;
    add(palette);  // 10

    if (withVideo && !TinyVideo().empty()) {
        std::string error;
        auto video = MakeVideoAsset(TinyVideo(), ".mp4", error);
        EXPECT_TRUE(video) << error;
        Item clip = MakeVideoItem(video, "clip.mp4");
        clip.uv = {0, 0.25f, 1, 0.75f};
        clip.opacity = 0.5f;
        add(clip);  // 11
    }

    b.views = {{"Overview", 10, 20, 0.5f}, {"Detail \xE2\x80\x94 eyes", -100, 4, 8}};
    b.camera.x = 12.5f;
    b.camera.y = -3;
    b.camera.zoom = 1.75f;
    b.header = {"Ann", "Bob", 1700000000, 1700001000};
    b.thumbnail = SolidPng(36, 22, {40, 40, 40, 255});
    return b;
}

// The temporary pointer list lives until SerializeBoard returns, and b owns the items throughout.
inline std::vector<uint8_t> Serialize(const SampleBoard& b) {
    return SerializeBoard(Pointers(b.items), b.camera, b.views, b.thumbnail, b.header);
}

}  // namespace pinwall::test
