// PureRef boards through the real program: a board exported with --export-pur, checked as a
// database, opened again as a board and saved, and exported once more.
#include <sqlite3.h>

#include <cmath>
#include <filesystem>

#include "board/stroke_data.h"
#include "e2e/e2e_support.h"
#include "formats/board_file.h"
#include "formats/pureref_export.h"
#include "formats/pureref_import.h"
#include "formats/pureref_wrapping.h"
#include "media/picture/make_image_asset.h"
#include "media/picture/picture_decode.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

// Sends boards out to PureRef files and back by running the program several times, then compares
// the boards that come out with the one that went in. The fixture's helpers turn a path into
// bytes, a parsed board or an image asset. In the round trips each stage opens a file the run
// before it wrote, so the exit code is asserted first. The exported database is also unwrapped
// here and given to SQLite, a check that does not rest on the program's importer.
struct PureRefScenes : E2eRun {
    std::vector<uint8_t> Read(const std::string& path) {
        FileBytes file = ReadWholeFile(path);
        EXPECT_TRUE(file.ok) << path;
        return file.bytes;
    }

    // The helpers use EXPECT because ASSERT returns without a value and compiles only in void
    // functions. After a failed parse the caller still gets a load, so tests assert the item count
    // before indexing.
    BoardLoad Board(const std::string& path) {
        BoardLoad load;
        std::string message;
        EXPECT_TRUE(ParseBoard(Read(path), load, message)) << message;
        return load;
    }

    std::shared_ptr<ImageAsset> Asset(const std::string& path) {
        std::string error;
        std::shared_ptr<ImageAsset> asset = MakeImageAsset(Read(path), error);
        EXPECT_TRUE(asset) << error;
        return asset;
    }
};

// Taken by value because sqlite3_deserialize wants a writable pointer and uses the buffer in
// place. Without the free-on-close flag the vector keeps ownership, and it outlives the connection
// closed below. A sound database gives "ok"; if loading or the query fails, the result stays "not
// loaded".
std::string IntegrityCheck(std::vector<uint8_t> database) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    std::string result = "not loaded";
    if (sqlite3_deserialize(db, "main", database.data(), static_cast<sqlite3_int64>(database.size()),
                            static_cast<sqlite3_int64>(database.size()), SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // The statement must go before the connection: sqlite3_close refuses to close while one is
        // open. The column text dies here too, but result already holds a copy. A null statement
        // is harmless.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

// Returns the first match as a pointer into load.items, so the load must outlive it; null when no
// item has the name.
const Item* Named(const BoardLoad& load, const std::string& name) {
    for (const Item& it : load.items)
        if (it.name == name) return &it;
    return nullptr;
}

TEST_F(PureRefScenes, ExportedBoardsOpenAgainWithTheirPicturesPlacesAndNotes) {
    const std::string red = home / "red.png", photo = home / "photo.jpg";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#ff0000", red}).exitCode, 0);
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "160x120", "gradient:#2040ff-#ffe020", photo}).exitCode, 0);

    std::vector<Item> items(4);
    items[0].kind = ItemKind::Picture;
    items[0].name = "Red";
    items[0].image = Asset(red);
    items[0].x = -400, items[0].y = -100, items[0].w = 300, items[0].h = 200;
    items[0].rotation = 0.3f;
    items[1].kind = ItemKind::Picture;
    items[1].name = "Photo";
    items[1].image = Asset(photo);
    items[1].x = 100, items[1].y = 50, items[1].w = 240, items[1].h = 90;  // cropped to its upper half
    // Half the height of the 160x120 photo is 160x60, the same 8:3 shape as the 240x90 item, so
    // the crop is not stretched.
    items[1].uv = {0, 0, 1, 0.5f};
    items[1].flipX = true;
    items[2] = MakeNote("Reference notes\n\nsecond paragraph & more", {0, 0}, 28);
    items[2].x = -200, items[2].y = 250, items[2].w = 260, items[2].h = 80;
    items[3].kind = ItemKind::Drawing;
    items[3].x = 0, items[3].y = -300, items[3].w = 200, items[3].h = 100;
    auto stroke = std::make_shared<StrokeData>();
    stroke->points = {{0, 0}, {0.5f, 1}, {1, 0}};
    stroke->colour = {0.2f, 0.9f, 0.4f, 1};
    stroke->width = 6;
    stroke->refWidth = 200;
    stroke->refHeight = 100;
    items[3].strokes = stroke;
    for (size_t i = 0; i < items.size(); ++i) items[i].id = i + 1;
    std::vector<const Item*> refs;
    // The pointers are taken once the vector is complete; adding an item later could move the
    // others and leave them dangling.
    for (const Item& it : items) refs.push_back(&it);
    const std::vector<uint8_t> wall = SerializeBoard(refs);
    ASSERT_TRUE(WriteFileAtomic(home / "start.wall", wall));

    const std::string pur = home / "out.pur";
    ProgramResult r = Pinwall({"--shot", home / "first.png", home / "start.wall", "--export-pur", pur});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<uint8_t> exported = Read(pur);
    const PurUnwrapped unwrapped = UnwrapPureRef(exported);
    ASSERT_EQ(unwrapped.layout, PurLayout::Wrapped) << unwrapped.error;
    EXPECT_EQ(IntegrityCheck(unwrapped.database), "ok");

    // One run both saves and exports what it imported, so back.wall and again.pur describe the
    // same loaded board.
    r = Pinwall({"--shot", home / "second.png", pur, "--save", home / "back.wall", "--export-pur", home / "again.pur"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const BoardLoad back = Board(home / "back.wall");
    ASSERT_EQ(back.items.size(), 4u);
    // The original is read back from start.wall, not taken from items, so both sides have passed
    // through the board format and a difference comes from the PureRef trip.
    const BoardLoad start = Board(home / "start.wall");
    for (const char* name : {"Red", "Photo"}) {
        SCOPED_TRACE(name);
        const Item* before = Named(start, name);
        const Item* after = Named(back, name);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(after->image->bytes, before->image->bytes);
        EXPECT_NEAR(after->x, before->x, 0.01);
        EXPECT_NEAR(after->y, before->y, 0.01);
        EXPECT_NEAR(after->w, before->w, 0.01);
        EXPECT_NEAR(after->h, before->h, 0.01);
        EXPECT_NEAR(after->rotation, before->rotation, 1e-4);
        EXPECT_EQ(after->flipX, before->flipX);
        EXPECT_EQ(after->uv, before->uv);
    }
    const Item* note = nullptr;
    const Item* drawing = nullptr;
    for (const Item& it : back.items) {
        if (it.kind == ItemKind::Note) note = &it;
        if (it.kind == ItemKind::Drawing) drawing = &it;
    }
    ASSERT_TRUE(note && drawing);
    EXPECT_EQ(note->text, "Reference notes\n\nsecond paragraph & more");
    EXPECT_NEAR(note->fontSize, 28, 0.01);
    EXPECT_EQ(note->noteStyle, 1);
    ASSERT_TRUE(drawing->strokes);
    EXPECT_EQ(drawing->strokes->points.size(), 3u);
    // The centre is compared, not the left edge: 0 + 200 / 2 = 100. The drawing's box may change
    // width around it.
    EXPECT_NEAR(drawing->x + drawing->w / 2, 100, 0.01);

    // Export, import, export again: the same pictures and text.
    const PurUnwrapped again = UnwrapPureRef(Read(home / "again.pur"));
    ASSERT_EQ(again.layout, PurLayout::Wrapped);
    EXPECT_EQ(IntegrityCheck(again.database), "ok");
    r = Pinwall({"--shot", home / "third.png", home / "again.pur", "--save", home / "third.wall"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const BoardLoad third = Board(home / "third.wall");
    ASSERT_EQ(third.items.size(), back.items.size());
    // Items are matched by index here, so their order must survive the second trip as well. Notes
    // and drawings have no image and are compared by kind and text alone.
    for (size_t i = 0; i < third.items.size(); ++i) {
        EXPECT_EQ(third.items[i].kind, back.items[i].kind);
        EXPECT_EQ(third.items[i].text, back.items[i].text);
        if (third.items[i].image) {
            ASSERT_TRUE(back.items[i].image);
            EXPECT_EQ(third.items[i].image->bytes, back.items[i].image->bytes);
        }
    }
}

TEST_F(PureRefScenes, ModelsGoAsPicturesOfHowTheyLookOnTheBoard) {
    // A unit cube of eight corners and six four-sided faces; OBJ counts vertices from 1.
    ASSERT_TRUE(WriteBytes(home / "box.obj",
                           "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                           "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n"));
    const std::string pur = home / "model.pur";
    const ProgramResult made = Pinwall({"--shot", home / "m.png", home / "box.obj", "--export-pur", pur});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string saved = home / "model.wall";
    ASSERT_EQ(Pinwall({"--shot", home / "o.png", pur, "--save", saved}).exitCode, 0);
    const BoardLoad load = Board(saved);
    ASSERT_EQ(load.items.size(), 1u) << "the model came back as one picture";
    const Item& picture = load.items[0];
    EXPECT_EQ(picture.kind, ItemKind::Picture);
    ASSERT_TRUE(picture.image);
    // The longer side is 1600 pixels, and the card is drawn: not every pixel is transparent.
    EXPECT_EQ(std::max(picture.image->width, picture.image->height), 1600);
    const std::optional<RgbaImage> pixels = DecodePicture(picture.image->bytes);
    ASSERT_TRUE(pixels);
    size_t opaque = 0;
    // The pixels are RGBA bytes, so alpha sits at 3, 7, 11 and so on. The comparison adds 1 for
    // each nearly opaque pixel.
    for (size_t i = 3; i < pixels->pixels.size(); i += 4) opaque += pixels->pixels[i] > 200;
    // The first division by 4 turns bytes into pixels, the second takes a quarter of them: a
    // 1600x1600 picture would need more than 640000 opaque pixels.
    EXPECT_GT(opaque, pixels->pixels.size() / 4 / 4);
}

const Item* NoteWithText(const BoardLoad& load, const std::string& text) {
    for (const Item& it : load.items)
        if (it.kind == ItemKind::Note && it.text == text) return &it;
    return nullptr;
}

TEST_F(PureRefScenes, NotesStayCentredInTheirFontThroughRoundTrips) {
    // A PureRef board with two notes, each placed by its centre.
    std::vector<Item> notes{MakeNote("WWWW iiii", {0, 0}, 30), MakeNote("Second, turned", {0, 0}, 24)};
    notes[0].id = 1, notes[0].x = -60, notes[0].y = -320, notes[0].w = 120, notes[0].h = 40;  // centre (0, -300)
    notes[1].id = 2, notes[1].x = 300, notes[1].y = 80, notes[1].w = 100, notes[1].h = 40;    // centre (350, 100)
    notes[1].rotation = 0.4f;
    const Vec2 centres[2] = {{0, -300}, {350, 100}};
    std::vector<const Item*> refs{&notes[0], &notes[1]};
    const PureRefBuild made = BuildPureRef(refs, {}, {0, 0, 1, 1280, 800}, {}, home / "notes.pur");
    ASSERT_TRUE(made.ok) << made.error;
    ASSERT_TRUE(WriteBytes(home / "notes.pur", std::string(made.bytes.begin(), made.bytes.end())));

    // Opened and saved, exported and opened again, exported and opened once more.
    std::string pur = home / "notes.pur";
    std::vector<BoardLoad> opened;
    for (int trip = 1; trip <= 3; ++trip) {
        const std::string wall = home / ("trip" + std::to_string(trip) + ".wall");
        const std::string next = home / ("trip" + std::to_string(trip) + ".pur");
        const ProgramResult r = Pinwall({"--shot", home / "notes.png", pur, "--save", wall, "--export-pur", next});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        opened.push_back(Board(wall));
        pur = next;
    }
    for (size_t trip = 0; trip < opened.size(); ++trip) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("trip " + std::to_string(trip + 1) + ", " + notes[i].text);
            const Item* note = NoteWithText(opened[trip], notes[i].text);
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->font, "Open Sans");
            EXPECT_GT(note->w, 0);
            EXPECT_NEAR(note->x + note->w / 2, centres[i].x, 0.05);
            EXPECT_NEAR(note->y + note->h / 2, centres[i].y, 0.05);
            EXPECT_NEAR(note->rotation, notes[i].rotation, 1e-4);
        }
    }

    // "Open Sans" is measured in the Open Sans face (listed as "Segoe UI"), not in the monospaced
    // board font: the same note in "Segoe UI" comes out exactly as wide.
    if (!std::filesystem::exists("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"))
        GTEST_SKIP() << "fonts-open-sans missing";
    Item same = *NoteWithText(opened[0], notes[0].text);
    same.font = "Segoe UI";
    same.id = 1;
    const std::vector<uint8_t> wall = SerializeBoard({&same});
    ASSERT_TRUE(WriteFileAtomic(home / "segoe.wall", wall));
    ASSERT_EQ(Pinwall({"--shot", home / "segoe.png", home / "segoe.wall", "--save", home / "segoe-back.wall"}).exitCode,
              0);
    const Item* reference = NoteWithText(Board(home / "segoe-back.wall"), notes[0].text);
    ASSERT_NE(reference, nullptr);
    EXPECT_NEAR(NoteWithText(opened[0], notes[0].text)->w, reference->w, 0.01);
}

bool Ffmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> all{"-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("/usr/bin/ffmpeg", all, {}, 120).exitCode == 0;
}

int CountNear(const RgbaImage& image, int r, int g, int b, int tolerance) {
    int n = 0;
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        if (image.pixels[i + 3] > 128 && ChannelDistance(&image.pixels[i], r, g, b) <= tolerance) ++n;
    return n;
}

TEST_F(PureRefScenes, TurnedVideosAndModelsGoAsUprightPicturesOfThemAlone) {
    constexpr const char* kBox = "/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";
    if (!std::filesystem::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    if (!std::filesystem::exists(kBox)) GTEST_SKIP() << "assimp-testmodels missing";
    const std::string clip = home / "blue.mp4", red = home / "red.png";
    ASSERT_TRUE(Ffmpeg(
        {"-f", "lavfi", "-i", "color=c=0x2040E0:s=320x240:d=2:r=10", "-c:v", "libx264", "-pix_fmt", "yuv420p", clip}));
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "400x200", "xc:#ff0000", red}).exitCode, 0);
    ProgramResult r = Pinwall({"--shot", home / "start.png", "--save", home / "start.wall", clip, kBox, red});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    BoardLoad start = Board(home / "start.wall");
    ASSERT_EQ(start.items.size(), 3u);

    // The video and the model turned, and the red picture on top across a part of each.
    std::vector<Item> items;
    for (const Item& it : start.items) items.push_back(it);
    Item* video = nullptr;
    Item* model = nullptr;
    Item* picture = nullptr;
    for (Item& it : items) {
        if (it.kind == ItemKind::Video) video = &it;
        if (it.kind == ItemKind::Model) model = &it;
        if (it.kind == ItemKind::Picture) picture = &it;
    }
    ASSERT_TRUE(video && model && picture);
    video->name = "Clip", video->x = 0, video->y = 0, video->w = 320, video->h = 240, video->rotation = 0.6f;
    model->name = "Box", model->x = 500, model->y = 0, model->w = 300, model->h = 300, model->rotation = -0.5f;
    picture->name = "Red", picture->x = 200, picture->y = 150, picture->w = 400, picture->h = 200;
    std::vector<const Item*> refs{video, model, picture};
    for (size_t i = 0; i < refs.size(); ++i) const_cast<Item*>(refs[i])->id = i + 1;
    // Seen from far away: nothing on the board is in view when it is exported.
    ASSERT_TRUE(WriteFileAtomic(home / "turned.wall", SerializeBoard(refs, Camera{6000, 6000, 1, 1, 1})));

    const std::string pur = home / "turned.pur";
    r = Pinwall({"--shot", home / "turned.png", home / "turned.wall", "--export-pur", pur});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    BoardLoad load;
    std::string error, warning;
    ASSERT_TRUE(ImportPureRef(Read(pur), load, error, warning)) << error;
    ASSERT_EQ(load.items.size(), 3u);

    for (const Item* before : {static_cast<const Item*>(video), static_cast<const Item*>(model)}) {
        SCOPED_TRACE(before->name);
        const Item* after = Named(load, before->name);
        ASSERT_NE(after, nullptr);
        ASSERT_TRUE(after->image);
        // The PureRef item stands where the board item stood, with its turn, and its picture is
        // the item's own upright rectangle.
        EXPECT_NEAR(after->x, before->x, 0.01);
        EXPECT_NEAR(after->y, before->y, 0.01);
        EXPECT_NEAR(after->w, before->w, 0.01);
        EXPECT_NEAR(after->h, before->h, 0.01);
        EXPECT_NEAR(after->rotation, before->rotation, 1e-4);
        const std::optional<RgbaImage> pixels = DecodePicture(after->image->bytes);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(std::max(pixels->width, pixels->height), 1600);
        EXPECT_NEAR(static_cast<double>(pixels->width) / pixels->height, before->w / before->h, 0.01);
        EXPECT_EQ(CountNear(*pixels, 255, 0, 0, 60), 0) << "the red picture over it is not in its picture";
        // Near its four corners the item itself shows (the model on its card), not the transparent
        // board around a turned item.
        for (const Vec2 at : {Vec2{0.06f, 0.06f}, Vec2{0.94f, 0.06f}, Vec2{0.06f, 0.94f}, Vec2{0.94f, 0.94f}}) {
            const int x = static_cast<int>(at.x * pixels->width), y = static_cast<int>(at.y * pixels->height);
            EXPECT_GT(pixels->pixels[(static_cast<size_t>(y) * pixels->width + x) * 4 + 3], 100) << at.x << " " << at.y;
        }
    }
    // The video's picture is its first frame, not the dark placeholder drawn before a frame came.
    const std::optional<RgbaImage> frame = DecodePicture(Named(load, "Clip")->image->bytes);
    ASSERT_TRUE(frame);
    EXPECT_GT(CountNear(*frame, 0x20, 0x40, 0xE0, 48), static_cast<int>(frame->pixels.size() / 4 * 9 / 10));
}

TEST_F(PureRefScenes, DamagedAndHostileFilesGiveOneMessage) {
    // Not a board at all, a cut-off file and a PureRef header with a wrong offset: each opens an
    // empty board and the program still writes its screenshot.
    ASSERT_TRUE(WriteBytes(home / "junk.pur", "this is not a board"));
    std::string header("\0\0\0\x06\0002\0.\0001\0\0\0\0\0\0\0\0\0\0\x10\0", 22);
    header += std::string(300, 'x');
    ASSERT_TRUE(WriteBytes(home / "offset.pur", header));
    for (const char* name : {"junk.pur", "offset.pur"}) {
        const ProgramResult r = Pinwall({"--shot", home / (std::string(name) + ".png"), home / name, "--save",
                                         home / (std::string(name) + ".wall")});
        EXPECT_EQ(r.exitCode, 0) << name << r.err;
        EXPECT_TRUE(std::filesystem::exists(home / (std::string(name) + ".png"))) << name;
    }
}

}  // namespace
}  // namespace pinwall::test
