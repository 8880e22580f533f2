// Start-up: options, settings, the window with its OpenGL context, the interface, and the first
// board.
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/app.h"
#include "app/command_table.h"
#include "app/core/picture_optimisation.h"
#include "app/core/window_title.h"
#include "app/window_callbacks.h"
#include "formats/settings_file.h"
#include "media/video/video_decoder.h"
#include "platform/board_messages.h"
#include "platform/file_association.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/web_address.h"
#include "render/asset_activation.h"
#include "render/offscreen_target.h"
#include "ui/app_icon.h"
#include "ui/board_windows.h"
#include "ui/context_menu.h"
#include "ui/drop_target.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "ui/x_errors.h"

namespace pinwall {
namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 800;

// Tries the context versions from newest to oldest, each first with a transparent framebuffer.
GLFWwindow* CreateMainWindow(bool hidden, int& major, int& minor) {
    SetGlfwErrorsQuiet(true);
    for (const GlVersion& version : kGlContextVersions) {
        for (const bool transparent : {true, false}) {
            glfwDefaultWindowHints();
            HintGlContext(version);
            glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
            glfwWindowHint(GLFW_SAMPLES, 4);
            glfwWindowHint(GLFW_STENCIL_BITS, 8);
            glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
            glfwWindowHint(GLFW_TRANSPARENT_FRAMEBUFFER, transparent ? GLFW_TRUE : GLFW_FALSE);
            if (hidden) glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
            if (GLFWwindow* w = glfwCreateWindow(kWindowWidth, kWindowHeight, "Pinwall", nullptr, nullptr)) {
                SetGlfwErrorsQuiet(false);
                major = version.major;
                minor = version.minor;
                return w;
            }
        }
    }
    PrintHeldGlfwErrors();
    SetGlfwErrorsQuiet(false);
    return nullptr;
}

}  // namespace

bool App::Init(int argc, char** argv) {
    // 1. The command line.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    CommandLineResult parsed = ParseCommandLine(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        loop.exitCode = 2;
        return false;
    }
    options = std::move(parsed.options);
    // Files named on the command line are known by their absolute paths from the start.
    for (std::string& file : options.files)
        if (!IsWebAddress(file)) file = AbsolutePath(file);  // a web address is downloaded as it is
    options.savePath = AbsolutePath(options.savePath);
    options.libraryDir = AbsolutePath(options.libraryDir);
    // New groups take calm colours from a generator seeded once per run.
    groupColours = SeedGroupColours(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count()));

    // 2. Settings, then the options that override them.
    if (!ScreenshotMode()) LoadSettings(settings);
    ApplyUserKeys(settings);
    SetTooltipKeys([](std::string_view name) {
        const Command* c = CommandByName(name);
        return c ? KeyText(c->id) : std::string();
    });
    if (options.libraryView >= 0) settings.libraryView = options.libraryView;
    if (options.grid >= 0) settings.grid = options.grid;
    if (ScreenshotMode() && options.style >= 0) settings.penStyle = options.style;

    // 3. The library index.
    LoadLibraryAtStart();

    // 4. GLFW.
    InstallGlfwErrorCallback();
    if (!glfwInit()) return false;
    win.glfwReady = true;

    // 5-6. The window. The self-test without a screenshot runs in a hidden window too.
    const bool hidden = ScreenshotMode() || options.selftest;
    win.window = CreateMainWindow(hidden, win.glMajor, win.glMinor);
    if (!win.window) {
        WarningBox("Could not create an OpenGL 4.6 window.\nPlease update your GPU drivers.");
        return false;
    }

    KeepRunningOnXErrors();

    // 7. Context and functions.
    glfwMakeContextCurrent(win.window);
    glfwSwapInterval(ScreenshotMode() ? 0 : 1);
    if (epoxy_gl_version() < 45) return false;
    glEnable(GL_MULTISAMPLE);

    // 8. Decoration: the window is undecorated (the chrome is drawn by the application); the icon.
    {
        RgbaImage large = MakeAppIcon(64), small = MakeAppIcon(32);
        GLFWimage images[2] = {{large.width, large.height, large.pixels.data()},
                               {small.width, small.height, small.pixels.data()}};
        glfwSetWindowIcon(win.window, 2, images);
    }

    // 9. Callbacks.
    glfwSetWindowUserPointer(win.window, this);
    InstallWindowCallbacks(win.window);

    // 10. A board window: other Pinwall windows find it under the pointer and hand it tabs.
    if (!ScreenshotMode()) {
        messages = ListenForBoardMessages([this](std::string text) {
            if (!ParseTabTransfer(text)) return false;
            incoming.Add(std::move(text));
            WakeMainLoop();
            return true;
        });
        if (messages) MarkBoardWindow(win.window, BoardMessageSocketPath(*messages));
        // Drops of links and pictures from browsers, besides GLFW's file lists.
        dropTarget = StartDropTarget(win.window, [] { WakeMainLoop(); });
    }

    // 11. Window position.
    if (options.hasWindowPos) {
        std::vector<WindowRect> areas;
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        for (int i = 0; i < count; ++i) {
            WindowRect a;
            glfwGetMonitorWorkarea(monitors[i], &a.x, &a.y, &a.w, &a.h);
            if (a.w > 0 && a.h > 0) areas.push_back(a);
        }
        int w = 0, h = 0;
        glfwGetWindowSize(win.window, &w, &h);
        const WindowRect at = WindowAtDrop(options.windowX, options.windowY, w, h, areas);
        glfwSetWindowPos(win.window, at.x, at.y);
    }

    // 12. The first tab.
    CreateFirstTab();

    // 13. UI scale.
    float sx = 1, sy = 1;
    glfwGetWindowContentScale(win.window, &sx, &sy);
    win.uiScale = std::max(1.0f, sx);

    // 14-15. The interface library and its back ends.
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    if (!BuildFonts()) return false;
    ImGui_ImplGlfw_InitForOpenGL(win.window, true);
    InstallKeyTrickle(win.window);
    ImGui_ImplOpenGL3_Init(GlslVersionLine({win.glMajor, win.glMinor}));
    win.imguiReady = true;
    CreateCursors(cursors, win.uiScale);

    // 16. The renderer.
    if (!renderer.Init(GlslVersionLine({win.glMajor, win.glMinor}))) {
        WarningBox("Failed to initialise the renderer.");
        return false;
    }
    itemMarks.base.settings = &settings;
    itemMarks.base.fonts = &fonts;
    renderer.marks = &itemMarks;

    // 17. The loader thread; it wakes the event wait after every file.
    load.loader.notify = [] { WakeMainLoop(); };
    SetVideoWakeHook(WakeMainLoop);
    load.loader.Start();

    // 18. Window opacity, and the window on top (letting clicks through) as it was left.
    ApplyWindowOpacity();
    if (!ScreenshotMode()) {
        // Quietly: the window simply comes back as it was.
        const size_t shown = status.size();
        const bool through = settings.clickThrough;
        if (settings.alwaysOnTop) SetOnTop(true);
        if (through) SetPinned(true);
        status.erase(status.begin() + static_cast<std::ptrdiff_t>(std::min(shown, status.size())), status.end());
    }

    // 19. The largest side the loader scales new pictures to.
    PublishOptimiseSide(load.loader, settings);

    // 20. There are no logo pictures to upload: the logo is drawn from shapes.

    // 21. The .wall file type is registered for this user when the setting asks for it and it is
    // missing or names another copy of the program.
    if (!ScreenshotMode() && !options.selftest && settings.associateVela && !IsFileTypeRegistered()) RegisterFileType();

    // 22. Camera viewport.
    glfwGetWindowSize(win.window, &win.width, &win.height);
    Active().board.camera.viewW = static_cast<float>(std::max(1, win.width));
    Active().board.camera.viewH = static_cast<float>(std::max(1, win.height));

    // 23. Files named on the command line, as if dropped at the window centre.
    if (!options.files.empty()) OpenFilesAtCentre(options.files);

    // 24. A tab moved here from another window.
    if (!options.adoptPath.empty()) {
        const FileBytes text = ReadFilePrefix(options.adoptPath, kMaxTabTransferText);
        if (text.ok) AdoptTab(std::string(text.bytes.begin(), text.bytes.end()));
        options.adoptPath.clear();
    }

    // 25. Screenshot mode: the scene, then the offscreen target.
    if (ScreenshotMode()) {
        // Everything named is loaded and placed first; the loader waits while results are
        // untaken, so they are adopted as they come.
        while (load.loader.Unfinished() > 0) {
            AdoptLoadResults();
            if (load.loader.Unfinished() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Frame(1.0f / 60.0f);
        // The characters the loaded boards use are baked before the scene is set up and saved, so
        // that their notes are sized with them.
        CoverTexts();
        Active().selection.clear();
        ApplySceneOptions();
        glfwGetFramebufferSize(win.window, &win.fbWidth, &win.fbHeight);
        if (!CreateScreenshotTarget(shot, win.fbWidth, win.fbHeight)) {
            std::fprintf(stderr, "pinwall: could not create the offscreen framebuffer\n");
            return false;
        }
    }

    if (options.logoMenu) {
        Selection none;
        OpenContextMenu(Active().ui.menu, none, {win.width * 0.5f, win.height * 0.5f}, nullptr);
    }
    if (options.help) panels.helpOpen = true;
    if (options.about) panels.aboutOpen = true;

    // Copies of unsaved boards from now on; those a run that ended without saving left are offered.
    StartRecovery();
    OfferRecovery();

    // 26. Title.
    UpdateWindowTitle();
    loop.started = true;
    return true;
}

void App::CreateFirstTab() {
    tabs.clear();
    tabs.emplace_back();
    currentTab = 0;
    nextTabKey = 2;
}

bool App::BuildFonts() {
    ApplyTheme(win.uiScale);
    return pinwall::BuildFonts(fonts, win.uiScale);
}

void App::OpenFilesAtCentre(const std::vector<std::string>& paths) {
    QueueFilesNow(paths, {win.width * 0.5f, win.height * 0.5f}, true);  // named by the user: not asked about
}

void App::OpenDroppedPaths() {
    std::vector<std::string> paths = std::move(drops.paths);
    drops.paths.clear();
    QueueFiles(paths, drops.point, true);
}

void App::UpdateWindowTitle() {
    if (win.window) glfwSetWindowTitle(win.window, WindowTitle(Active().doc.title, Active().doc.dirty).c_str());
}

}  // namespace pinwall
