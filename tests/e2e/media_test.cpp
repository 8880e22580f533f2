// Videos in every container, models of every format, and board files, through the real program.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "e2e/e2e_support.h"
#include "formats/board_file.h"

namespace pinwall::test {
namespace {

// Feeds videos, 3D models and saved boards to the real program and judges the outcome by counting
// pixels in its screenshots. Flat, distinctive colours stand for each source, so a count near a
// colour tells whether that source was drawn, with a tolerance wide enough for lossy coding. Where
// a setting has no command-line option in use here, the test parses a saved board, changes the
// item and writes a new board for the program to show. The save tests compare the board file's own
// bytes and then reopen it.
int CountNear(const Picture& p, int r, int g, int b, int tolerance) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ChannelDistance(p.At(x, y), r, g, b) <= tolerance) ++n;
    return n;
}

// Quiet except for errors, and -y overwrites an existing output instead of asking, which would
// stall a run without a terminal. The result is returned so that the caller can ASSERT on it and
// name the file concerned.
bool Ffmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> all{"-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("/usr/bin/ffmpeg", all, {}, 120).exitCode == 0;
}

using Media = E2eRun;

TEST_F(Media, AVideoFrameShowsInEveryContainer) {
    if (!std::filesystem::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    struct Case {
        const char* file;
        std::vector<std::string> codec;
    };
    // ffmpeg picks the container from the file extension, so the codec has to be one that
    // container can hold; WebM, for instance, gets VP8 from libvpx.
    const std::vector<Case> cases = {
        {"clip.mp4", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
        {"clip.mov", {"-c:v", "mpeg4"}},
        {"clip.m4v", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
        {"clip.wmv", {"-c:v", "wmv2"}},
        {"clip.avi", {"-c:v", "mpeg4"}},
        {"clip.mkv", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
        {"clip.webm", {"-c:v", "libvpx"}},
    };
    for (const Case& c : cases) {
        // One second of a single colour at ten frames a second: whichever frame the program shows,
        // the expected colour is the same.
        std::vector<std::string> args{"-f", "lavfi", "-i", "color=c=0xE03070:s=160x120:d=1:r=10"};
        args.insert(args.end(), c.codec.begin(), c.codec.end());
        args.push_back(home / c.file);
        ASSERT_TRUE(Ffmpeg(args)) << c.file;
        ProgramResult r = Pinwall({"--shot", home / "video.png", "--grid", "0", home / c.file});
        ASSERT_EQ(r.exitCode, 0) << c.file << r.err;
        Picture p = LoadPicture(home / "video.png");
        // The frame has 160 * 120 = 19200 pixels, so passing 100000 means it was drawn enlarged,
        // not just present. The tolerance of 36 allows for the colour shift of lossy coding.
        EXPECT_GT(CountNear(p, 0xE0, 0x30, 0x70, 36), 100000) << c.file;
    }
}

// Frames whose width suits no vector width of the colour converter: portrait, tiny, odd.
TEST_F(Media, VideosOfAwkwardSizesShowTheirFrame) {
    if (!std::filesystem::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    struct Case {
        const char* size;
        const char* file;
        std::vector<std::string> codec;
    };
    const std::vector<std::string> h264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p"};
    const std::vector<Case> cases = {
        {"2x2", "a.mp4", h264},
        {"8x8", "b.mp4", h264},
        {"24x16", "c.mp4", h264},
        {"360x240", "d.mp4", h264},
        {"426x240", "e.mp4", h264},
        {"508x254", "f.mp4", h264},
        {"636x360", "g.mp4", h264},
        {"1080x1920", "h.mp4", h264},
        {"17x9", "i.avi", {"-c:v", "mpeg4", "-pix_fmt", "yuv420p"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Chroma at full size in the source, so that odd sides are kept.
        std::vector<std::string> args{"-f", "lavfi", "-i",
                                      std::string("color=c=0xE03070:d=1:r=10:s=") + c.size + ",format=yuv444p"};
        args.insert(args.end(), c.codec.begin(), c.codec.end());
        args.push_back(home / c.file);
        ASSERT_TRUE(Ffmpeg(args));
        ProgramResult r = Pinwall({"--shot", home / "video.png", "--grid", "0", home / c.file});
        ASSERT_EQ(r.signal, 0) << r.err;
        ASSERT_EQ(r.exitCode, 0) << r.err;
        Picture p = LoadPicture(home / "video.png");
        // A 2 x 2 video is shown at the largest zoom, 128 x 128 pixels.
        EXPECT_GT(CountNear(p, 0xE0, 0x30, 0x70, 36), 128 * 128 / 2);
    }
}

TEST_F(Media, TruncatedVideoAndModelGiveMessagesAndTheRestLands) {
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=c=0x2040E0:s=160x120:d=1:r=10", "-c:v", "mpeg4", home / "v.mp4"}));
    const std::string video = ReadBytes(home / "v.mp4");
    // ffmpeg by default writes an MP4's index after the media data, so cutting off the tail
    // damages what a reader needs to find the frames.
    ASSERT_TRUE(WriteBytes(home / "cut.mp4", video.substr(0, 600)));
    const std::string glb = ReadBytes("/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
    ASSERT_FALSE(glb.empty());
    // A GLB header states the length of the whole file, so with a third of the bytes left the
    // stated length no longer matches.
    ASSERT_TRUE(WriteBytes(home / "cut.glb", glb.substr(0, glb.size() / 3)));
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "200x150", "xc:#ffff00", home / "ok.png"}).exitCode, 0);
    ProgramResult r =
        Pinwall({"--shot", home / "cut.png", "--grid", "0", home / "cut.mp4", home / "ok.png", home / "cut.glb"});
    // Two of the three inputs are broken, yet the run has to succeed: a bad file is reported on
    // the board and does not end the program.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p = LoadPicture(home / "cut.png");
    // The intact picture stands between the broken files on the command line, so this also shows
    // that loading went on after the first failure. Its own size is 200 * 150 = 30000 pixels.
    EXPECT_GT(CountNear(p, 255, 255, 0, 10), 100000);
    EXPECT_GT(CountNear(p, 255, 107, 97, 12), 2 * 20);  // two error dots
}

// Non-background pixels inside the middle of the window, where the single model card lies.
int ModelPixels(const Picture& p) {
    int n = 0;
    // A square of 300 by 300 pixels around (640, 400), the centre of a 1280 by 800 window; a
    // different window size would need new bounds.
    for (int y = 250; y < 550; ++y)
        for (int x = 490; x < 790; ++x) {
            const uint8_t* c = p.At(x, y);
            // Shaded or coloured, but not the blank light card a model is drawn on.
            const bool blank = c[0] > 240 && c[1] > 240 && c[2] > 240;
            // A pixel counts if it is coloured or at least fairly bright. Dark grey (30, 32, 34)
            // has differences of 2 + 2 = 4 and a red of 30, so it is left out; (60, 30, 30) has 30
            // + 0 and counts.
            if (!blank && (std::abs(c[0] - c[1]) + std::abs(c[1] - c[2]) > 20 || c[0] > 90)) ++n;
        }
    return n;
}

TEST_F(Media, ModelsOfEveryFormatRenderInEachShadingMode) {
    const std::vector<std::string> models = {
        "/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb",
        "/usr/share/assimp/models/glTF2/BoxTextured-glTF/BoxTextured.gltf",
        "/usr/share/assimp/models/FBX/box.fbx",
        "/usr/share/assimp/models/OBJ/spider.obj",
    };
    for (const std::string& model : models) {
        if (!std::filesystem::exists(model)) {
            // Recorded as a failure instead of a skip, and the loop goes on, so the remaining
            // formats are still tested.
            ADD_FAILURE() << "missing test model " << model << " (assimp-testmodels)";
            continue;
        }
        // The program saves a board holding the model; the test sets each shading mode in a copy
        // of that board, and the program shows each copy.
        const std::string saved = home / "model.wall";
        ProgramResult r = Pinwall({"--shot", home / "model.png", "--save", saved, model});
        ASSERT_EQ(r.exitCode, 0) << model << r.err;
        const std::string bytes = ReadBytes(saved);
        BoardLoad load;
        std::string message;
        ASSERT_TRUE(ParseBoard(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                               load, message))
            << model << ": " << message;
        // Must hold before items[0] is copied below.
        ASSERT_EQ(load.items.size(), 1u);
        std::vector<std::string> shots;
        for (int mode = 0; mode < 4; ++mode) {
            // A fresh copy each round, so that one mode's settings do not carry over into the
            // next.
            Item item = load.items[0];
            // Rounds 0 to 2 set the shading of that number without wireframe. Round 3 goes back to
            // shading 1 and adds the wireframe, so it differs from round 1 in that alone.
            item.shading = mode < 3 ? mode : 1;
            item.wireframe = mode == 3;
            const std::vector<const Item*> refs{&item};
            // The saved camera goes into each copy, keeping the view the same so that differences
            // between the shots come from the shading.
            const std::vector<uint8_t> out = SerializeBoard(refs, load.camera);
            const std::string path = home / ("mode" + std::to_string(mode) + ".wall");
            ASSERT_TRUE(WriteBytes(path, std::string(out.begin(), out.end())));
            const std::string png = home / ("mode" + std::to_string(mode) + ".png");
            ProgramResult shot = Pinwall({"--shot", png, "--grid", "0", path});
            ASSERT_EQ(shot.exitCode, 0) << model << shot.err;
            EXPECT_GT(ModelPixels(LoadPicture(png)), 2000) << model << " mode " << mode;
            shots.push_back(ReadBytes(png));
        }
        // Four shots make six pairs. A mode that was ignored would draw the same picture as
        // another one, and the equal PNG bytes would show it.
        for (size_t a = 0; a < shots.size(); ++a)
            for (size_t b = a + 1; b < shots.size(); ++b)
                EXPECT_NE(shots[a], shots[b]) << model << " " << a << "/" << b;
    }
}

TEST_F(Media, BoardsSurviveSavingAndReopening) {
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "xc:#00ffff", home / "cyan.png"}).exitCode, 0);
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=c=0xE03070:s=160x120:d=1:r=10", "-c:v", "mpeg4", home / "v.avi"}));
    const std::string board = home / "saved.wall";
    ProgramResult save = Pinwall({"--shot", home / "first.png", "--grid", "0", "--save", board, home / "cyan.png",
                                  home / "v.avi", "/usr/share/assimp/models/FBX/box.fbx"});
    ASSERT_EQ(save.exitCode, 0) << save.err;
    ASSERT_TRUE(std::filesystem::exists(board));
    EXPECT_EQ(ReadBytes(board).substr(0, 4), "VELA");
    // A finished save must leave no file with .tmp in its name beside the board.
    for (const auto& e : std::filesystem::directory_iterator(home.path))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

    ProgramResult open = Pinwall({"--shot", home / "second.png", "--grid", "0", board});
    ASSERT_EQ(open.exitCode, 0) << open.err;
    Picture p = LoadPicture(home / "second.png");
    // Three items share this view, so the limits are lower than the 100000 asked of a video shown
    // alone.
    EXPECT_GT(CountNear(p, 0, 255, 255, 10), 20000);
    EXPECT_GT(CountNear(p, 0xE0, 0x30, 0x70, 36), 5000);
}

TEST_F(Media, KillingTheProgramDuringASaveLeavesThePreviousFileIntact) {
    // A board with a large picture takes a while to write; kill the program while it saves, many
    // times over, and the board file is always either the old one or a complete new one.
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "3000x2000", "plasma:", home / "big.png"}).exitCode, 0);
    const std::string board = home / "keep.wall";
    ASSERT_EQ(Pinwall({"--shot", home / "a.png", "--save", board, home / "big.png"}).exitCode, 0);
    // Kept as the reference for the rounds below, which save the same picture over this file.
    const std::string original = ReadBytes(board);
    ASSERT_GT(original.size(), 1000u);

    // The delays count from the start of the process, so they cover start-up and loading as well
    // as writing, and different rounds can hit different stages.
    for (int delayMs : {200, 600, 1000, 1400}) {
        BackgroundProgram run(PinwallExe(), {"--shot", home / "b.png", "--save", board, home / "big.png"}, Env());
        ASSERT_GT(run.pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // SIGKILL cannot be caught, so the program gets no chance to finish the file or tidy up.
        run.Stop(SIGKILL);
        const std::string now = ReadBytes(board);
        // The same picture and camera give the same bytes except the save times in the header.
        EXPECT_EQ(now.size(), original.size()) << "after " << delayMs << " ms";
        EXPECT_EQ(now.substr(0, 4), "VELA");
        // Size and first bytes could match in a damaged file, so the program also has to open it.
        ProgramResult reopen = Pinwall({"--shot", home / "c.png", board});
        EXPECT_EQ(reopen.exitCode, 0);
    }
}

}  // namespace
}  // namespace pinwall::test
