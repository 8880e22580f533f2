// A frame of 2,000 textured quads and 200 strokes against a frame of the empty board, both drawn
// offscreen through the renderer and finished with glFinish so the GPU work is counted. The quads
// show an opaque picture, as photos are; the same frame with a picture whose alpha varies is
// measured too. The quads are drawn twice over: straight through the renderer after the board is
// drawn, and as 2,000 picture items of a board, drawn with the board as the program draws it (also
// over a table and a model, drawn between the background and the pictures). Another frame adds 200
// notes with text among the pictures, their glyphs drawn with the board from the font atlas.
// Boards of 1,000 and 10,000 pictures, each with a texture of its own as a pasted folder of small
// files gives, are drawn whole in the window, and the larger one's cost per picture is set
// against the smaller's.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "board/board.h"
#include "board/item.h"
#include "formats/settings.h"
#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "render/board_drawing.h"
#include "render/offscreen_target.h"
#include "render/renderer.h"
#include "ui/fonts.h"
#include "ui/item_marks.h"

namespace {

struct GlContext {
    GLFWwindow* window = nullptr;
    pinwall::Renderer renderer;
    pinwall::GpuTexture texture;      // opaque, like a photo
    pinwall::GpuTexture translucent;  // the same colours with alpha varying from texel to texel
    pinwall::OffscreenTarget target;
    bool ok = false;

    GlContext() {
        if (!glfwInit()) return;
        window = pinwall::CreateHiddenGlWindow(1280, 800, "bench");
        if (!window) return;
        if (!pinwall::CreateOffscreenTarget(target, 1280, 800, 4, true)) return;
        if (!renderer.Init("#version 450 core")) return;
        std::vector<uint8_t> px(64 * 64 * 4);
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7);
        pinwall::UploadPicture(translucent, 64, 64, px.data());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        pinwall::UploadPicture(texture, 64, 64, px.data());
        texture.opaque = true;  // as the board marks a picture whose pixels are all opaque
        ok = true;
    }
};

GlContext& Gl() {
    static GlContext gl;
    return gl;
}

// An empty board in a 1280 x 800 window and default settings: what every frame draws first.
struct EmptyBoard {
    pinwall::Board board;
    pinwall::Settings settings;
    pinwall::BoardDrawInputs in{&settings, 1.0f, 0.0f};
    EmptyBoard() {
        board.camera.viewW = 1280;
        board.camera.viewH = 800;
    }
};

// The shared context, or null after marking the benchmark skipped.
GlContext* ContextOrSkip(benchmark::State& state) {
    GlContext& gl = Gl();
    if (gl.ok) return &gl;
    state.SkipWithError("no OpenGL 4.5 context (run under Xvfb)");
    return nullptr;
}

void EmptyBoardFrame(benchmark::State& state) {
    GlContext* context = ContextOrSkip(state);
    if (!context) return;
    GlContext& gl = *context;
    EmptyBoard empty;
    const pinwall::Board& board = empty.board;
    const pinwall::BoardDrawInputs& in = empty.in;
    for (auto _ : state) {
        gl.renderer.BeginFrame(1280, 800, 1.0f);
        pinwall::DrawBoard(gl.renderer, board, in);
        glFinish();
    }
}
BENCHMARK(EmptyBoardFrame)->Unit(benchmark::kMillisecond);

// 2,000 picture-sized boxes over the window, a little turned, piled on one another.
std::vector<pinwall::CardBox> Boxes() {
    std::vector<pinwall::CardBox> boxes;
    for (int i = 0; i < 2000; ++i)
        boxes.push_back({static_cast<float>((i * 37) % 1280), static_cast<float>((i * 53) % 800), 48, 36,
                         0.01f * static_cast<float>(i % 30)});
    return boxes;
}

// 200 translucent pen strokes across the window.
std::vector<pinwall::StrokeSegment> Strokes() {
    std::vector<pinwall::StrokeSegment> strokes;
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>((i * 61) % 1200), y = static_cast<float>((i * 29) % 760);
        strokes.push_back({{x, y}, {x + 60, y + 25}, 2.0f, {1, 0.36f, 0.32f, 0.8f}});
    }
    return strokes;
}

void QuadsAndStrokes(benchmark::State& state, bool opaque) {
    GlContext* context = ContextOrSkip(state);
    if (!context) return;
    GlContext& gl = *context;
    EmptyBoard empty;
    const pinwall::Board& board = empty.board;
    const pinwall::BoardDrawInputs& in = empty.in;
    const std::vector<pinwall::CardBox> boxes = Boxes();
    const std::vector<pinwall::StrokeSegment> strokes = Strokes();
    for (auto _ : state) {
        gl.renderer.BeginFrame(1280, 800, 1.0f);
        pinwall::DrawBoard(gl.renderer, board, in);
        const pinwall::GpuTexture& picture = opaque ? gl.texture : gl.translucent;
        for (const pinwall::CardBox& b : boxes) gl.renderer.DrawTexturedQuad(picture, b, {}, 1.0f, 0.0f);
        gl.renderer.DrawStrokes(strokes, true);
        gl.renderer.Flush();
        glFinish();
    }
}

// A picture item showing the asset in the box (window point (cx, cy) is board point
// (cx - 640, cy - 400) with the camera at the origin).
std::unique_ptr<pinwall::Item> PictureAt(const pinwall::CardBox& b, const std::shared_ptr<pinwall::ImageAsset>& asset,
                                         uint64_t id) {
    auto it = std::make_unique<pinwall::Item>();
    it->id = id;
    it->kind = pinwall::ItemKind::Picture;
    it->w = b.w, it->h = b.h;
    it->x = b.cx - 640 - it->w / 2;
    it->y = b.cy - 400 - it->h / 2;
    it->rotation = b.angle;
    it->image = asset;
    return it;
}

// The same 2,000 quads as picture items of the board, all showing the opaque picture, and the
// same strokes over them; with a table across the window and a model on its card under the
// pictures, when asked.
void BoardOfPictures(benchmark::State& state, bool overTableAndModel) {
    GlContext* context = ContextOrSkip(state);
    if (!context) return;
    GlContext& gl = *context;
    EmptyBoard loaded;
    auto asset = std::make_shared<pinwall::ImageAsset>();
    asset->width = asset->height = 64;
    asset->texture = gl.texture;
    for (const pinwall::CardBox& b : Boxes()) {
        loaded.board.items.push_back(PictureAt(b, asset, loaded.board.items.size() + 1));
    }
    if (overTableAndModel) {
        auto table =
            std::make_unique<pinwall::Item>(pinwall::MakeTable({-600, -380, 600, 380}, 6, 8, {1, 1, 1, 0.5f}, 2.0f));
        table->id = 2001;
        auto card = std::make_unique<pinwall::Item>();
        card->id = 2002;
        card->kind = pinwall::ItemKind::Model;
        card->x = -200, card->y = -150, card->w = 400, card->h = 300;
        card->model = std::make_shared<pinwall::ModelAsset>();
        pinwall::ModelData triangle;
        triangle.vertices = {{-1, -1, 0, 0, 0, 1, 0, 0}, {1, -1, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0.5f, 1}};
        triangle.indices = {0, 1, 2};
        triangle.subMeshes = {pinwall::SubMesh{0, 3, {0.8f, 0.8f, 0.8f, 1}, -1}};
        pinwall::UploadModel(card->model->gpu, triangle, nullptr);
        loaded.board.items.insert(loaded.board.items.begin(), std::move(card));
        loaded.board.items.insert(loaded.board.items.begin(), std::move(table));
    }
    const std::vector<pinwall::StrokeSegment> strokes = Strokes();
    for (auto _ : state) {
        gl.renderer.BeginFrame(1280, 800, 1.0f);
        pinwall::DrawBoard(gl.renderer, loaded.board, loaded.in);
        gl.renderer.DrawStrokes(strokes, true);
        gl.renderer.Flush();
        glFinish();
    }
    asset->texture = {};  // the context's own, released with it
}
// The interface library's own font in its atlas, uploaded like the program's, for note text.
struct TextFonts {
    pinwall::GpuTexture atlas;
    pinwall::FontSet fonts;
    bool ok = false;
    TextFonts() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        ImFont* font = io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        if (!pinwall::UploadPicture(atlas, w, h, pixels)) return;
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(atlas.name)));
        io.DisplaySize = {1280, 800};
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();  // sets up the draw lists' shared data
        fonts.regular = fonts.bold = fonts.icons = {{13, font}};
        fonts.boardFonts = {{"Default", font}};
        ok = true;
    }
};

// The 2,000 pictures with 200 notes of two lines of text among them, one after every tenth
// picture, and the strokes over them.
void BoardOfPicturesAndNotesFrame(benchmark::State& state) {
    GlContext* context = ContextOrSkip(state);
    if (!context) return;
    GlContext& gl = *context;
    static TextFonts text;
    if (!text.ok) {
        state.SkipWithError("the font atlas could not be uploaded");
        return;
    }
    EmptyBoard loaded;
    auto asset = std::make_shared<pinwall::ImageAsset>();
    asset->width = asset->height = 64;
    asset->texture = gl.texture;
    int n = 0;
    for (const pinwall::CardBox& b : Boxes()) {
        loaded.board.items.push_back(PictureAt(b, asset, loaded.board.items.size() + 1));
        if (++n % 10 != 0) continue;
        auto note =
            std::make_unique<pinwall::Item>(pinwall::MakeNote("Reference for the jacket\nfolds and seams", {}, 14));
        note->id = loaded.board.items.size() + 1;
        note->w = 190, note->h = 60;
        note->x = static_cast<float>((n * 41) % 1100) - 640;
        note->y = static_cast<float>((n * 23) % 740) - 400;
        loaded.board.items.push_back(std::move(note));
    }
    pinwall::BoardMarkPainter painter;
    painter.base.settings = &loaded.settings;
    painter.base.fonts = &text.fonts;
    gl.renderer.marks = &painter;
    const std::vector<pinwall::StrokeSegment> strokes = Strokes();
    for (auto _ : state) {
        gl.renderer.BeginFrame(1280, 800, 1.0f);
        pinwall::DrawBoard(gl.renderer, loaded.board, loaded.in);
        gl.renderer.DrawStrokes(strokes, true);
        gl.renderer.Flush();
        glFinish();
    }
    gl.renderer.marks = nullptr;
    asset->texture = {};
}
BENCHMARK(BoardOfPicturesAndNotesFrame)->Unit(benchmark::kMillisecond);

void BoardOfPicturesFrame(benchmark::State& state) { BoardOfPictures(state, false); }
BENCHMARK(BoardOfPicturesFrame)->Unit(benchmark::kMillisecond);
void BoardOfPicturesOverATableAndAModelFrame(benchmark::State& state) { BoardOfPictures(state, true); }
BENCHMARK(BoardOfPicturesOverATableAndAModelFrame)->Unit(benchmark::kMillisecond);

// n pictures of 64 x 48 units, each with a 16 x 16 texture of its own, in a grid that the camera
// shows whole in the window: a board that a paste of thousands of small files has filled.
double g_manyPicturesMs[2] = {0, 0};  // 1,000 and 10,000

void BoardOfManyPicturesFrame(benchmark::State& state) {
    GlContext* context = ContextOrSkip(state);
    if (!context) return;
    const int n = static_cast<int>(state.range(0));
    EmptyBoard loaded;
    const int columns = static_cast<int>(std::ceil(std::sqrt(n * 1.6)));
    const int rows = (n + columns - 1) / columns;
    std::vector<uint8_t> px(16 * 16 * 4);
    for (int i = 0; i < n; ++i) {
        for (size_t k = 0; k < px.size(); ++k) px[k] = static_cast<uint8_t>(k % 4 == 3 ? 255 : (k * 13 + i * 7) & 255);
        auto asset = std::make_shared<pinwall::ImageAsset>();
        asset->width = asset->height = 16;
        pinwall::UploadPicture(asset->texture, 16, 16, px.data());
        asset->texture.opaque = true;
        auto it = std::make_unique<pinwall::Item>();
        it->id = static_cast<uint64_t>(i) + 1;
        it->kind = pinwall::ItemKind::Picture;
        it->w = 64, it->h = 48;
        it->x = static_cast<float>(i % columns) * 80, it->y = static_cast<float>(i / columns) * 60;
        it->image = asset;
        loaded.board.items.push_back(std::move(it));
    }
    const float width = static_cast<float>(columns) * 80, height = static_cast<float>(rows) * 60;
    loaded.board.camera.zoom = std::min(1280 / width, 800 / height);
    loaded.board.camera.x = width / 2, loaded.board.camera.y = height / 2;
    for (auto _ : state) {
        context->renderer.BeginFrame(1280, 800, 1.0f);
        pinwall::DrawBoard(context->renderer, loaded.board, loaded.in);
        context->renderer.Flush();
        glFinish();
    }
    for (const auto& it : loaded.board.items) pinwall::ReleaseTexture(it->image->texture);
}
BENCHMARK(BoardOfManyPicturesFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void QuadsAndStrokesFrame(benchmark::State& state) { QuadsAndStrokes(state, true); }
BENCHMARK(QuadsAndStrokesFrame)->Unit(benchmark::kMillisecond);
void TranslucentQuadsAndStrokesFrame(benchmark::State& state) { QuadsAndStrokes(state, false); }
BENCHMARK(TranslucentQuadsAndStrokesFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// Prints the ratio of the loaded frame to the empty one after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const double t = r.GetAdjustedRealTime();
            if (r.benchmark_name() == "EmptyBoardFrame") empty_ = t;
            if (r.benchmark_name() == "QuadsAndStrokesFrame") loaded_ = t;
            if (r.benchmark_name() == "TranslucentQuadsAndStrokesFrame") translucent_ = t;
            if (r.benchmark_name() == "BoardOfPicturesFrame") board_ = t;
            if (r.benchmark_name() == "BoardOfPicturesOverATableAndAModelFrame") table_ = t;
            if (r.benchmark_name() == "BoardOfManyPicturesFrame/1000") g_manyPicturesMs[0] = t;
            if (r.benchmark_name() == "BoardOfManyPicturesFrame/10000") g_manyPicturesMs[1] = t;
            if (r.benchmark_name() == "BoardOfPicturesAndNotesFrame") notes_ = t;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (empty_ > 0 && loaded_ > 0)
            std::printf("ratio: a frame of 2000 quads + 200 strokes costs %.2f x the empty board's frame\n",
                        loaded_ / empty_);
        if (empty_ > 0 && board_ > 0)
            std::printf("ratio: the same quads as 2000 picture items of the board, and the strokes, cost %.2f x\n",
                        board_ / empty_);
        if (empty_ > 0 && table_ > 0)
            std::printf("ratio: the same board with a table and a model under the pictures costs %.2f x\n",
                        table_ / empty_);
        if (empty_ > 0 && notes_ > 0)
            std::printf("ratio: the same board with 200 notes of text among the pictures costs %.2f x\n",
                        notes_ / empty_);
        if (empty_ > 0 && translucent_ > 0)
            std::printf("ratio: the same frame with a translucent picture on the quads costs %.2f x\n",
                        translucent_ / empty_);
        if (g_manyPicturesMs[0] > 0 && g_manyPicturesMs[1] > 0)
            std::printf(
                "ratio: a board of 10000 pictures, each its own texture, draws in %.2f ms (target < 50), "
                "%.2f x the time per picture of a board of 1000 (%.2f ms)\n",
                g_manyPicturesMs[1], (g_manyPicturesMs[1] / 10000) / (g_manyPicturesMs[0] / 1000), g_manyPicturesMs[0]);
    }

private:
    double empty_ = 0, loaded_ = 0, translucent_ = 0, board_ = 0, table_ = 0, notes_ = 0;
};

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
