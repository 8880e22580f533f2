// The window chrome in the frame: the top bar and its tabs, the rail, auto-hide, pin-on-top and
// moving or resizing the window from the bar and its edges.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>

#include "app/app.h"
#include "app/command_table.h"
#include "app/core/picture_optimisation.h"
#include "ui/icons.h"
#include "ui/top_bar.h"
#include "ui/top_bar_layout.h"
#include "ui/window_modes.h"

namespace pinwall {
namespace {

int References(const Board& board) {
    int n = 0;
    // Notes count as references along with pictures, videos and models: three pictures, a note and
    // a group give 4.
    for (const auto& p : board.items)
        if (p->kind != ItemKind::Drawing && p->kind != ItemKind::Group && p->kind != ItemKind::Table &&
            p->kind != ItemKind::Palette)
            ++n;
    return n;
}

// A row's position matters as well as its content: DrawRail answers with an index, and that index
// is looked up in this table to find the command.
struct RailRow {
    CommandId command;
    uint16_t icon;
    // The shortcuts in these texts are typed by hand, so a chord changed in the command table has
    // to be changed here too.
    const char* tooltip;
    int group;
};

// The rail's buttons run commands of the table; the tooltips are the rail's own longer texts.
const RailRow kRail[] = {
    {CommandId::NewTab, icon::kFilePlus, "New board  ({new-tab})", 1},
    {CommandId::ToggleLibrary, icon::kLibrary, "Board library: search, tags, favourites  ({toggle-library})", 1},
    {CommandId::OpenBoard, icon::kFolderOpen, "Open a board or PureRef file  ({open-board})", 1},
    {CommandId::Save, icon::kSave, "Save  ({save})\nSave as  ({save-as})", 1},
    {CommandId::AddFiles, icon::kImagePlus,
     "Add images, videos, 3D models or boards  ({add-files})\nor just drag files onto the board", 1},
    {CommandId::Undo, icon::kUndo, "Undo  ({undo})", 2},
    {CommandId::Redo, icon::kRedo, "Redo  ({redo})", 2},
    {CommandId::DrawTool, icon::kPen,
     "Draw: pen, lines, arrows  ({pen-tool} / {line-tool} / {arrow-tool})\nSmart pen: rough shapes become clean, a "
     "check mark turns green,\ntwo "
     "crossing lines become a red X",
     3},
    {CommandId::AddNote, icon::kStickyNote, "Add a note  ({add-note})", 3},
    {CommandId::PickColour, icon::kPipette,
     "Colour picker: click a picture to add the colour to its palette  ({pick-colour})", 3},
    {CommandId::ToggleViews, icon::kBookmark, "Saved views  ({go-to-view-1}..9 jump, {save-view} save)", 4},
    {CommandId::FitSelection, icon::kScan, "Fit selection or everything  ({fit-selection})", 4},
    {CommandId::ToggleGreyscale, icon::kEye, "Greyscale: check values without colour  ({greyscale-board})", 4},
};

}  // namespace

void App::ApplyWindowOpacity() {
    // Applied settings reach the loader too: the side it scales new pictures to.
    PublishOptimiseSide(load.loader, settings);
    if (!win.window || ScreenshotMode()) return;
    // Unpinned always passes mode 0, while pinned passes at least 1. The opacity is held between
    // 0.2 and 1, so a setting of 0.05 still leaves the window visible.
    SetWindowTransparency(win.window, chrome.pinned ? std::max(1, chrome.windowMode) : 0,
                          std::clamp(settings.windowOpacity, 0.2f, 1.0f));
}

ViewInsets App::ChromeInsets() const {
    ViewInsets clear;
    if (chrome.topBarFade > 0.5f) clear.top = kTopBarHeight * win.uiScale;
    if (!chrome.pinned && chrome.railFade > 0.5f) clear.left = kRailClearance * win.uiScale;
    return clear;
}

void App::SetOnTop(bool on) {
    settings.alwaysOnTop = on;
    if (on == chrome.onTop) return;
    chrome.onTop = on;
    if (!chrome.pinned) SetWindowTopmost(win.window, on);
    ShowStatus(on ? "Always on top: the board stays above other windows and works as usual"
                  : "No longer on top of other windows");
    RequestRedraw();
}

void App::SetPinned(bool on) {
    settings.clickThrough = on;
    if (on == chrome.pinned) return;
    chrome.pinned = on;
    chrome.pinnedAt = win.glfwReady ? glfwGetTime() : 0.0;
    if (on) {
        SetWindowTopmost(win.window, true);
        Active().drag = DragState{};
        // Clicks pass through from now on: whatever tool or pick was in hand is put down.
        SetTool(Tool::Select);
        Active().ui.pendingPick.reset();
        Active().ui.pendingPickTarget = 0;
        panels.helpOpen = panels.settingsOpen = panels.libraryOpen = panels.viewsOpen = false;
        chrome.windowMode = 1;
        chrome.railFade = 0;
        ApplyWindowOpacity();
        const std::string keys = KeyText(CommandId::TogglePin);
        ShowStatus("Pinned on top: clicks pass through to the app below.  Click the pin" +
                   (keys.empty() ? std::string() : " (or " + keys + ")") + " to edit again");
    } else {
        SetWindowTopmost(win.window, chrome.onTop);
        chrome.windowMode = 0;
        ApplyWindowOpacity();
        ShowStatus(chrome.onTop ? "Clicks reach the board again; it stays on top"
                                : "Unpinned: the board is yours again");
    }
    RequestRedraw();
}

void App::PollPinned() {
    if (!chrome.pinned || ScreenshotMode()) return;
    Vec2 p;
    unsigned buttons = 0;
    if (!PointerFromSystem(p, buttons)) return;
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < win.width && p.y < win.height;
    const float grow = 4 * win.uiScale;
    const Rect& r = chrome.pinRect;
    const bool overPin =
        inside && r.x1 > r.x0 && p.x >= r.x0 - grow && p.y >= r.y0 - grow && p.x <= r.x1 + grow && p.y <= r.y1 + grow;
    const int mode = overPin ? 1 : 2;
    if (mode != chrome.windowMode) {
        chrome.windowMode = mode;
        ApplyWindowOpacity();
    }
    const bool down = buttons & 1;
    if (mode == 2) {
        // The window sees no pointer events now: hover follows the polled pointer.
        ImGui::GetIO().MousePos = inside ? ImVec2{p.x, p.y} : ImVec2{-FLT_MAX, -FLT_MAX};
        if (down && !chrome.previousButton && inside) chrome.lastPassThrough = glfwGetTime();
    }
    if (PinnedPointerMatters(p, down)) RequestRedraw();
    chrome.polledPointer = p;
    chrome.previousButton = down;
}

bool App::PointerFromSystem(Vec2& pointer, unsigned& buttons) const {
    int px = 0, py = 0, wx = 0, wy = 0;
    if (!win.window || !PointerOnScreen(px, py, buttons)) return false;
    glfwGetWindowPos(win.window, &wx, &wy);
    // Screen position minus window position: a pointer at 500 with the window at 420 gives 80.
    // Outside the window the result is negative or beyond its size, so callers check the range
    // themselves.
    pointer = {static_cast<float>(px - wx), static_cast<float>(py - wy)};
    return true;
}

bool App::PinnedPollChanged() const {
    Vec2 p;
    unsigned buttons = 0;
    if (!PointerFromSystem(p, buttons)) return false;
    return PinnedPointerMatters(p, (buttons & 1) != 0);
}

bool App::PinnedPointerMatters(Vec2 p, bool down) const {
    // The pointer at work in the program below, away from this window, changes nothing here.
    auto inside = [this](Vec2 q) { return q.x >= 0 && q.y >= 0 && q.x < win.width && q.y < win.height; };
    if (!inside(p) && !inside(chrome.polledPointer)) return false;
    return p.x != chrome.polledPointer.x || p.y != chrome.polledPointer.y || down != chrome.previousButton;
}

void App::DrawChrome(const UiContext& ui) {
    const float s = ui.s, W = static_cast<float>(win.width), H = static_cast<float>(win.height);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const bool boardDrag = Active().drag.kind != DragKind::None || Active().ui.drawing.drag != StrokeDrag::None;
    const bool recentPassThrough = chrome.lastPassThrough >= 0 && ui.now - chrome.lastPassThrough < 2.5;

    // Auto-hide.
    TopBarHideInputs hide;
    hide.autoHide = settings.autoHideTopBar;
    hide.pointerNearTop = mouse.y >= 0 && mouse.y < 64 * s && mouse.x >= 0 && !boardDrag;
    hide.boardHasItems = !Active().board.items.empty();
    hide.screenshot = ScreenshotMode();
    hide.panelOpen = panels.settingsOpen || panels.helpOpen || panels.libraryOpen || panels.viewsOpen ||
                     panels.aboutOpen || !dialogs.queue.empty() || Active().ui.menu.open ||
                     ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup);
    hide.recentPassThrough = recentPassThrough;
    hide.tabDragged = chrome.draggedTab != 0;
    hide.tabCount = TabCount();
    const float barTarget = TopBarShown(hide) ? 1.0f : 0.0f;
    chrome.topBarFade = ScreenshotMode() ? barTarget : StepFade(chrome.topBarFade, barTarget, ui.dt);
    RailHideInputs railHide;
    railHide.autoHide = settings.autoHideTopBar;
    railHide.pointerNearLeft = mouse.x >= 0 && mouse.x < 96 * s && mouse.y > 0 && !boardDrag;
    railHide.topBarFade = chrome.topBarFade;
    railHide.boardEmpty = Active().board.items.empty();
    railHide.screenshot = ScreenshotMode();
    railHide.toolActive = tool != Tool::Select;
    const float railTarget = chrome.pinned ? 0.0f : (RailShown(railHide) ? 1.0f : 0.0f);
    chrome.railFade = ScreenshotMode() || chrome.pinned ? railTarget : StepFade(chrome.railFade, railTarget, ui.dt);
    if (chrome.topBarFade != barTarget || chrome.railFade != railTarget) RequestRedraw();

    // The top bar.
    TopBarInputs in;
    for (int i = 0; i < TabCount(); ++i) {
        const BoardTab& t = TabAt(i);
        TopBarTab bt;
        bt.key = t.id;
        bt.title = t.doc.title;
        bt.dirty = t.doc.dirty;
        bt.dirtySince = t.doc.dirtySince;
        bt.path = t.doc.path;
        bt.createdBy = t.board.header.createdBy;
        bt.savedBy = t.board.header.savedBy;
        bt.references = References(t.board);
        // Only the tab whose preview may show reads its picture from the library.
        if (t.id == chrome.hoveredTab && !t.doc.path.empty())
            if (LibraryEntry* entry = FindEntry(library, t.doc.libraryPath.empty() ? t.doc.path : t.doc.libraryPath)) {
                const LibraryTexture picture = LibraryThumbnail(*entry);
                bt.thumbnail = picture.name;
                bt.thumbnailW = picture.width;
                bt.thumbnailH = picture.height;
            }
        in.tabs.push_back(std::move(bt));
    }
    in.current = currentTab;
    in.windowW = W;
    in.windowH = H;
    in.maximised = Maximised();
    in.settingsOpen = panels.settingsOpen;
    in.pinTip = "Click-through: stays above other apps, clicks go through to them";
    in.unpinTip = "Unpin: edit the board again";
    in.onTopTip = chrome.onTop ? "Always on top (on): click to let other windows cover it again"
                               : "Always on top: stays above other windows, the board works as usual";
    for (auto [tip, id] : {std::pair{&in.pinTip, CommandId::TogglePin}, std::pair{&in.unpinTip, CommandId::TogglePin},
                           std::pair{&in.onTopTip, CommandId::ToggleOnTop}})
        if (const std::string keys = KeyText(id); !keys.empty()) *tip += "  (" + keys + ")";
    in.boardMenuOpen = Active().ui.menu.open;
    in.screenshot = ScreenshotMode();
    in.logoHover = options.logoHover;
    in.boardDragging = boardDrag;
    in.boardBackground = settings.background;
    {
        // The pointer and the button as the system sees them: a tab drag goes on outside the window.
        unsigned buttons = 0;
        if (!ScreenshotMode() && chrome.draggedTab != 0 && PointerFromSystem(in.pointer, buttons)) {
            in.primaryDown = buttons & 1;
        } else {
            in.pointer = {mouse.x, mouse.y};
            in.primaryDown = ImGui::IsMouseDown(ImGuiMouseButton_Left);
        }
    }
    TopBarActions act;
    if (chrome.topBarFade > 0) {
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, chrome.topBarFade);
        float background = settings.background.a;
        act = DrawTopBar(ui, in, chrome, background, settings.windowOpacity);
        settings.background.a = background;
        ImGui::PopStyleVar();
    }
    if (chrome.draggedTab != 0) RequestRedraw();
    if (act.switchTo >= 0) SwitchTab(act.switchTo);
    if (act.moveTab >= 0 && act.moveTabTo >= 0 && act.moveTabTo < TabCount()) {
        // Neighbours trade places; the active index follows the active board.
        const int a = act.moveTab, b = act.moveTabTo;
        std::swap(tabs[a], tabs[b]);
        if (currentTab == a)
            currentTab = b;
        else if (currentTab == b)
            currentTab = a;
    }
    if (act.tearOff >= 0) {
        int wx = 0, wy = 0;
        glfwGetWindowPos(win.window, &wx, &wy);
        MoveTabOut(act.tearOff, wx + static_cast<int>(in.pointer.x), wy + static_cast<int>(in.pointer.y));
        ImGui::GetIO().MouseDown[ImGuiMouseButton_Left] = false;
    }
    if (act.close >= 0) CloseTab(act.close, false);
    if (act.newTab) RunCommand(*this, CommandId::NewTab);
    if (act.togglePin) RunCommand(*this, CommandId::TogglePin);
    if (act.toggleOnTop) RunCommand(*this, CommandId::ToggleOnTop);
    if (act.toggleSettings) ToggleSettingsWindow(true);
    if (act.opacityChanged) ApplyWindowOpacity();
    if (act.minimise) Minimise();
    if (act.toggleMaximise) ToggleMaximise();
    if (act.closeWindow) RequestQuit();

    // The rail.
    if (chrome.railFade > 0 && !chrome.pinned) {
        std::vector<RailButton> buttons;
        for (const RailRow& row : kRail) {
            const Command& c = CommandById(row.command);
            RailButton b;
            b.icon = row.icon;
            b.tooltip = row.tooltip;
            b.group = row.group;
            b.enabled = c.enabled(*this, 0);
            b.active = (row.command == CommandId::ToggleViews && panels.viewsOpen) ||
                       (row.command == CommandId::ToggleLibrary && panels.libraryOpen) ||
                       (row.command == CommandId::DrawTool && IsDrawingTool(tool)) ||
                       (row.command == CommandId::PickColour && tool == Tool::ColourPicker) ||
                       (row.command == CommandId::ToggleGreyscale && Active().greyscale);
            buttons.push_back(b);
        }
        const int clicked = DrawRail(ui, buttons, H, chrome.railFade);
        if (clicked >= 0) RunCommand(*this, kRail[clicked].command);
    }

    // The cards that belong to the chrome.
    if (chrome.draggedTab != 0 && chrome.tornOff) {
        const int i = TabIndexOf(chrome.draggedTab);
        if (i >= 0) DrawTearOffCard(ui, TabAt(i).doc.title, in.pointer, TabCount() > 1);
    }
    if (chrome.pinned) {
        const std::string keys = KeyText(CommandId::TogglePin);
        DrawPassThroughHint(ui, chrome, W,
                            keys.empty() ? "Click the pin here to edit the board"
                                         : "Click the pin here (or " + keys + ") to edit the board");
    }
}

void App::RunWindowDragRequest() {
    if (chrome.windowDragRequest == 0) return;
    const int request = chrome.windowDragRequest;
    chrome.windowDragRequest = 0;
    if (request == 1 && chrome.windowDragFromLogo) {
        // The logo: a click opens the board menu, a drag moves the window. Which one it is shows
        // only once the pointer travels or the button comes up.
        StartWindowDrag(0, 1, false, chrome.windowDragFrom);
        windowDrag.fromLogo = true;
    } else {
        StartWindowDrag(request == 1 ? 0 : chrome.windowDragEdges, 1, true, chrome.windowDragFrom);
    }
    ImGui::GetIO().MouseDown[ImGuiMouseButton_Left] = false;
    Active().drag = DragState{};
    RequestRedraw();
}

}  // namespace pinwall
