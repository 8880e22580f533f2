// Every entry of the context menus and every button of the item toolbar: each row of the tables
// below names the target and the selection that show it, and is chosen once on a board of real
// files (a PNG, a video, a 3D model) with its effect checked. The file dialogs answer through a
// stand-in for zenity on the PATH; the GL work (video frames) runs in a hidden window.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "app/app.h"
#include "app/command_table.h"
#include "app/context_menu_entries.h"
#include "board/stroke_data.h"
#include "editing/grouping.h"
#include "editing/note_style.h"
#include "editing/table_edits.h"
#include "formats/board_file.h"
#include "import/loader.h"
#include "media/picture/image_asset.h"
#include "media/picture/png_encode.h"
#include "media/video/video_asset.h"
#include "media/video/video_watch.h"
#include "platform/files.h"
#include "render/asset_activation.h"
#include "render/offscreen_target.h"
#include "support/item_fixtures.h"
#include "support/run_program.h"
#include "ui/clipboard.h"
#include "ui/fonts.h"
#include "ui/item_toolbar.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

namespace fs = std::filesystem;

// Folder for all files the tests read and write. The process id in its name keeps two runs apart.
// It is set in SetUp and removed in TearDown, so it is empty during static initialisation.
fs::path g_dir;
// Stays null when GLFW cannot start or cannot make the window. VideoShowsAFrame then returns false
// and the video cases fail on it.
GLFWwindow* g_gl = nullptr;
// True once SetUp has made clip.mp4. Without the clip the two table tests report a failure for
// each video row, and the test that compares menus with the table leaves the video target out.
bool g_video = false;

// A function and not a constant, because g_dir gets its value only when SetUp runs.
fs::path AnswerFile() { return g_dir / "answer.txt"; }

// What the stand-in dialog prints next: a path, or nothing (cancelled).
void Answer(const fs::path& path) { std::ofstream(AnswerFile(), std::ios::trunc) << path.string() << "\n"; }

// Calls done every 5 ms until it returns true or the time is over. The condition comes before the
// clock, so it runs at least once, and callers use it to move work along, such as polling a job or
// adopting loaded files.
bool Waited(const std::function<bool()>& done, int seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void WritePng(const fs::path& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            const bool half = x < w / 2;
            p[0] = half ? r : static_cast<uint8_t>(255 - r), p[1] = g, p[2] = half ? b : static_cast<uint8_t>(b / 2),
            p[3] = 255;
        }
    const std::vector<uint8_t> png = EncodePng(rgba.data(), w, h);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}

class MenuFiles : public ::testing::Environment {
public:
    void SetUp() override {
        // Tests of this file copy to and read from the X server's clipboard: one process at a time.
        lock_ =
            open((fs::temp_directory_path() / "pinwall-menu-tests.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock_ >= 0) flock(lock_, LOCK_EX);
        g_dir = fs::temp_directory_path() / ("pinwall-menus-" + std::to_string(getpid()));
        fs::create_directories(g_dir / "bin");
        fs::create_directories(g_dir / "out");
        WritePng(g_dir / "red.png", 96, 64, 230, 40, 40);
        WritePng(g_dir / "blue.png", 64, 96, 30, 60, 220);
        test::RunProgram("/usr/bin/convert",
                         {"-delay", "10", "-size", "32x32", "xc:red", "xc:blue", (g_dir / "anim.gif").string()});
        std::ofstream(g_dir / "cube.obj") << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                                             "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n";
        g_video = fs::exists("/usr/bin/ffmpeg") &&
                  test::RunProgram("/usr/bin/ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=96x64:rate=10",
                                                       "-t", "2", "-pix_fmt", "yuv420p", (g_dir / "clip.mp4").string()})
                          .exitCode == 0;
        // The dialogs run "zenity" from the PATH: this one prints the answer the test left.
        const fs::path zenity = g_dir / "bin/zenity";
        std::ofstream(zenity) << "#!/bin/sh\nexec cat \"" << AnswerFile().string() << "\"\n";
        fs::permissions(zenity, fs::perms::owner_all);
        // "Show source" opens the browser with xdg-open: this one notes the address it was given.
        const fs::path xdgOpen = g_dir / "bin/xdg-open";
        std::ofstream(xdgOpen) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (g_dir / "opened.txt").string()
                               << ".tmp\" && mv \"" << (g_dir / "opened.txt").string() << ".tmp\" \""
                               << (g_dir / "opened.txt").string() << "\"\n";
        fs::permissions(xdgOpen, fs::perms::owner_all);
        const std::string path = (g_dir / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
        setenv("PATH", path.c_str(), 1);
        if (glfwInit()) {
            g_gl = CreateHiddenGlWindow(64, 64, "menu tests");
        }
    }
    void TearDown() override {
        if (g_gl) glfwDestroyWindow(g_gl);
        glfwTerminate();
        std::error_code ec;
        fs::remove_all(g_dir, ec);
        if (lock_ >= 0) close(lock_);
    }

private:
    // -1 means not open, so TearDown closes a descriptor only if there is one.
    int lock_ = -1;
};
// Static initialisation registers the environment before the tests run. GoogleTest owns the object
// from then on and deletes it, so nothing here may. The variable exists to give the call a place
// at namespace level.
const auto* const g_files = ::testing::AddGlobalTestEnvironment(new MenuFiles);

// Runs the loader's job on the calling thread, so the item is complete on return and no waiting is
// needed. A failure is reported with the file and its error, and the test goes on with the item as
// it is.
Item Loaded(const fs::path& path) {
    LoadJob job;
    job.path = path.string();
    job.displaySize = 300;
    LoadResult r = ProcessLoadJob(job, 0, [](float) {});
    EXPECT_EQ(r.kind, LoadKind::Item) << path << ": " << r.error;
    return r.item;
}

enum class On {
    Board,
    Picture,
    Pictures,
    Grouped,
    Video,
    Model,
    Note,
    Drawing,
    Group,
    Table,
    Comment,
    Palette,
    Colour
};

// A board with one of everything, laid out in a window of 1600 x 900.
struct Scene {
    App app;
    // Ids, not pointers, because commands add and delete items. The video keeps 0 when there is no
    // clip, which VideoShowsAFrame takes as no video.
    uint64_t picture = 0, second = 0, video = 0, model = 0, note = 0, drawing = 0, group = 0, grouped = 0, table = 0,
             palette = 0, comment = 0, comment2 = 0;

    Scene() {
        app.win.width = 1600, app.win.height = 900;
        app.Active().board.camera.viewW = 1600, app.Active().board.camera.viewH = 900;
        app.Active().board.camera.x = 800, app.Active().board.camera.y = 450;  // the window shows (0, 0) to (1600, 900)
        Board& b = app.Active().board;
        auto place = [&](Item item, float x, float y) {
            item.x = x, item.y = y;
            return b.Add(std::move(item))->id;
        };
        picture = place(Loaded(g_dir / "red.png"), 0, 0);
        second = place(Loaded(g_dir / "blue.png"), 120, 0);
        model = place(Loaded(g_dir / "cube.obj"), 0, 400);
        Item n = MakeNote("Shopping list\nmilk", {0, 0}, 18);
        note = place(n, 400, 400);
        Item d = test::Box(ItemKind::Drawing, 0, 0, 40, 40);
        auto line = std::make_shared<StrokeData>();
        line->points = {{0, 0}, {1, 1}};
        d.strokes = line;
        drawing = place(d, 600, 400);
        Item g = test::Box(ItemKind::Group, 0, 0, 300, 200);
        g.name = "Faces";
        group = place(g, 800, 0);
        Item member = Loaded(g_dir / "blue.png");
        member.parent = group;
        grouped = place(member, 850, 50);
        Item t = test::Box(ItemKind::Table, 0, 0, 400, 300);
        t.columns = {0.5f};
        t.rows = {0.5f};
        table = place(t, 1200, 0);
        palette = b.Add(MakePalette(picture, {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}))->id;
        Item c = test::AsComment(MakeNote("Soften this edge", {0, 0}, 18), model, 1);
        comment = place(c, 350, 400);
        Item c2 = test::AsComment(MakeNote("Darker here", {0, 0}, 18), model, 2);
        comment2 = place(c2, 350, 460);
        if (g_video) video = place(Loaded(g_dir / "clip.mp4"), 0, 800);
        b.Normalize();
        app.Active().history = UndoHistory{};
        app.load.loader.Start();
    }

    Item& It(uint64_t id) { return *app.Active().board.Find(id); }
    bool Has(uint64_t id) { return app.Active().board.Find(id) != nullptr; }
    size_t Count(uint8_t kind) {
        size_t n = 0;
        for (const auto& p : app.Active().board.items) n += p->kind == kind;
        return n;
    }
    bool Said(const std::string& words) {
        for (const StatusMessage& m : app.status)
            if (m.text.find(words) != std::string::npos) return true;
        return false;
    }
    // Runs the background job that the command started to its end.
    bool JobDone() {
        const bool done = Waited([&] {
            PollJob(app.jobs, glfwGetTime());
            return !JobRunning(app.jobs);
        });
        PollJob(app.jobs, glfwGetTime());
        return done;
    }
    // The video plays and shows a frame: what the frame loop does for a video on screen.
    bool VideoShowsAFrame() {
        if (!video || !g_gl) return false;
        UpdateVideoWatchers(app.Active().board);
        return Waited([&] {
            ActivateArrivals(app.Active().board);
            UpdateVideoWatchers(app.Active().board);
            RefreshVideoTextures(app.Active().board);
            return It(video).video->texture.name != 0;
        });
    }
    uint64_t TargetOf(On on) {
        switch (on) {
            case On::Board:
                return 0;
            case On::Picture:
            case On::Pictures:
                return picture;
            case On::Grouped:
                return grouped;
            case On::Video:
                return video;
            case On::Model:
                return model;
            case On::Note:
                return note;
            case On::Drawing:
                return drawing;
            case On::Group:
                return group;
            case On::Table:
                return table;
            case On::Comment:
                return comment;
            case On::Palette:
            case On::Colour:
                return palette;
        }
        return 0;
    }
};

// The board's list runs from back to front, so a smaller index means further behind. If either id
// is missing the answer is false, and a deleted item cannot pass an order check.
bool IsBefore(const Board& b, uint64_t a, uint64_t c) {
    int ia = -1, ic = -1;
    for (size_t i = 0; i < b.items.size(); ++i) {
        if (b.items[i]->id == a) ia = static_cast<int>(i);
        if (b.items[i]->id == c) ic = static_cast<int>(i);
    }
    return ia >= 0 && ic >= 0 && ia < ic;
}

// Counts the regular files directly in the folder, not those in folders below it. A folder that
// does not exist gives 0 instead of an exception, so an export that wrote nothing shows up as a
// wrong count.
size_t FilesIn(const fs::path& dir) {
    size_t n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) n += e.is_regular_file();
    return n;
}

// The first n bytes, or the whole file when it is shorter. A file that cannot be read gives an
// empty string, which then fails the comparison with the expected signature.
std::string Head(const fs::path& file, size_t n) {
    const FileBytes f = ReadWholeFile(file.string());
    return f.ok ? std::string(f.bytes.begin(), f.bytes.begin() + std::min(n, f.bytes.size())) : std::string();
}

// One row of a menu and the proof that it works. The label is compared exactly, so it also fixes
// the text the user sees. Both functions get the same Scene: prepare runs before the menu is
// built, check after the row was chosen.
struct MenuCase {
    const char* label;  // the row as the menu shows it
    const char* child;  // the row of its submenu, or nullptr
    On on;
    std::function<void(Scene&)> prepare;  // state the row needs beyond the scene (may be empty)
    std::function<void(Scene&)> check;    // the effect of choosing it
};

// The entries for an item, in the menu's order, then the board's and a colour's.
std::vector<MenuCase> MenuCases() {
    const fs::path out = g_dir / "out";
    auto folder = [out](const char* name) {
        return [out, name](Scene&) {
            fs::create_directories(out / name);
            Answer(out / name);
        };
    };
    auto savesAs = [out](const char* name) { return [out, name](Scene&) { Answer(out / name); }; };
    auto twoPictures = [](Scene& s) { s.app.Active().selection = {s.picture, s.second}; };
    return {
        {"Move to group", "Faces", On::Picture, {}, [](Scene& s) { EXPECT_EQ(s.It(s.picture).parent, s.group); }},
        {"Move to group",
         "New group",
         On::Picture,
         {},
         [](Scene& s) {
             const uint64_t g = s.It(s.picture).parent;
             ASSERT_NE(g, 0u);
             EXPECT_NE(g, s.group);
             EXPECT_EQ(s.app.Active().ui.rename.renaming, g) << "the new group's name is being typed";
         }},
        {"Export", "Export this", On::Picture, folder("this"),
         [out](Scene& s) {
             ASSERT_TRUE(s.JobDone());
             EXPECT_EQ(FilesIn(out / "this"), 1u);
         }},
        {"Export", "Export selected", On::Pictures,
         [out](Scene& s) {
             s.app.Active().selection = {s.picture, s.second};
             fs::create_directories(out / "selected");
             Answer(out / "selected");
         },
         [out](Scene& s) {
             ASSERT_TRUE(s.JobDone());
             EXPECT_EQ(FilesIn(out / "selected"), 2u);
         }},
        {"Export", "Export group \"Faces\"", On::Grouped, folder("group"),
         [out](Scene& s) {
             ASSERT_TRUE(s.JobDone());
             EXPECT_EQ(FilesIn(out / "group"), 1u);
         }},
        {"Export", "Export all", On::Picture, folder("all"),
         [out](Scene& s) {
             ASSERT_TRUE(s.JobDone());
             // Two pictures, the model as .glb and the video; the grouped picture stays out.
             // The free pictures, the model as .glb, the video, and the group standing for its picture.
             EXPECT_EQ(FilesIn(out / "all"), g_video ? 5u : 4u);
         }},
        {"Shading", "Lit", On::Model, [](Scene& s) { s.It(s.model).shading = 2; },
         [](Scene& s) { EXPECT_EQ(s.It(s.model).shading, 0); }},
        {"Shading", "Clay", On::Model, {}, [](Scene& s) { EXPECT_EQ(s.It(s.model).shading, 1); }},
        {"Shading", "Normals", On::Model, {}, [](Scene& s) { EXPECT_EQ(s.It(s.model).shading, 2); }},
        {"Wireframe", nullptr, On::Model, {}, [](Scene& s) { EXPECT_TRUE(s.It(s.model).wireframe); }},
        {"Turntable", nullptr, On::Model, {}, [](Scene& s) { EXPECT_TRUE(s.It(s.model).turntable); }},
        {"Reset view", nullptr, On::Model,
         [](Scene& s) {
             Item& m = s.It(s.model);
             m.yaw = 2, m.pitch = -1, m.viewZoom = 3, m.panX = 0.2f, m.turntable = true;
         },
         [](Scene& s) {
             const Item& m = s.It(s.model);
             EXPECT_FLOAT_EQ(m.yaw, 0.6f);
             EXPECT_FLOAT_EQ(m.pitch, 0.35f);
             EXPECT_FLOAT_EQ(m.viewZoom, 1);
             EXPECT_FLOAT_EQ(m.panX, 0);
             EXPECT_FALSE(m.turntable);
         }},
        {"Pick colour", nullptr, On::Model, {}, [](Scene& s) { EXPECT_EQ(s.app.tool, Tool::ColourPicker); }},
        {"Export as .glb...", nullptr, On::Model, savesAs("cube.glb"),
         [out](Scene& s) {
             ASSERT_TRUE(s.JobDone());
             EXPECT_EQ(Head(out / "cube.glb", 4), "glTF");
         }},
        {"Play", nullptr, On::Video, [](Scene& s) { s.It(s.video).video->decoder->paused = true; },
         [](Scene& s) { EXPECT_FALSE(s.It(s.video).video->decoder->paused.load()); }},
        {"Pause", nullptr, On::Video, [](Scene& s) { s.It(s.video).video->decoder->paused = false; },
         [](Scene& s) { EXPECT_TRUE(s.It(s.video).video->decoder->paused.load()); }},
        {"Grab this frame as a picture",
         nullptr,
         On::Video,
         {},
         [](Scene& s) {
             EXPECT_EQ(s.Count(ItemKind::Picture), 4u);
             EXPECT_EQ(s.app.Active().history.undo.size(), 1u);
         }},
        {"Extract palette (this frame)",
         nullptr,
         On::Video,
         {},
         [](Scene& s) { EXPECT_FALSE(s.app.Active().board.PalettesOf(s.video).empty()); }},
        {"Crop", nullptr, On::Picture, {}, [](Scene& s) { EXPECT_EQ(s.app.Active().ui.crop.item, s.picture); }},
        {"Undo crop (whole picture)", nullptr, On::Picture,
         [](Scene& s) {
             s.It(s.picture).uv = {0.25f, 0, 1, 1};
         },
         [](Scene& s) { EXPECT_EQ(s.It(s.picture).uv, UvRect{}); }},
        {"Restore original", nullptr, On::Picture, [](Scene& s) { s.It(s.picture).image->optimised = true; },
         [](Scene& s) {
             ASSERT_TRUE(s.JobDone());
             EXPECT_FALSE(s.It(s.picture).image->optimised);
         }},
        {"Restore original sources", nullptr, On::Pictures,
         [](Scene& s) {
             s.app.Active().selection = {s.picture, s.second};
             s.It(s.picture).image->optimised = true;
             s.It(s.second).image->optimised = true;
         },
         [](Scene& s) {
             ASSERT_TRUE(s.JobDone());
             EXPECT_FALSE(s.It(s.picture).image->optimised);
             EXPECT_FALSE(s.It(s.second).image->optimised);
         }},
        {"Pick colour", nullptr, On::Picture, {}, [](Scene& s) { EXPECT_EQ(s.app.tool, Tool::ColourPicker); }},
        {"Extract palette", nullptr, On::Picture, [](Scene& s) { s.app.Active().board.Erase(s.palette); },
         [](Scene& s) {
             const std::vector<Item*> palettes = s.app.Active().board.PalettesOf(s.picture);
             ASSERT_EQ(palettes.size(), 1u);
             EXPECT_GE(palettes.front()->colours.size(), 2u) << "red and its pale half";
         }},
        {"Hide palette", nullptr, On::Picture, {}, [](Scene& s) { EXPECT_TRUE(s.It(s.palette).hidden); }},
        {"Show palette", nullptr, On::Picture, [](Scene& s) { s.It(s.palette).hidden = true; },
         [](Scene& s) { EXPECT_FALSE(s.It(s.palette).hidden); }},
        {"Export palette for Photoshop", nullptr, On::Picture, savesAs("red.aco"),
         [out](Scene&) { EXPECT_EQ(Head(out / "red.aco", 2), std::string("\0\1", 2)); }},
        {"Export palette for Adobe / Krita", nullptr, On::Picture, savesAs("red.ase"),
         [out](Scene&) { EXPECT_EQ(Head(out / "red.ase", 4), "ASEF"); }},
        {"Export palette for Blender / GIMP", nullptr, On::Picture, savesAs("red.gpl"),
         [out](Scene&) { EXPECT_EQ(Head(out / "red.gpl", 12), "GIMP Palette"); }},
        {"Find similar on this board",
         nullptr,
         On::Picture,
         {},
         [](Scene& s) {
             EXPECT_EQ(s.app.Active().similar.sourceId, s.picture);
             EXPECT_FALSE(s.app.Active().similar.results.empty());
         }},
        {"Show source", nullptr, On::Picture,
         [](Scene& s) {
             fs::remove(g_dir / "opened.txt");
             s.It(s.picture).image->sourcePath = "https://example.com/pics/red.png?x=1";
         },
         [](Scene& s) {
             std::string opened;
             EXPECT_TRUE(Waited([&] {
                 std::ifstream in(g_dir / "opened.txt");
                 opened.assign(std::istreambuf_iterator<char>(in), {});
                 return !opened.empty();
             }));
             EXPECT_EQ(opened, "https://example.com/pics/red.png?x=1");
             s.It(s.picture).image->sourcePath = (g_dir / "red.png").string();
         }},
        {"Find similar in all boards", nullptr, On::Picture, [](Scene& s) { s.app.library.entries.emplace_back(); },
         [](Scene& s) {
             EXPECT_TRUE(s.app.panels.libraryOpen);
             EXPECT_TRUE(s.app.libraryUi.mode) << "the library lists boards by likeness";
         }},
        {"Edit text", nullptr, On::Note, {}, [](Scene& s) { EXPECT_EQ(s.app.Active().ui.notes.noteId, s.note); }},
        {"Pulse", nullptr, On::Note, {}, [](Scene& s) { EXPECT_TRUE(s.It(s.note).pulse); }},
        {"Go to this comment", nullptr, On::Comment, [](Scene& s) { s.It(s.model).yaw = 2.5f; },
         [](Scene& s) {
             EXPECT_EQ(s.app.Active().comments.flight.modelId, s.model) << "the model turns to the comment";
         }},
        {"Mark as resolved", nullptr, On::Comment, {}, [](Scene& s) { EXPECT_TRUE(s.It(s.comment).mark->resolved); }},
        {"Reopen comment", nullptr, On::Comment,
         [](Scene& s) {
             auto mark = std::make_shared<ModelMark>(*s.It(s.comment).mark);
             mark->resolved = true;
             s.It(s.comment).mark = mark;
         },
         [](Scene& s) { EXPECT_FALSE(s.It(s.comment).mark->resolved); }},
        {"Use the current 3D view for it", nullptr, On::Comment, [](Scene& s) { s.It(s.model).yaw = 1.25f; },
         [](Scene& s) {
             EXPECT_FLOAT_EQ(s.It(s.comment).mark->yaw, 1.25f);
             EXPECT_TRUE(s.Said("Comment view updated"));
         }},
        {"Next comment",
         nullptr,
         On::Model,
         {},
         [](Scene& s) { EXPECT_EQ(s.app.Active().comments.flight.modelId, s.model); }},
        {"Resolve all comments",
         nullptr,
         On::Model,
         {},
         [](Scene& s) {
             EXPECT_TRUE(s.It(s.comment).mark->resolved);
             EXPECT_TRUE(s.It(s.comment2).mark->resolved);
         }},
        {"Rename group",
         nullptr,
         On::Group,
         {},
         [](Scene& s) { EXPECT_EQ(s.app.Active().ui.rename.renaming, s.group); }},
        {"Ungroup",
         nullptr,
         On::Group,
         {},
         [](Scene& s) {
             EXPECT_FALSE(s.Has(s.group));
             EXPECT_EQ(s.It(s.grouped).parent, 0u);
         }},
        {"Arrange contents", nullptr, On::Group,
         [](Scene& s) {
             Item member = Loaded(g_dir / "red.png");
             member.parent = s.group, member.x = 1000, member.y = 150;
             s.app.Active().board.Add(member);
         },
         [](Scene& s) { EXPECT_EQ(s.app.Active().history.undo.size(), 1u) << "one undo step moves the members"; }},
        {"Split row here", nullptr, On::Table,
         [](Scene& s) {
             s.app.Active().ui.menu.point = CameraToWindow(s.app.Active().board.camera, {1300, 60});
         },
         [](Scene& s) { EXPECT_EQ(s.It(s.table).rows.size(), 2u); }},
        {"Split column here", nullptr, On::Table,
         [](Scene& s) {
             s.app.Active().ui.menu.point = CameraToWindow(s.app.Active().board.camera, {1300, 60});
         },
         [](Scene& s) { EXPECT_EQ(s.It(s.table).columns.size(), 2u); }},
        {"Remove nearest row line", nullptr, On::Table, {}, [](Scene& s) { EXPECT_TRUE(s.It(s.table).rows.empty()); }},
        {"Remove nearest column line",
         nullptr,
         On::Table,
         {},
         [](Scene& s) { EXPECT_TRUE(s.It(s.table).columns.empty()); }},
        {"Dashed inner lines", nullptr, On::Table, {}, [](Scene& s) { EXPECT_TRUE(s.It(s.table).dashedInner); }},
        {"Group", nullptr, On::Pictures, twoPictures,
         [](Scene& s) {
             const uint64_t g = s.It(s.picture).parent;
             ASSERT_NE(g, 0u);
             EXPECT_EQ(s.It(s.second).parent, g);
         }},
        {"Remove from group", nullptr, On::Grouped, {}, [](Scene& s) { EXPECT_EQ(s.It(s.grouped).parent, 0u); }},
        {"Arrange as grid", nullptr, On::Pictures, twoPictures,
         [](Scene& s) {
             EXPECT_FLOAT_EQ(ItemCentre(s.It(s.picture)).y, ItemCentre(s.It(s.second)).y) << "one tidy row";
             EXPECT_EQ(s.app.Active().history.undo.size(), 1u);
         }},
        {"Normalize height", nullptr, On::Pictures, twoPictures,
         [](Scene& s) { EXPECT_FLOAT_EQ(s.It(s.picture).h, s.It(s.second).h); }},
        {"Normalize width", nullptr, On::Pictures, twoPictures,
         [](Scene& s) { EXPECT_FLOAT_EQ(s.It(s.picture).w, s.It(s.second).w); }},
        {"Normalize size", nullptr, On::Pictures, twoPictures,
         [](Scene& s) {
             EXPECT_NEAR(s.It(s.picture).w * s.It(s.picture).h, s.It(s.second).w * s.It(s.second).h, 1.0);
         }},
        {"Pin in place", nullptr, On::Picture, {}, [](Scene& s) { EXPECT_TRUE(s.It(s.picture).pinned); }},
        {"Unpin", nullptr, On::Picture, [](Scene& s) { s.It(s.picture).pinned = true; },
         [](Scene& s) { EXPECT_FALSE(s.It(s.picture).pinned); }},
        {"Lock 3D view", nullptr, On::Model, [](Scene& s) { s.It(s.model).turntable = true; },
         [](Scene& s) {
             EXPECT_TRUE(s.It(s.model).viewLocked);
             EXPECT_FALSE(s.It(s.model).turntable) << "locking stops the turntable";
         }},
        {"Greyscale",
         nullptr,
         On::Picture,
         {},
         [](Scene& s) {
             EXPECT_TRUE(s.It(s.picture).greyscale);
             EXPECT_TRUE(s.app.Active().doc.dirty) << "saved with the board";
             ASSERT_FALSE(s.app.Active().history.undo.empty());
             s.app.StepHistory(true);
             EXPECT_FALSE(s.It(s.picture).greyscale) << "one undo step";
         }},
        {"Copy",
         nullptr,
         On::Picture,
         {},
         [](Scene& s) {
             // The picture and the palette that follows it.
             ASSERT_EQ(s.app.clipboard.items.size(), 2u);
             EXPECT_EQ(s.app.clipboard.items.front().image, s.It(s.picture).image);
             EXPECT_EQ(s.app.clipboard.items.back().kind, ItemKind::Palette);
         }},
        {"Cut",
         nullptr,
         On::Note,
         {},
         [](Scene& s) {
             EXPECT_FALSE(s.Has(s.note));
             ASSERT_EQ(s.app.clipboard.items.size(), 1u);
             EXPECT_EQ(s.app.clipboard.items.front().text, "Shopping list\nmilk");
         }},
        {"Paste", nullptr, On::Note, [](Scene& s) { ASSERT_TRUE(s.app.CopySelection()); },
         [](Scene& s) { EXPECT_EQ(s.Count(ItemKind::Note), 4u) << "the note and a pasted copy, beside two comments"; }},
        {"Duplicate", nullptr, On::Drawing, {}, [](Scene& s) { EXPECT_EQ(s.Count(ItemKind::Drawing), 2u); }},
        {"Rotate 90\xC2\xB0 right",
         nullptr,
         On::Picture,
         {},
         [](Scene& s) { EXPECT_NEAR(s.It(s.picture).rotation, 1.5707963f, 1e-4); }},
        {"Flip horizontal", nullptr, On::Picture, {}, [](Scene& s) { EXPECT_TRUE(s.It(s.picture).flipX); }},
        {"Flip vertical", nullptr, On::Picture, {}, [](Scene& s) { EXPECT_TRUE(s.It(s.picture).flipY); }},
        {"Reset rotation and size", nullptr, On::Picture,
         [](Scene& s) {
             s.It(s.picture).rotation = 1;
             s.It(s.picture).w = 300, s.It(s.picture).h = 200;
         },
         [](Scene& s) {
             EXPECT_FLOAT_EQ(s.It(s.picture).rotation, 0);
             EXPECT_FLOAT_EQ(s.It(s.picture).w, 96) << "back to its pixel size";
         }},
        {"Export", "Export selection as picture...", On::Picture, savesAs("picture.jpg"),
         [out](Scene& s) {
             ASSERT_FALSE(s.app.dialogs.queue.empty());
             DialogRequest ask = s.app.dialogs.queue.front();
             s.app.dialogs.queue.pop_front();
             EXPECT_EQ(ask.title, "Export the selection as a picture");
             ask.onChosen(0);  // at the zoom of the view
             ASSERT_TRUE(s.JobDone());
             std::ifstream f(out / "picture.jpg", std::ios::binary);
             char head[2] = {};
             f.read(head, 2);
             EXPECT_EQ(static_cast<unsigned char>(head[0]), 0xFF) << "a JPEG by its name";
             EXPECT_EQ(static_cast<unsigned char>(head[1]), 0xD8);
         }},
        {"Bring to front",
         nullptr,
         On::Picture,
         {},
         [](Scene& s) {
             for (const auto& p : s.app.Active().board.items)
                 if (p->id != s.picture && p->attachedTo != s.picture)
                     EXPECT_TRUE(IsBefore(s.app.Active().board, p->id, s.picture)) << p->id;
         }},
        {"Send to back",
         nullptr,
         On::Table,
         {},
         [](Scene& s) { EXPECT_TRUE(IsBefore(s.app.Active().board, s.table, s.picture)); }},
        {"Zoom to this",
         nullptr,
         On::Picture,
         {},
         [](Scene& s) {
             ASSERT_TRUE(s.app.Active().flight.active);
             // The picture (centred at 48, 32) lands in the middle of what the bar and rail leave free.
             const Camera& cam = s.app.Active().board.camera;
             Camera to = cam;
             to.x = s.app.Active().flight.toX, to.y = s.app.Active().flight.toY, to.zoom = s.app.Active().flight.toZoom;
             const ViewInsets clear = s.app.ChromeInsets();
             EXPECT_GT(clear.top, 0);
             const Vec2 at = CameraToWindow(to, {48, 32});
             EXPECT_NEAR(at.x, 0.5f * (cam.viewW + clear.left), 0.01);
             EXPECT_NEAR(at.y, 0.5f * (cam.viewH + clear.top), 0.01);
         }},
        {"Delete", nullptr, On::Drawing, {}, [](Scene& s) { EXPECT_FALSE(s.Has(s.drawing)); }},
        {"Delete selected", nullptr, On::Pictures, twoPictures,
         [](Scene& s) { EXPECT_EQ(s.Count(ItemKind::Picture), 1u) << "the grouped picture is left"; }},
        {"Delete group and its contents",
         nullptr,
         On::Group,
         {},
         [](Scene& s) {
             EXPECT_FALSE(s.Has(s.group));
             EXPECT_FALSE(s.Has(s.grouped));
         }},

        // The board.
        {"Paste", nullptr, On::Board,
         [](Scene& s) {
             s.app.Active().selection = {s.drawing};
             ASSERT_TRUE(s.app.CopySelection());
             s.app.Active().selection.clear();
         },
         [](Scene& s) { EXPECT_EQ(s.Count(ItemKind::Drawing), 2u); }},
        {"Add files...", nullptr, On::Board, [](Scene&) { Answer(g_dir / "red.png"); },
         [](Scene& s) {
             ASSERT_TRUE(Waited([&] {
                 s.app.AdoptLoadResults();
                 return s.Count(ItemKind::Picture) == 4;
             })) << "the chosen file joins the board";
         }},
        {"Add note",
         nullptr,
         On::Board,
         {},
         [](Scene& s) {
             EXPECT_EQ(s.Count(ItemKind::Note), 4u);
             EXPECT_NE(s.app.Active().ui.notes.noteId, 0u);
         }},
        {"Draw", nullptr, On::Board, {}, [](Scene& s) { EXPECT_EQ(s.app.tool, Tool::Pen); }},
        {"Table", nullptr, On::Board, {}, [](Scene& s) { EXPECT_EQ(s.app.tool, Tool::Table); }},
        {"Undo", nullptr, On::Board,
         [](Scene& s) {
             s.app.Active().selection = {s.drawing};
             ASSERT_TRUE(RunCommand(s.app, CommandId::Delete));
         },
         [](Scene& s) { EXPECT_TRUE(s.Has(s.drawing)); }},
        {"Redo", nullptr, On::Board,
         [](Scene& s) {
             s.app.Active().selection = {s.drawing};
             ASSERT_TRUE(RunCommand(s.app, CommandId::Delete));
             ASSERT_TRUE(RunCommand(s.app, CommandId::Undo));
         },
         [](Scene& s) { EXPECT_FALSE(s.Has(s.drawing)); }},
        {"Save this view", nullptr, On::Board, {}, [](Scene& s) { EXPECT_EQ(s.app.Active().board.views.size(), 1u); }},
        {"Board library", nullptr, On::Board, {}, [](Scene& s) { EXPECT_TRUE(s.app.panels.libraryOpen); }},
        {"New board (tab)",
         nullptr,
         On::Board,
         {},
         [](Scene& s) {
             EXPECT_EQ(s.app.TabCount(), 2);
             EXPECT_TRUE(s.app.Active().board.items.empty()) << "the new tab is the active one";
         }},
        {"Open board / PureRef...", nullptr, On::Board,
         [out](Scene& s) {
             fs::create_directories(out);
             Answer(out / "saved.wall");
             ASSERT_TRUE(s.app.SaveToPath((out / "saved.wall").string(), nullptr));
             ASSERT_TRUE(s.JobDone());
             // A copy: the board that is open already would only be switched to.
             fs::copy_file(out / "saved.wall", out / "copy.wall", fs::copy_options::overwrite_existing);
             Answer(out / "copy.wall");
         },
         [out](Scene& s) {
             ASSERT_TRUE(Waited([&] {
                 s.app.AdoptLoadResults();
                 return s.app.TabCount() == 2 && !s.app.Active().board.items.empty();
             })) << "a board with items opens the file in a tab of its own";
             EXPECT_EQ(s.app.Active().board.items.size(), s.app.TabAt(0).board.items.size());

             EXPECT_EQ(s.app.Active().doc.path, (out / "copy.wall").string());
             // Saved again, the opened board writes exactly the opened file's items, none of the
             // board it was opened over.
             ASSERT_TRUE(s.app.SaveToPath((out / "resaved.wall").string(), nullptr));
             ASSERT_TRUE(s.JobDone());
             const auto itemsIn = [](const fs::path& path) {
                 const FileBytes file = ReadWholeFile(path.string());
                 BoardLoad load;
                 std::string message;
                 EXPECT_TRUE(file.ok && ParseBoard(file.bytes, load, message)) << path << message;
                 std::vector<std::string> items;
                 for (const Item& it : load.items)
                     items.push_back(std::to_string(static_cast<int>(it.kind)) + " " + it.name + " " +
                                     std::to_string(it.x) + " " + std::to_string(it.y));
                 return items;
             };
             const std::vector<std::string> opened = itemsIn(out / "copy.wall");
             EXPECT_FALSE(opened.empty());
             EXPECT_EQ(itemsIn(out / "resaved.wall"), opened);
         }},
        {"Save", nullptr, On::Board, savesAs("board.wall"),
         [out](Scene& s) {
             ASSERT_TRUE(s.JobDone());
             EXPECT_FALSE(s.app.Active().doc.dirty);
             EXPECT_EQ(s.app.Active().doc.path, (out / "board.wall").string());
             EXPECT_TRUE(fs::exists(out / "board.wall"));
         }},
        {"Save as...", nullptr, On::Board, savesAs("other.wall"),
         [out](Scene& s) {
             ASSERT_TRUE(s.JobDone());
             EXPECT_TRUE(fs::exists(out / "other.wall"));
         }},
        {"Export", "Export to PureRef (.pur)...", On::Board, savesAs("board.pur"),
         [out](Scene& s) {
             s.JobDone();
             EXPECT_GT(fs::exists(out / "board.pur") ? fs::file_size(out / "board.pur") : 0u, 1000u);
         }},
        {"Export", "Export board as picture...", On::Board, savesAs("board.png"),
         [out](Scene& s) {
             // It asks for the scale first: full size.
             ASSERT_FALSE(s.app.dialogs.queue.empty());
             DialogRequest ask = s.app.dialogs.queue.front();
             s.app.dialogs.queue.pop_front();
             EXPECT_EQ(ask.title, "Export the board as a picture");
             ASSERT_EQ(ask.buttons.size(), 3u);
             ask.onChosen(1);
             ASSERT_TRUE(s.JobDone());
             EXPECT_GT(fs::exists(out / "board.png") ? fs::file_size(out / "board.png") : 0u, 100u);
         }},
        {"Export", "Export all files...", On::Board, folder("allfiles"),
         [out](Scene& s) {
             ASSERT_TRUE(s.JobDone());
             EXPECT_EQ(FilesIn(out / "allfiles"), g_video ? 5u : 4u);
         }},
        {"Optimize scene...",
         nullptr,
         On::Board,
         {},
         [](Scene& s) { EXPECT_FALSE(s.app.dialogs.queue.empty()) << "it asks first"; }},
        {"Restore original sources", nullptr, On::Board, [](Scene& s) { s.It(s.second).image->optimised = true; },
         [](Scene& s) {
             ASSERT_TRUE(s.JobDone());
             EXPECT_FALSE(s.It(s.second).image->optimised);
         }},
        {"Fit all", nullptr, On::Board, [](Scene& s) { s.app.Active().selection = {s.picture}; },
         [](Scene& s) {
             EXPECT_TRUE(s.app.Active().selection.empty());
             EXPECT_TRUE(s.app.Active().flight.active || s.app.Active().board.camera.zoom != 1);
         }},
        {"Select all", nullptr, On::Board, {}, [](Scene& s) { EXPECT_GE(s.app.Active().selection.size(), 8u); }},
        {"Greyscale board",
         nullptr,
         On::Board,
         {},
         [](Scene& s) {
             EXPECT_TRUE(s.app.Active().greyscale);
             EXPECT_FALSE(s.app.Active().doc.dirty) << "a way of looking, not board data";
         }},
        {"Click-through",
         nullptr,
         On::Board,
         {},
         [](Scene& s) {
             EXPECT_TRUE(s.app.chrome.pinned);
             EXPECT_TRUE(s.app.settings.clickThrough);
         }},
        {"Settings", nullptr, On::Board, {}, [](Scene& s) { EXPECT_TRUE(s.app.panels.settingsOpen); }},
        {"Keyboard shortcuts", nullptr, On::Board, {}, [](Scene& s) { EXPECT_TRUE(s.app.panels.helpOpen); }},
        {"About Pinwall", nullptr, On::Board, {}, [](Scene& s) { EXPECT_TRUE(s.app.panels.aboutOpen); }},

        // A palette's colour (the first swatch, red).
        {"Copy HEX",
         nullptr,
         On::Colour,
         {},
         [](Scene& s) {
             EXPECT_TRUE(s.Said("copied"));
             EXPECT_EQ(ClipboardReadText(), "#FF0000");
         }},
        {"Copy RGB", nullptr, On::Colour, {}, [](Scene&) { EXPECT_EQ(ClipboardReadText(), "255, 0, 0"); }},
        {"Draw with this colour",
         nullptr,
         On::Colour,
         {},
         [](Scene& s) {
             EXPECT_EQ(s.app.tool, Tool::Pen);
             EXPECT_EQ(s.app.settings.penColor.g, 0);
             EXPECT_EQ(s.app.settings.penColor.r, 1);
         }},
        {"Export for Photoshop", nullptr, On::Colour, savesAs("swatch.aco"),
         [out](Scene&) { EXPECT_TRUE(fs::exists(out / "swatch.aco")); }},
        {"Export for Adobe / Krita", nullptr, On::Colour, savesAs("swatch.ase"),
         [out](Scene&) { EXPECT_TRUE(fs::exists(out / "swatch.ase")); }},
        {"Export for Blender / GIMP", nullptr, On::Colour, savesAs("swatch.gpl"),
         [out](Scene&) { EXPECT_TRUE(fs::exists(out / "swatch.gpl")); }},
        {"Detach palette", nullptr, On::Colour, {}, [](Scene& s) { EXPECT_EQ(s.It(s.palette).attachedTo, 0u); }},
        {"Hide palette", nullptr, On::Colour, {}, [](Scene& s) { EXPECT_TRUE(s.It(s.palette).hidden); }},
        {"Remove colour",
         nullptr,
         On::Colour,
         {},
         [](Scene& s) {
             ASSERT_EQ(s.It(s.palette).colours.size(), 2u);
             EXPECT_EQ(s.It(s.palette).colours.front().g, 1) << "red went, green is first";
         }},
        {"Delete palette", nullptr, On::Colour, {}, [](Scene& s) { EXPECT_FALSE(s.Has(s.palette)); }},
    };
}

// Finds a row by its exact label; if two rows had the same label, the first would win. The pointer
// leads into the given vector and is valid only as long as that vector is kept unchanged. A
// missing row gives null.
const CommandEntry* Row(const std::vector<CommandEntry>& entries, const std::string& label) {
    for (const CommandEntry& e : entries)
        if (e.row.label == label) return &e;
    return nullptr;
}

TEST(MenuEntries, EachEntryShowsForItsTargetAndDoesWhatItSays) {
    for (const MenuCase& c : MenuCases()) {
        const std::string name = std::string(c.label) + (c.child ? std::string(" > ") + c.child : "");
        SCOPED_TRACE(name);
        const bool needsVideo = c.on == On::Video;
        if (needsVideo && !g_video) {
            ADD_FAILURE() << "ffmpeg made no test video";
            continue;
        }
        Scene s;
        const uint64_t target = s.TargetOf(c.on);
        // What a right click on the target does to the selection.
        if (target && s.app.Active().selection.empty()) s.app.Active().selection = {target};
        if (c.on == On::Colour)
            s.app.Active().ui.menu.colourPalette = s.palette, s.app.Active().ui.menu.colourIndex = 0;
        if (needsVideo) ASSERT_TRUE(s.VideoShowsAFrame());
        std::remove(AnswerFile().c_str());
        if (c.prepare) c.prepare(s);
        if (::testing::Test::HasFatalFailure()) return;
        const std::vector<CommandEntry> entries = c.on == On::Board    ? BoardMenuEntries(s.app)
                                                  : c.on == On::Colour ? ColourMenuEntries(s.app, s.It(s.palette))
                                                                       : ItemMenuEntries(s.app, s.It(target));
        const CommandEntry* entry = Row(entries, c.label);
        if (!entry) {
            ADD_FAILURE() << "not in the menu";
            continue;
        }
        int child = -1;
        if (c.child) {
            for (size_t i = 0; i < entry->row.children.size(); ++i)
                if (entry->row.children[i].label == c.child) child = static_cast<int>(i);
            if (child < 0) {
                ADD_FAILURE() << "not in the submenu";
                continue;
            }
            EXPECT_TRUE(entry->row.children[static_cast<size_t>(child)].enabled);
        } else {
            EXPECT_TRUE(entry->row.enabled);
        }
        RunMenuEntry(s.app, *entry, child, c.on == On::Colour ? s.palette : target);
        c.check(s);
        if (::testing::Test::HasFatalFailure()) return;
        s.JobDone();
    }
}

struct ToolbarCase {
    const char* button;  // its label or tooltip
    On on;
    std::function<void(ToolbarAction&)> press;
    std::function<void(Scene&)> prepare;  // may be empty
    std::function<void(Scene&)> check;
};

std::vector<ToolbarCase> ToolbarCases() {
    const fs::path out = g_dir / "out";
    auto twoPictures = [](Scene& s) { s.app.Active().selection = {s.picture, s.second}; };
    auto cells = [](Scene& s) { return s.It(s.table).columns.size() * 10 + s.It(s.table).rows.size(); };
    return {
        {"Group", On::Pictures, [](ToolbarAction& a) { Ask(a, CommandId::Group); }, twoPictures,
         [](Scene& s) { EXPECT_NE(s.It(s.picture).parent, 0u); }},
        {"Arrange", On::Pictures, [](ToolbarAction& a) { Ask(a, CommandId::Arrange); }, twoPictures,
         [](Scene& s) { EXPECT_FLOAT_EQ(ItemCentre(s.It(s.picture)).y, ItemCentre(s.It(s.second)).y); }},
        {"Play / pause the GIF", On::Picture, [](ToolbarAction& a) { Ask(a, CommandId::PlayPause); },
         [](Scene& s) {
             Item gif = Loaded(g_dir / "anim.gif");
             gif.x = 300, gif.y = 0;
             gif.playing = false;
             s.picture = s.app.Active().board.Add(gif)->id;
             s.app.Active().selection = {s.picture};
         },
         [](Scene& s) { EXPECT_TRUE(s.It(s.picture).playing); }},
        {"Crop",
         On::Picture,
         [](ToolbarAction& a) { Ask(a, CommandId::Crop); },
         {},
         [](Scene& s) { EXPECT_EQ(s.app.Active().ui.crop.item, s.picture); }},
        {"Pick colour",
         On::Picture,
         [](ToolbarAction& a) { Ask(a, CommandId::PickColour); },
         {},
         [](Scene& s) { EXPECT_EQ(s.app.tool, Tool::ColourPicker); }},
        {"Extract palette", On::Picture, [](ToolbarAction& a) { Ask(a, CommandId::ExtractPalette); },
         [](Scene& s) { s.app.Active().board.Erase(s.palette); },
         [](Scene& s) { EXPECT_EQ(s.app.Active().board.PalettesOf(s.picture).size(), 1u); }},
        {"Hide the palette",
         On::Picture,
         [](ToolbarAction& a) { Ask(a, CommandId::TogglePalette); },
         {},
         [](Scene& s) { EXPECT_TRUE(s.It(s.palette).hidden); }},
        {"Export the palette (.gpl)", On::Picture, [](ToolbarAction& a) { Ask(a, CommandId::ExportPaletteGpl); },
         [out](Scene&) { Answer(out / "bar.gpl"); },
         [out](Scene&) { EXPECT_EQ(Head(out / "bar.gpl", 12), "GIMP Palette"); }},
        {"Similar",
         On::Picture,
         [](ToolbarAction& a) { Ask(a, CommandId::FindSimilar); },
         {},
         [](Scene& s) { EXPECT_EQ(s.app.Active().similar.sourceId, s.picture); }},
        {"Find boards in your library with similar pictures", On::Picture,
         [](ToolbarAction& a) { Ask(a, CommandId::FindSimilarInLibrary); },
         [](Scene& s) { s.app.library.entries.emplace_back(); }, [](Scene& s) { EXPECT_TRUE(s.app.libraryUi.mode); }},
        {"Lit",
         On::Model,
         [](ToolbarAction& a) { Ask(a, CommandId::Lit); },
         {},
         [](Scene& s) { EXPECT_EQ(s.It(s.model).shading, 0); }},
        {"Clay",
         On::Model,
         [](ToolbarAction& a) { Ask(a, CommandId::Clay); },
         {},
         [](Scene& s) { EXPECT_EQ(s.It(s.model).shading, 1); }},
        {"Normals",
         On::Model,
         [](ToolbarAction& a) { Ask(a, CommandId::Normals); },
         {},
         [](Scene& s) { EXPECT_EQ(s.It(s.model).shading, 2); }},
        {"Wireframe",
         On::Model,
         [](ToolbarAction& a) { Ask(a, CommandId::Wireframe); },
         {},
         [](Scene& s) { EXPECT_TRUE(s.It(s.model).wireframe); }},
        {"Turntable",
         On::Model,
         [](ToolbarAction& a) { Ask(a, CommandId::Turntable); },
         {},
         [](Scene& s) { EXPECT_TRUE(s.It(s.model).turntable); }},
        {"Reset view", On::Model, [](ToolbarAction& a) { Ask(a, CommandId::ResetView); },
         [](Scene& s) { s.It(s.model).yaw = 2; }, [](Scene& s) { EXPECT_FLOAT_EQ(s.It(s.model).yaw, 0.6f); }},
        {"Lock the 3D view",
         On::Model,
         [](ToolbarAction& a) { Ask(a, CommandId::LockView); },
         {},
         [](Scene& s) { EXPECT_TRUE(s.It(s.model).viewLocked); }},
        {"Smaller",
         On::Note,
         [](ToolbarAction& a) { Ask(a, CommandId::SmallerText); },
         {},
         [](Scene& s) { EXPECT_LT(s.It(s.note).fontSize, 18); }},
        {"Bigger",
         On::Note,
         [](ToolbarAction& a) { Ask(a, CommandId::BiggerText); },
         {},
         [](Scene& s) { EXPECT_GT(s.It(s.note).fontSize, 18); }},
        {"Size field",
         On::Note,
         [](ToolbarAction& a) { Ask(a, CommandId::NoteTextSize, {.number = 40, .firstChange = true}); },
         {},
         [](Scene& s) { EXPECT_FLOAT_EQ(s.It(s.note).fontSize, 40); }},
        {"Font",
         On::Note,
         [](ToolbarAction& a) { Ask(a, CommandId::NoteFont, {.text = "Serif"}); },
         {},
         [](Scene& s) { EXPECT_EQ(s.It(s.note).font, "Serif"); }},
        {"Centre",
         On::Note,
         [](ToolbarAction& a) { Ask(a, CommandId::AlignCentre); },
         {},
         [](Scene& s) { EXPECT_EQ(s.It(s.note).align, 1); }},
        {"Text colour",
         On::Note,
         [](ToolbarAction& a) {
             Ask(a, CommandId::NoteInk, {.colour = {1, 0, 0, 1}, .firstChange = true});
         },
         {},
         [](Scene& s) {
             EXPECT_EQ(s.It(s.note).ink, (Rgba{1, 0, 0, 1}));
         }},
        {"Card colour",
         On::Note,
         [](ToolbarAction& a) {
             Ask(a, CommandId::NoteFillPreset, {.colour = {0, 0, 1, 1}});
         },
         {},
         [](Scene& s) { EXPECT_EQ(s.It(s.note).fill.b, 1); }},
        {"Pulse",
         On::Note,
         [](ToolbarAction& a) { Ask(a, CommandId::Pulse); },
         {},
         [](Scene& s) { EXPECT_TRUE(s.It(s.note).pulse); }},
        {"Group name",
         On::Group,
         [](ToolbarAction& a) {
             Ask(a, CommandId::GroupName, {.text = "Faces", .firstChange = true});
             Ask(a, CommandId::GroupName, {.text = "Heads"});
         },
         {},
         [](Scene& s) {
             EXPECT_EQ(s.It(s.group).name, "Heads");
             EXPECT_EQ(s.app.Active().history.undo.size(), 1u);
         }},
        {"Group colour swatch",
         On::Group,
         [](ToolbarAction& a) { Ask(a, CommandId::GroupColour, {.colour = kGroupColourPresets[3]}); },
         {},
         [](Scene& s) { EXPECT_EQ(s.It(s.group).fill, kGroupColourPresets[3]); }},
        {"Group colour: a calm one is picked at random, change it here",
         On::Group,
         [](ToolbarAction& a) {
             Ask(a, CommandId::GroupCustomColour, {.startOnly = true});
             Ask(a, CommandId::GroupCustomColour, {.colour = {0.2f, 0.8f, 0.4f, 1}});
         },
         {},
         [](Scene& s) {
             EXPECT_NE(s.It(s.group).fill, (Rgba{0.16f, 0.17f, 0.19f, 0.96f}));
             EXPECT_EQ(s.app.Active().history.undo.size(), 1u);
         }},
        {"Ungroup",
         On::Group,
         [](ToolbarAction& a) { Ask(a, CommandId::Ungroup); },
         {},
         [](Scene& s) { EXPECT_FALSE(s.Has(s.group)); }},
        {"Lay out the references of this group as tidy rows", On::Group,
         [](ToolbarAction& a) { Ask(a, CommandId::ArrangeContents); },
         [](Scene& s) {
             Item member = Loaded(g_dir / "red.png");
             member.parent = s.group, member.x = 1000, member.y = 150;
             s.app.Active().board.Add(member);
         },
         [](Scene& s) { EXPECT_EQ(s.app.Active().history.undo.size(), 1u); }},
        {"Columns more",
         On::Table,
         [](ToolbarAction& a) { Ask(a, CommandId::MoreColumns); },
         {},
         [cells](Scene& s) { EXPECT_EQ(cells(s), 21u); }},
        {"Columns less",
         On::Table,
         [](ToolbarAction& a) { Ask(a, CommandId::FewerColumns); },
         {},
         [cells](Scene& s) { EXPECT_EQ(cells(s), 1u); }},
        {"Rows more",
         On::Table,
         [](ToolbarAction& a) { Ask(a, CommandId::MoreRows); },
         {},
         [cells](Scene& s) { EXPECT_EQ(cells(s), 12u); }},
        {"Rows less",
         On::Table,
         [](ToolbarAction& a) { Ask(a, CommandId::FewerRows); },
         {},
         [cells](Scene& s) { EXPECT_EQ(cells(s), 10u); }},
        {"Dashed inner lines",
         On::Table,
         [](ToolbarAction& a) { Ask(a, CommandId::DashedInnerLines); },
         {},
         [](Scene& s) { EXPECT_TRUE(s.It(s.table).dashedInner); }},
        {"Rounded corners",
         On::Table,
         [](ToolbarAction& a) { Ask(a, CommandId::RoundedCorners); },
         {},
         [](Scene& s) { EXPECT_GT(s.It(s.table).cornerRadius, 0); }},
        {"Make rows and columns even", On::Table, [](ToolbarAction& a) { Ask(a, CommandId::EvenCells); },
         [](Scene& s) { s.It(s.table).columns = {0.2f}; },
         [](Scene& s) { EXPECT_FLOAT_EQ(s.It(s.table).columns.at(0), 0.5f); }},
        {"Thinner lines",
         On::Table,
         [](ToolbarAction& a) { Ask(a, CommandId::ThinnerLines); },
         {},
         [](Scene& s) { EXPECT_LT(s.It(s.table).lineWidth, 3); }},
        {"Thicker lines",
         On::Table,
         [](ToolbarAction& a) { Ask(a, CommandId::ThickerLines); },
         {},
         [](Scene& s) { EXPECT_GT(s.It(s.table).lineWidth, 3); }},
        {"Line colour",
         On::Table,
         [](ToolbarAction& a) { Ask(a, CommandId::TableLineColour, {.colour = kTableColourPresets[2]}); },
         {},
         [](Scene& s) { EXPECT_EQ(s.It(s.table).lineColour, kTableColourPresets[2]); }},
        {"Previous frame",
         On::Video,
         [](ToolbarAction& a) { Ask(a, CommandId::PreviousFrame); },
         {},
         [](Scene& s) { EXPECT_TRUE(s.It(s.video).video->decoder->paused.load()) << "stepping pauses"; }},
        {"Play / pause", On::Video, [](ToolbarAction& a) { Ask(a, CommandId::PlayPause); },
         [](Scene& s) { s.It(s.video).video->decoder->paused = true; },
         [](Scene& s) { EXPECT_FALSE(s.It(s.video).video->decoder->paused.load()); }},
        {"Next frame",
         On::Video,
         [](ToolbarAction& a) { Ask(a, CommandId::NextFrame); },
         {},
         [](Scene& s) { EXPECT_TRUE(s.It(s.video).video->decoder->paused.load()); }},
        {"Seek slider",
         On::Video,
         [](ToolbarAction& a) { Ask(a, CommandId::Seek, {.number = 1.5f}); },
         {},
         [](Scene& s) {
             EXPECT_TRUE(Waited([&] { return std::abs(s.It(s.video).video->decoder->position.load() - 1.5) < 0.3; }))
                 << s.It(s.video).video->decoder->position.load();
         }},
        {"Crop the video",
         On::Video,
         [](ToolbarAction& a) { Ask(a, CommandId::Crop); },
         {},
         [](Scene& s) { EXPECT_EQ(s.app.Active().ui.crop.item, s.video); }},
        {"Frame",
         On::Video,
         [](ToolbarAction& a) { Ask(a, CommandId::GrabFrame); },
         {},
         [](Scene& s) { EXPECT_EQ(s.Count(ItemKind::Picture), 4u); }},
        {"Pick colours from the frame",
         On::Video,
         [](ToolbarAction& a) { Ask(a, CommandId::PickColour); },
         {},
         [](Scene& s) { EXPECT_EQ(s.app.tool, Tool::ColourPicker); }},
        {"Extract the main colours of the current frame",
         On::Video,
         [](ToolbarAction& a) { Ask(a, CommandId::ExtractPaletteFrame); },
         {},
         [](Scene& s) { EXPECT_EQ(s.app.Active().board.PalettesOf(s.video).size(), 1u); }},
        {"Copy all HEX codes",
         On::Palette,
         [](ToolbarAction& a) { Ask(a, CommandId::CopyAllHex); },
         {},
         [](Scene&) { EXPECT_EQ(ClipboardReadText(), "#FF0000\n#00FF00\n#0000FF\n"); }},
        {"Hide this palette",
         On::Palette,
         [](ToolbarAction& a) { Ask(a, CommandId::TogglePalette); },
         {},
         [](Scene& s) { EXPECT_TRUE(s.It(s.palette).hidden); }},
        {"Detach",
         On::Palette,
         [](ToolbarAction& a) { Ask(a, CommandId::DetachPalette); },
         {},
         [](Scene& s) { EXPECT_EQ(s.It(s.palette).attachedTo, 0u); }},
        {"Attach", On::Palette, [](ToolbarAction& a) { Ask(a, CommandId::AttachPalette); },
         [](Scene& s) { s.It(s.palette).attachedTo = 0; }, [](Scene& s) { EXPECT_NE(s.It(s.palette).attachedTo, 0u); }},
        {"Export the palette (.aco)", On::Palette, [](ToolbarAction& a) { Ask(a, CommandId::ExportPaletteAco); },
         [out](Scene&) { Answer(out / "own.aco"); }, [out](Scene&) { EXPECT_TRUE(fs::exists(out / "own.aco")); }},
        {"Delete",
         On::Palette,
         [](ToolbarAction& a) { Ask(a, CommandId::Delete); },
         {},
         [](Scene& s) { EXPECT_FALSE(s.Has(s.palette)); }},
    };
}

ToolbarKind KindFor(On on) {
    switch (on) {
        case On::Pictures:
            return ToolbarKind::Selection;
        case On::Picture:
            return ToolbarKind::Picture;
        case On::Model:
            return ToolbarKind::Model;
        case On::Video:
            return ToolbarKind::Video;
        case On::Note:
            return ToolbarKind::Note;
        case On::Group:
            return ToolbarKind::Group;
        case On::Table:
            return ToolbarKind::Table;
        case On::Palette:
            return ToolbarKind::Palette;
        default:
            return ToolbarKind::None;
    }
}

TEST(ToolbarButtons, EachButtonShowsForItsSelectionAndDoesWhatItSays) {
    for (const ToolbarCase& c : ToolbarCases()) {
        SCOPED_TRACE(c.button);
        if (c.on == On::Video && !g_video) {
            ADD_FAILURE() << "ffmpeg made no test video";
            continue;
        }
        Scene s;
        const uint64_t target = s.TargetOf(c.on);
        s.app.Active().selection = {target};
        if (c.on == On::Video) ASSERT_TRUE(s.VideoShowsAFrame());
        std::remove(AnswerFile().c_str());
        if (c.prepare) c.prepare(s);
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(ToolbarKindFor(s.app.Active().board, s.app.Active().selection), KindFor(c.on));
        ToolbarAction act;
        c.press(act);
        s.app.ApplyItemToolbar(s.app.Active().selection.front(), act);
        c.check(s);
        if (::testing::Test::HasFatalFailure()) return;
        s.JobDone();
    }
}

// A button of the bar runs its row as keys and menus do, through the row's enabled test: the
// library search waits for boards in the library, and crop is refused while clicks pass through.
TEST(ToolbarButtons, RunTheirRowsOnlyWhenTheRowsAreEnabled) {
    Scene s;
    s.app.Active().selection = {s.picture};
    s.app.chrome.pinned = true;
    ToolbarAction act;
    Ask(act, CommandId::Crop);
    Ask(act, CommandId::FindSimilarInLibrary);
    s.app.ApplyItemToolbar(s.picture, act);
    EXPECT_FALSE(Cropping(s.app.Active().ui.crop)) << "no crop while clicks pass through";
    EXPECT_FALSE(s.app.libraryUi.mode) << "no library search without boards";
    s.app.chrome.pinned = false;
    s.app.ApplyItemToolbar(s.picture, act);
    EXPECT_TRUE(Cropping(s.app.Active().ui.crop));
}

// The bars drawn for real, each control under the pointer in turn pressed and dragged a little:
// every control either asks for commands that have rows of the table, enabled for the item the
// bar shows, or opens a menu or flyout whose rows do the same. A button added without a command
// fails here.
struct DrawnBar {
    ImGuiContext* before;
    ImGuiContext* context;
    const FontSet* fonts;
    ToolbarState state;
    double now = 1;

    DrawnBar(ImFontAtlas* atlas, const FontSet* f)
        : before(ImGui::GetCurrentContext()), context(ImGui::CreateContext(atlas)), fonts(f) {
        ImGui::SetCurrentContext(context);
        ImGui::GetIO().IniFilename = nullptr;
    }
    ~DrawnBar() {
        ImGui::DestroyContext(context);
        ImGui::SetCurrentContext(before);
    }

    ToolbarAction Frame(Scene& s, ImVec2 mouse, bool down, float dt = 1 / 60.0f) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {1600, 900};
        io.DeltaTime = dt;
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        now += dt;
        ImGui::NewFrame();
        UiContext ui;
        ui.fonts = fonts, ui.s = 1, ui.dt = dt, ui.now = now;
        Item* item = SelectedItems(s.app.Active().board, s.app.Active().selection).front();
        ToolbarView view;
        view.kind = ToolbarKindFor(s.app.Active().board, s.app.Active().selection);
        view.item = item;
        if (item->kind == ItemKind::Video) {
            view.canPlay = true;
            view.duration = item->video->duration;
            view.position = 0.5 * view.duration;  // a press at either end of the slider moves it
        }
        for (const Item* p : s.app.Active().board.PalettesOf(item->id)) {
            view.palette = p;
            break;
        }
        if (item->kind == ItemKind::Group) view.groupName = &item->name;
        view.note.boardFontName = "Board";
        const Rect box = *SelectionOnScreen(s.app.Active().board, s.app.Active().selection);
        ToolbarAction act = DrawItemToolbar(ui, state, view, box, 1600, 900);
        ImGui::EndFrame();
        return act;
    }
    // Whatever is open closes: a click away, then time for a flyout to go.
    void Close(Scene& s, ImVec2 away) {
        Frame(s, away, true);
        Frame(s, away, false);
        Frame(s, away, false, 1);
        Frame(s, away, false);
    }
    // The popup or flyout open, or none.
    ImGuiWindow* Opened() const {
        if (context->OpenPopupStack.Size > 0) return context->OpenPopupStack.back().Window;
        for (ImGuiWindow* w : context->Windows)
            if (w->WasActive && std::string_view(w->Name).starts_with("##flyout_")) return w;
        return nullptr;
    }
};

// What the controls under the pointer asked for, checked against the table for the bar's item.
void ExpectRows(const ToolbarAction& asked, Scene& s, uint64_t target, const std::string& where) {
    for (const CommandRequest& r : asked.requests) {
        const Command& row = CommandById(r.id);
        EXPECT_EQ(row.id, r.id) << where << " asks for a command without a row";
        EXPECT_TRUE(row.enabled(s.app, target)) << row.label << " asked for by " << where << " where it cannot run";
    }
}

TEST(ToolbarButtons, EveryControlOnTheBarsAsksForACommandOfTheTable) {
    ImGuiContext* builder = ImGui::CreateContext();
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    FontSet fonts;
    ASSERT_TRUE(BuildFonts(fonts, 1));
    struct BarCase {
        On on;
        size_t fewestControls;  // what the bar shows at least, so that the scan cannot miss them all
    } cases[] = {{On::Pictures, 2}, {On::Picture, 7}, {On::Model, 8},  {On::Video, 9},
                 {On::Note, 9},     {On::Group, 10},  {On::Table, 15}, {On::Palette, 5}};
    for (const BarCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.on));
        if (c.on == On::Video && !g_video) {
            ADD_FAILURE() << "ffmpeg made no test video";
            continue;
        }
        Scene s;
        const uint64_t target = s.TargetOf(c.on);
        s.app.Active().selection = c.on == On::Pictures ? Selection{s.picture, s.second} : Selection{target};
        if (c.on == On::Video) ASSERT_TRUE(s.VideoShowsAFrame());
        DrawnBar bar(atlas, &fonts);
        const ImVec2 away{5, 895};
        for (int frame = 0; frame < 4; ++frame) bar.Frame(s, away, false);  // measured, then placed
        ImGuiWindow* window = ImGui::FindWindowByName("##itemtoolbar");
        ASSERT_TRUE(window);
        const ImVec2 at = window->Pos, size = window->Size;
        const float y = at.y + 0.5f * size.y;
        std::set<ImGuiID> controls;
        for (float x = at.x + 1; x < at.x + size.x - 1; x += 2) {
            ToolbarAction asked = bar.Frame(s, {x, y}, false);
            const ImGuiID control = bar.context->HoveredId;
            if (control == 0 || bar.context->HoveredIdDisabled || !controls.insert(control).second) continue;
            // A flyout that the way here opened goes first; resting on this control opens its own.
            if (bar.Opened()) {
                bar.Close(s, away);
                asked = bar.Frame(s, {x, y}, false);
            }
            // Pressed, dragged by 4 (a drag field changes only when dragged) and let go.
            for (const ToolbarAction& a :
                 {bar.Frame(s, {x, y}, true), bar.Frame(s, {x + 4, y}, true), bar.Frame(s, {x + 4, y}, false)})
                asked.requests.insert(asked.requests.end(), a.requests.begin(), a.requests.end());
            const std::string where = "the control at " + std::to_string(static_cast<int>(x - at.x));
            ImGuiWindow* opened = bar.Opened();
            EXPECT_TRUE(!asked.requests.empty() || opened) << where << " asks for nothing";
            ExpectRows(asked, s, target, where);
            // The rows of the menu or flyout it opened, top to bottom through the middle, each pressed
            // with the menu opened again as the bar's control opens it.
            if (opened) {
                // Measured once it has been laid out.
                bar.Frame(s, {x, y}, false);
                bar.Frame(s, {x, y}, false);
                opened = bar.Opened();
                ASSERT_TRUE(opened);
                const ImVec2 menuAt = opened->Pos, menuSize = opened->Size;
                const float mx = menuAt.x + 0.5f * menuSize.x;
                std::set<ImGuiID> rows;
                for (float my = menuAt.y + 1; my < menuAt.y + menuSize.y - 1; my += 2) {
                    if (!bar.Opened()) {
                        bar.Frame(s, {x, y}, false);
                        if (!bar.Opened()) bar.Frame(s, {x, y}, true), bar.Frame(s, {x, y}, false);
                    }
                    ImGuiWindow* menu = bar.Opened();
                    if (!menu) break;
                    ToolbarAction chose = bar.Frame(s, {mx, my}, false);
                    const ImGuiID row = bar.context->HoveredId;
                    if (row == 0 || bar.context->HoveredIdDisabled || !rows.insert(row).second) continue;
                    const float heightBefore = menu->Size.y;
                    for (const ToolbarAction& a :
                         {bar.Frame(s, {mx, my}, true), bar.Frame(s, {mx, my}, false), bar.Frame(s, {mx, my}, false)})
                        chose.requests.insert(chose.requests.end(), a.requests.begin(), a.requests.end());
                    // A row may show or hide more of its flyout (the custom picker) instead of asking.
                    const bool resized = bar.Opened() == menu && menu->Size.y != heightBefore;
                    const std::string inMenu = where + "'s row at " + std::to_string(static_cast<int>(my - menuAt.y));
                    EXPECT_TRUE(!chose.requests.empty() || resized) << inMenu << " asks for nothing";
                    ExpectRows(chose, s, target, inMenu);
                }
                EXPECT_FALSE(rows.empty()) << where << " opened an empty menu";
            }
            bar.Close(s, away);
        }
        EXPECT_GE(controls.size(), c.fewestControls);
    }
    ImGui::DestroyContext(builder);
}

TEST(ToolbarButtons, ADrawingHasNone) {
    Scene s;
    s.app.Active().selection = {s.drawing};
    EXPECT_EQ(ToolbarKindFor(s.app.Active().board, s.app.Active().selection), ToolbarKind::None);
}

// Whatever a menu shows on the scene is a row of the table above: nothing is listed untested.
TEST(MenuEntries, EveryEntryTheMenusShowIsInTheTable) {
    std::set<std::string> tested;
    for (const MenuCase& c : MenuCases())
        tested.insert(std::string(c.label) + (c.child ? std::string(" > ") + c.child : ""));
    for (On on : {On::Board, On::Picture, On::Pictures, On::Grouped, On::Video, On::Model, On::Note, On::Drawing,
                  On::Group, On::Table, On::Comment, On::Palette, On::Colour}) {
        if (on == On::Video && !g_video) continue;
        Scene s;
        const uint64_t target = s.TargetOf(on);
        s.app.Active().selection = on == On::Pictures ? Selection{s.picture, s.second}
                                   : target           ? Selection{target}
                                                      : Selection{};
        s.app.Active().ui.menu.colourPalette = s.palette, s.app.Active().ui.menu.colourIndex = 0;
        const std::vector<CommandEntry> entries = on == On::Board    ? BoardMenuEntries(s.app)
                                                  : on == On::Colour ? ColourMenuEntries(s.app, s.It(s.palette))
                                                                     : ItemMenuEntries(s.app, s.It(target));
        for (const CommandEntry& e : entries) {
            if (e.row.children.empty()) {
                EXPECT_TRUE(tested.count(e.row.label)) << e.row.label << " on target " << static_cast<int>(on);
                continue;
            }
            for (const MenuEntry& child : e.row.children) {
                if (!child.enabled && child.command < 0) continue;        // a line of explanation
                if (child.payload && child.payload != s.group) continue;  // a group of the scene is "Faces"
                EXPECT_TRUE(tested.count(e.row.label + " > " + child.label))
                    << e.row.label << " > " << child.label << " on target " << static_cast<int>(on);
            }
        }
    }
}

}  // namespace
}  // namespace pinwall
