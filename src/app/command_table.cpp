#include "app/command_table.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/core/file_exports.h"
#include "app/item_exports.h"
#include "app/item_toolbar_commands.h"
#include "app/key_chords.h"
#include "board/views.h"
#include "editing/arrange.h"
#include "editing/commands.h"
#include "editing/comment_navigation.h"
#include "editing/look_edits.h"
#include "editing/model_view_commands.h"
#include "editing/palette_edits.h"
#include "editing/table_edits.h"
#include "formats/palette_files.h"
#include "formats/settings.h"
#include "platform/processes.h"
#include "ui/icons.h"

namespace pinwall {
namespace {

using Run = void (*)(App&, uint64_t);
using Enabled = bool (*)(const App&, uint64_t);

bool Always(const App&, uint64_t) { return true; }
bool HasSelection(const App& app, uint64_t) { return !app.Active().selection.empty(); }
bool HasItems(const App& app, uint64_t) { return !app.Active().board.items.empty(); }
bool SeveralTabs(const App& app, uint64_t) { return app.TabCount() > 1; }
bool CanUndo(const App& app, uint64_t) { return !app.Active().history.undo.empty(); }
bool CanRedo(const App& app, uint64_t) { return !app.Active().history.redo.empty(); }
bool IsNote(const App& app, uint64_t target) {
    const Item* it = target ? app.Active().board.Find(target) : nullptr;
    return it && it->kind == ItemKind::Note;
}
bool IsComment(const App& app, uint64_t target) {
    const Item* it = target ? app.Active().board.Find(target) : nullptr;
    return it && IsCommentNote(*it);
}
bool CommentWithModel(const App& app, uint64_t target) {
    const Item* it = target ? app.Active().board.Find(target) : nullptr;
    const Item* model = it && IsCommentNote(*it) ? app.Active().board.Find(it->attachedTo) : nullptr;
    return model && model->kind == ItemKind::Model;
}
// Tab steps through comments while the selection holds a comment or a model with comments; a
// lone model without comments answers with a hint when there are no other tabs to step to.
bool StepsComments(const App& app, uint64_t target) {
    if (target) return !app.Active().board.CommentsOf(target).empty();
    if (SelectionHasComments(app.Active().board, app.Active().selection)) return true;
    if (app.TabCount() > 1) return false;
    for (uint64_t id : app.Active().selection) {
        const Item* it = app.Active().board.Find(id);
        if (it && it->kind == ItemKind::Model) return true;
    }
    return false;
}
bool HasOpenComments(const App& app, uint64_t target) { return HasOpenComment(app.Active().board, target); }
// Plain Tab and Shift+Tab: through the comments of the selection, or else from tab to tab.
bool TabKeyEnabled(const App& app, uint64_t target) {
    return StepsComments(app, target) || (target == 0 && app.TabCount() > 1);
}
void StepComments(App& app, uint64_t target, int direction) {
    if (!StepsComments(app, target)) {
        app.NextTab(direction);
        return;
    }
    // From a model's menu the model becomes the only selected item.
    if (target) app.Active().selection = {target};
    app.StepThroughComments(direction);
}
bool HasPalette(const App& app, uint64_t target) { return PaletteForExport(app, target) != 0; }
bool ModelViewUnlocked(const App& app, uint64_t target) {
    const Item* it = target ? app.Active().board.Find(target) : nullptr;
    return !it || !it->viewLocked;
}

const Item* TargetItem(const App& app, uint64_t target) { return target ? app.Active().board.Find(target) : nullptr; }
bool IsKind(const App& app, uint64_t target, uint8_t kind) {
    const Item* it = TargetItem(app, target);
    return it && it->kind == kind;
}
bool IsGroup(const App& app, uint64_t t) { return IsKind(app, t, ItemKind::Group); }
bool HasWebSource(const App& app, uint64_t t) { return !app.WebSourceOf(t).empty(); }
bool IsTable(const App& app, uint64_t t) { return IsKind(app, t, ItemKind::Table); }
bool IsPaletteItem(const App& app, uint64_t t) { return IsKind(app, t, ItemKind::Palette); }
// A menu opened on a table at a point strictly inside it.
bool MenuPointInTable(const App& app, uint64_t t) {
    const Item* it = TargetItem(app, t);
    if (!it || it->kind != ItemKind::Table) return false;
    const Vec2 uv = TableFractions(*it, CameraToBoard(app.Active().board.camera, app.Active().ui.menu.point));
    return uv.x > 0 && uv.x < 1 && uv.y > 0 && uv.y < 1;
}
bool HasRowLines(const App& app, uint64_t t) {
    const Item* it = TargetItem(app, t);
    return it && it->kind == ItemKind::Table && !it->rows.empty();
}
bool HasColumnLines(const App& app, uint64_t t) {
    const Item* it = TargetItem(app, t);
    return it && it->kind == ItemKind::Table && !it->columns.empty();
}
bool HasUngroupedFiles(const App& app, uint64_t) {
    return !ExportableOf(app.Active().board, UngroupedItems(app.Active().board)).empty();
}
// One picture or video selected (or the menu's target), for "Crop" and "Undo crop".
const Item* SingleTarget(const App& app, uint64_t t) {
    if (t) return app.Active().selection.size() <= 1 ? TargetItem(app, t) : nullptr;
    return app.Active().selection.size() == 1 ? app.Active().board.Find(app.Active().selection.front()) : nullptr;
}
bool OneCroppable(const App& app, uint64_t t) {
    const Item* it = SingleTarget(app, t);
    return it && Croppable(*it) && !app.chrome.pinned;
}
bool OneCropped(const App& app, uint64_t t) {
    const Item* it = SingleTarget(app, t);
    return it && ShowsCrop(*it);
}
// Two or more items once groups and tables stand for their members: a selected group of pictures
// can be normalized.
bool TwoOrMoreInSelection(const App& app, uint64_t) {
    return ExpandSelection(app.Active().board, app.Active().selection, true).size() >= 2;
}
// The palette and swatch the colour menu was opened on.
const Item* MenuPalette(const App& app) {
    const Item* p =
        app.Active().ui.menu.colourPalette ? app.Active().board.Find(app.Active().ui.menu.colourPalette) : nullptr;
    return p && p->kind == ItemKind::Palette ? p : nullptr;
}
std::optional<Rgba> MenuColour(const App& app) {
    const Item* p = MenuPalette(app);
    if (!p || app.Active().ui.menu.colourIndex < 0 ||
        app.Active().ui.menu.colourIndex >= static_cast<int>(p->colours.size()))
        return {};
    return p->colours[static_cast<size_t>(app.Active().ui.menu.colourIndex)];
}
bool HasMenuColour(const App& app, uint64_t) { return MenuColour(app).has_value(); }
// The palette a palette command acts on: the colour menu's, else the target when it is one.
uint64_t PaletteTarget(const App& app, uint64_t target) {
    if (const Item* p = MenuPalette(app)) return p->id;
    return IsPaletteItem(app, target) ? target : 0;
}
bool HasPaletteTarget(const App& app, uint64_t t) { return PaletteTarget(app, t) != 0; }
// The picture, video or model whose palettes "Show / Hide palette" toggles.
uint64_t PaletteOwner(const App& app, uint64_t target) {
    const Item* it = TargetItem(app, target);
    if (it && it->kind == ItemKind::Palette) return it->attachedTo;
    if (const Item* p = MenuPalette(app)) return p->attachedTo;
    return it ? it->id : 0;
}
void ShowResult(App& app, const EditResult& r) {
    if (r.changed) app.MarkChanged();
    if (!r.message.empty()) app.ShowStatus(r.message);
}
// The item the selection commands name: the target, else the first selected item.
uint64_t TargetOrSelected(const App& app, uint64_t target) {
    if (target) return target;
    return app.Active().selection.empty() ? 0 : app.Active().selection.front();
}

// Runs an editing command that answers whether it changed saved board data.
void Changed(App& app, bool changed) {
    if (changed) app.MarkChanged();
}

void ModelView(App& app, ModelViewCommand command) {
    Changed(app, ApplyModelView(app.Active().board, app.Active().selection, command));
}

void Rotate(App& app, float degrees) {
    Changed(app, RotateSelection(app.Active().board, app.Active().history, app.Active().selection,
                                 degrees * std::numbers::pi_v<float> / 180));
}

void NudgeBy(App& app, Vec2 d) {
    Changed(app, Nudge(app.Active().board, app.Active().history, app.Active().nudges, app.Active().selection, d,
                       glfwGetTime()));
}

void Fit(App& app, bool selectionFirst) {
    Rect r;
    bool any = false;
    if (selectionFirst)
        for (uint64_t id : app.Active().selection)
            if (const Item* it = app.Active().board.Find(id)) Unite(r, any, ItemBounds(*it));
    if (!any && !app.Active().board.items.empty()) r = app.Active().board.Bounds(), any = true;
    if (!any) return;
    CancelFlight(app.Active().flight);
    FitRect(app.Active().board.camera, r, 40 * app.win.uiScale, app.ChromeInsets());
}

template <int Slot>
void GoToView(App& app, uint64_t) {
    if (auto view = GoToViewTarget(app.Active().board, Slot))
        StartFlight(app.Active().flight, app.Active().board.camera, view->x, view->y, view->zoom);
    else
        app.ShowStatus(NoViewMessage(Slot));
}

template <int Slot>
void SaveViewIn(App& app, uint64_t) {
    PushUndo(app.Active().history, app.Active().board);
    app.ShowStatus(SaveView(app.Active().board, Slot).message);
    app.MarkChanged();
}

void TogglePin(App& app, uint64_t target) {
    const Item* it = app.Active().board.Find(target);
    if (!it) return;
    const bool pin = !it->pinned;
    PushUndo(app.Active().history, app.Active().board);
    for (Item* selected : SelectedItems(app.Active().board, app.Active().selection)) selected->pinned = pin;
    app.MarkChanged();
}

// The item menu's target with the rest of the selection when it is selected, else the target alone.
std::vector<uint64_t> TargetAndSelection(const App& app, uint64_t target) {
    if (target == 0 || IsSelected(app.Active().selection, target)) return app.Active().selection;
    return {target};
}

bool CanBeGrey(const App& app, uint64_t target) {
    for (uint64_t id : TargetAndSelection(app, target))
        if (const Item* it = app.Active().board.Find(id); it && HasGreyscaleSwitch(*it)) return true;
    return false;
}

void ToggleGreyOfItems(App& app, uint64_t target) {
    if (!ToggleItemGreyscale(app.Active().board, app.Active().history, TargetAndSelection(app, target))) return;
    app.MarkChanged();
    const uint64_t first = target ? target : app.Active().selection.front();
    const Item* it = app.Active().board.Find(first);
    app.ShowStatus(it && it->greyscale ? "Shown in greyscale: the file keeps its colours" : "Shown in colour");
}

void ToggleBoardGrey(App& app, uint64_t) {
    app.Active().greyscale = !app.Active().greyscale;
    app.ShowStatus(app.Active().greyscale
                       ? "Greyscale: pictures, videos and models show their values (Alt+G for colour)"
                       : "Colour again");
}

template <int Percent>
void SetOpacityPercent(App& app, uint64_t) {
    if (SetSelectionOpacity(app.Active().board, app.Active().history, app.Active().selection, Percent / 100.0f))
        app.MarkChanged();
    app.ShowStatus("Opacity " + std::to_string(Percent) + " %");
}

void TogglePulse(App& app, uint64_t target) {
    if (!app.Active().board.Find(target)) return;
    PushUndo(app.Active().history, app.Active().board);
    Item* it = app.Active().board.Find(target);
    it->pulse = !it->pulse;
    app.MarkChanged();
}

// Into the board window under the pointer, or a new window of its own where there is none.
void MoveTabUnderPointer(App& app, uint64_t) {
    int wx = 0, wy = 0;
    double cx = 0, cy = 0;
    if (app.win.window) {
        glfwGetWindowPos(app.win.window, &wx, &wy);
        glfwGetCursorPos(app.win.window, &cx, &cy);
    }
    // The cursor position is relative to the window, so the window's own position is added to get
    // a place on the screen: a window at x = 200 with the pointer at 50 gives 250.
    app.MoveTabOut(app.currentTab, wx + static_cast<int>(cx), wy + static_cast<int>(cy));
}

void Escape(App& app, uint64_t) {
    if (Cropping(app.Active().ui.crop)) {
        app.FinishCrop(false);
    } else if (app.load.loader.pending.load() > 0) {
        app.load.loader.Cancel();
        app.ShowStatus("Loading cancelled");
    } else if (app.CancelLibraryIndexing()) {
        app.ShowStatus("Indexing cancelled");
    } else if (app.panels.helpOpen) {
        app.panels.helpOpen = false;
    } else if (app.panels.settingsOpen) {
        app.ToggleSettingsWindow(true);
    } else if (app.panels.libraryOpen) {
        if (app.libraryUi.tagEntry.empty()) app.panels.libraryOpen = false;
    } else if (app.Active().similar.sourceId != 0) {
        app.Active().similar = SimilarSearch{};
    } else if (app.panels.aboutOpen) {
        app.panels.aboutOpen = false;
    } else if (app.panels.viewsOpen) {
        app.panels.viewsOpen = false;
    } else if (app.tool != Tool::Select) {
        app.SetTool(Tool::Select);
    } else {
        app.Active().selection.clear();
    }
}

void GrabSelectedFrames(App& app, uint64_t target) {
    if (target) {
        app.GrabVideoFrame(target);
        return;
    }
    const Selection chosen = app.Active().selection;
    for (uint64_t id : chosen)
        if (const Item* it = app.Active().board.Find(id); it && it->kind == ItemKind::Video) app.GrabVideoFrame(id);
}

constexpr KeyChord Key(int key, uint8_t mods = 0, bool repeat = false) { return {key, mods, repeat}; }

#define OPACITY_KEY(n, key)                                                                                   \
    {                                                                                                         \
        CommandId::Opacity##n, "opacity-" #n, "Opacity " #n " %", icon::kLayers, "Alt+" #key,                 \
            {Key(GLFW_KEY_##key, kAlt)}, HasSelection, SetOpacityPercent<n>, "Select the items to fade first" \
    }

#define VIEW_SLOT(n)                                                                                             \
    {CommandId::GoToView##n,     "go-to-view-" #n, "Go to view " #n, icon::kBookmark, "Ctrl+" #n,                \
     {Key(GLFW_KEY_##n, kCtrl)}, Always,           GoToView<(n)-1>},                                             \
    {                                                                                                            \
        CommandId::SaveView##n, "save-view-" #n, "Save the view in slot " #n, icon::kBookmark, "Ctrl+Shift+" #n, \
            {Key(GLFW_KEY_##n, kCtrl | kShift)}, Always, SaveViewIn<(n)-1>                                       \
    }

const Command kCommands[] = {
    {CommandId::Lit, "lit",
     "Lit",
     icon::kSun,
     "1",
     {Key(GLFW_KEY_1)},
     Always,
     [](App& a, uint64_t) { ModelView(a, ModelViewCommand::Lit); }},
    {CommandId::Clay, "clay",
     "Clay",
     icon::kCircle,
     "2",
     {Key(GLFW_KEY_2)},
     Always,
     [](App& a, uint64_t) { ModelView(a, ModelViewCommand::Clay); }},
    {CommandId::Normals, "normals",
     "Normals",
     icon::kAxis3d,
     "3",
     {Key(GLFW_KEY_3)},
     Always,
     [](App& a, uint64_t) { ModelView(a, ModelViewCommand::Normals); }},
    {CommandId::Wireframe, "wireframe",
     "Wireframe",
     icon::kGrid,
     "W",
     {Key(GLFW_KEY_W)},
     Always,
     [](App& a, uint64_t) { ModelView(a, ModelViewCommand::Wireframe); }},
    {CommandId::Turntable, "turntable",
     "Turntable",
     icon::kRotate3d,
     "T",
     {Key(GLFW_KEY_T)},
     Always,
     [](App& a, uint64_t) { ModelView(a, ModelViewCommand::Turntable); }},
    {CommandId::ResetView, "reset-view",
     "Reset view",
     icon::kRotateCcw,
     "R",
     {Key(GLFW_KEY_R)},
     ModelViewUnlocked,
     [](App& a, uint64_t) { ModelView(a, ModelViewCommand::Reset); }},
    {CommandId::LockView, "lock-view",
     "Lock 3D view",
     icon::kLock,
     "",
     {},
     Always,
     [](App& a, uint64_t t) {
         Changed(a, t ? ToggleModelViewLock(a.Active().board, a.Active().history, {t})
                      : ToggleModelViewLock(a.Active().board, a.Active().history, a.Active().selection));
     }},
    {CommandId::PlayPause, "play-pause",
     "Play / pause",
     icon::kPlay,
     "K",
     {Key(GLFW_KEY_K)},
     Always,
     [](App& a, uint64_t) { a.ToggleSelectedPlayback(); }},
    {CommandId::GrabFrame, "grab-frame",
     "Grab this frame as a picture",
     icon::kImageDown,
     "Shift+K",
     {Key(GLFW_KEY_K, kShift)},
     Always,
     GrabSelectedFrames},
    {CommandId::PreviousFrame, "previous-frame",
     "Previous frame",
     icon::kStepBack,
     ",",
     {Key(GLFW_KEY_COMMA, 0, true)},
     Always,
     [](App& a, uint64_t) { a.StepSelectedVideos(-1); }},
    {CommandId::NextFrame, "next-frame",
     "Next frame",
     icon::kStepForward,
     ".",
     {Key(GLFW_KEY_PERIOD, 0, true)},
     Always,
     [](App& a, uint64_t) { a.StepSelectedVideos(1); }},
    {CommandId::EditText, "edit-text",
     "Edit text",
     icon::kPencil,
     "Double-click",
     {},
     IsNote,
     [](App& a, uint64_t t) { a.EditNote(t); }},
    {CommandId::Pulse, "pulse", "Pulse", icon::kRadio, "", {}, Always, TogglePulse},
    {CommandId::Pin, "pin", "Pin in place", icon::kPin, "", {}, Always, TogglePin},
    {CommandId::ItemGreyscale, "greyscale", "Greyscale", icon::kEye, "", {}, CanBeGrey, ToggleGreyOfItems},
    OPACITY_KEY(10, 1),
    OPACITY_KEY(20, 2),
    OPACITY_KEY(30, 3),
    OPACITY_KEY(40, 4),
    OPACITY_KEY(50, 5),
    OPACITY_KEY(60, 6),
    OPACITY_KEY(70, 7),
    OPACITY_KEY(80, 8),
    OPACITY_KEY(90, 9),
    OPACITY_KEY(100, 0),
    {CommandId::Copy, "copy", "Copy", icon::kCopy, "Ctrl+C", {Key(GLFW_KEY_C, kCtrl)}, Always,
     [](App& a, uint64_t) { a.CopySelection(); }},
    {CommandId::Cut, "cut", "Cut", icon::kScissors, "Ctrl+X", {Key(GLFW_KEY_X, kCtrl)}, Always,
     [](App& a, uint64_t) { a.CutSelection(); }},
    {CommandId::Paste, "paste", "Paste", icon::kClipboardPaste, "Ctrl+V", {Key(GLFW_KEY_V, kCtrl)}, Always,
     [](App& a, uint64_t) { a.Paste(); }},
    {CommandId::PastePagePictures, "paste-page-pictures", "Paste all pictures of the page", icon::kClipboardPaste, "Ctrl+Shift+V",
     {Key(GLFW_KEY_V, kCtrl | kShift)}, Always, [](App& a, uint64_t) { a.PastePagePictures(); }},
    {CommandId::ShowSource, "show-source", "Show source", 0, "", {}, HasWebSource,
     [](App& a, uint64_t t) { OpenWebAddress(a.WebSourceOf(t)); }},
    {CommandId::Duplicate, "duplicate",
     "Duplicate",
     icon::kCopyPlus,
     "Ctrl+D",
     {Key(GLFW_KEY_D, kCtrl)},
     Always,
     [](App& a, uint64_t) { Changed(a, DuplicateSelection(a.Active().board, a.Active().history, a.Active().selection)); }},
    {CommandId::RotateLeft, "rotate-left",
     "Rotate 15\xC2\xB0 left",
     icon::kRotateCcw,
     "[",
     {Key(GLFW_KEY_LEFT_BRACKET, 0, true)},
     HasSelection,
     [](App& a, uint64_t) { Rotate(a, -15); }},
    {CommandId::RotateRight, "rotate-right",
     "Rotate 15\xC2\xB0 right",
     icon::kRotateCw,
     "]",
     {Key(GLFW_KEY_RIGHT_BRACKET, 0, true)},
     HasSelection,
     [](App& a, uint64_t) { Rotate(a, 15); }},
    {CommandId::RotateLeftQuarter, "rotate-left-quarter",
     "Rotate 90\xC2\xB0 left",
     icon::kRotateCcw,
     "Shift+[",
     {Key(GLFW_KEY_LEFT_BRACKET, kShift, true)},
     HasSelection,
     [](App& a, uint64_t) { Rotate(a, -90); }},
    {CommandId::RotateRightQuarter, "rotate-right-quarter",
     "Rotate 90\xC2\xB0 right",
     icon::kRotateCw,
     "Shift+]",
     {Key(GLFW_KEY_RIGHT_BRACKET, kShift, true)},
     HasSelection,
     [](App& a, uint64_t) { Rotate(a, 90); }},
    {CommandId::FlipHorizontal, "flip-horizontal",
     "Flip horizontal",
     icon::kFlipHorizontal,
     "H",
     {Key(GLFW_KEY_H), Key(GLFW_KEY_H, kShift)},
     HasSelection,
     [](App& a, uint64_t) { Changed(a, FlipSelection(a.Active().board, a.Active().history, a.Active().selection, true)); }},
    {CommandId::FlipVertical, "flip-vertical",
     "Flip vertical",
     icon::kFlipVertical,
     "V",
     {Key(GLFW_KEY_V), Key(GLFW_KEY_V, kShift)},
     HasSelection,
     [](App& a, uint64_t) { Changed(a, FlipSelection(a.Active().board, a.Active().history, a.Active().selection, false)); }},
    {CommandId::ResetRotationAndSize, "reset-rotation-and-size",
     "Reset rotation and size",
     icon::kRefresh,
     "",
     {},
     Always,
     [](App& a, uint64_t) { Changed(a, ResetRotationAndSize(a.Active().board, a.Active().history, a.Active().selection)); }},
    {CommandId::BringToFront, "bring-to-front",
     "Bring to front",
     icon::kBringToFront,
     "",
     {},
     Always,
     [](App& a, uint64_t) { Changed(a, BringSelectionToFront(a.Active().board, a.Active().history, a.Active().selection)); }},
    {CommandId::SendToBack, "send-to-back",
     "Send to back",
     icon::kSendToBack,
     "",
     {},
     Always,
     [](App& a, uint64_t) { Changed(a, SendSelectionToBack(a.Active().board, a.Active().history, a.Active().selection)); }},
    {CommandId::ZoomTo, "zoom-to",
     "Zoom to this",
     icon::kZoomIn,
     "",
     {},
     Always,
     [](App& a, uint64_t t) {
         if (const Item* it = a.Active().board.Find(t)) {
             const Camera to = FlyToItemTarget(a.Active().board.camera, *it, a.win.uiScale, a.ChromeInsets());
             StartFlight(a.Active().flight, a.Active().board.camera, to.x, to.y, to.zoom);
         }
     }},
    {CommandId::Delete, "delete",
     "Delete",
     icon::kTrash,
     "Del",
     {Key(GLFW_KEY_DELETE), Key(GLFW_KEY_BACKSPACE)},
     Always,
     [](App& a, uint64_t) { Changed(a, DeleteSelection(a.Active().board, a.Active().history, a.Active().selection)); }},
    {CommandId::NudgeLeft, "nudge-left",
     "Nudge left",
     0,
     "\xE2\x86\x90",
     {Key(GLFW_KEY_LEFT, 0, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {-1, 0});
     }},
    {CommandId::NudgeRight, "nudge-right",
     "Nudge right",
     0,
     "\xE2\x86\x92",
     {Key(GLFW_KEY_RIGHT, 0, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {1, 0});
     }},
    {CommandId::NudgeUp, "nudge-up",
     "Nudge up",
     0,
     "\xE2\x86\x91",
     {Key(GLFW_KEY_UP, 0, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {0, -1});
     }},
    {CommandId::NudgeDown, "nudge-down",
     "Nudge down",
     0,
     "\xE2\x86\x93",
     {Key(GLFW_KEY_DOWN, 0, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {0, 1});
     }},
    {CommandId::NudgeLeftFar, "nudge-left-far",
     "Nudge left by 10",
     0,
     "Shift+\xE2\x86\x90",
     {Key(GLFW_KEY_LEFT, kShift, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {-10, 0});
     }},
    {CommandId::NudgeRightFar, "nudge-right-far",
     "Nudge right by 10",
     0,
     "Shift+\xE2\x86\x92",
     {Key(GLFW_KEY_RIGHT, kShift, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {10, 0});
     }},
    {CommandId::NudgeUpFar, "nudge-up-far",
     "Nudge up by 10",
     0,
     "Shift+\xE2\x86\x91",
     {Key(GLFW_KEY_UP, kShift, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {0, -10});
     }},
    {CommandId::NudgeDownFar, "nudge-down-far",
     "Nudge down by 10",
     0,
     "Shift+\xE2\x86\x93",
     {Key(GLFW_KEY_DOWN, kShift, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {0, 10});
     }},
    {CommandId::AddNote, "add-note",
     "Add note",
     icon::kStickyNote,
     "N",
     {Key(GLFW_KEY_N)},
     Always,
     [](App& a, uint64_t) { a.AddNoteFromCommand(); }},
    {CommandId::AddFiles, "add-files",
     "Add files...",
     icon::kImagePlus,
     "Ctrl+I",
     {Key(GLFW_KEY_I, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.AddFilesDialog(); }},
    {CommandId::Undo, "undo",
     "Undo",
     icon::kUndo,
     "Ctrl+Z",
     {Key(GLFW_KEY_Z, kCtrl, true)},
     CanUndo,
     [](App& a, uint64_t) { a.StepHistory(true); },
     "Nothing to undo"},
    {CommandId::Redo, "redo",
     "Redo",
     icon::kRedo,
     "Ctrl+Shift+Z",
     {Key(GLFW_KEY_Z, kCtrl | kShift, true), Key(GLFW_KEY_Y, kCtrl, true)},
     CanRedo,
     [](App& a, uint64_t) { a.StepHistory(false); },
     "Nothing to redo"},
    {CommandId::SaveView, "save-view", "Save this view", icon::kBookmark, "Ctrl+Shift+1..9", {}, Always, SaveViewIn<-1>},
    {CommandId::OpenBoard, "open-board",
     "Open board / PureRef...",
     icon::kFolderOpen,
     "Ctrl+O",
     {Key(GLFW_KEY_O, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.OpenBoardDialog(); }},
    {CommandId::GoToComment, "go-to-comment",
     "Go to this comment",
     icon::kEye,
     "Click",
     {},
     IsComment,
     [](App& a, uint64_t t) { a.GoToCommentNote(t); }},
    {CommandId::ToggleResolved, "toggle-resolved",
     "Mark as resolved",
     icon::kCheck,
     "",
     {},
     IsComment,
     [](App& a, uint64_t t) { a.ToggleCommentResolved(t); }},
    {CommandId::UseCommentView, "use-comment-view",
     "Use the current 3D view for it",
     icon::kRefresh,
     "",
     {},
     CommentWithModel,
     [](App& a, uint64_t t) { a.UseCurrentViewForComment(t); }},
    {CommandId::NextComment, "next-comment",
     "Next comment",
     icon::kStepForward,
     "Tab",
     {Key(GLFW_KEY_TAB)},
     TabKeyEnabled,
     [](App& a, uint64_t t) { StepComments(a, t, 1); }},
    {CommandId::PreviousComment, "previous-comment",
     "Previous comment",
     icon::kStepBack,
     "Shift+Tab",
     {Key(GLFW_KEY_TAB, kShift)},
     TabKeyEnabled,
     [](App& a, uint64_t t) { StepComments(a, t, -1); }},
    {CommandId::ResolveAllComments, "resolve-all-comments",
     "Resolve all comments",
     icon::kCheck,
     "",
     {},
     HasOpenComments,
     [](App& a, uint64_t t) { a.ResolveAllComments(t); }},
    {CommandId::ToggleLibrary, "toggle-library",
     "Board library",
     icon::kLibrary,
     "Ctrl+L",
     {Key(GLFW_KEY_L, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.ToggleLibraryWindow(); }},
    {CommandId::ToggleSettings, "toggle-settings",
     "Settings",
     icon::kSliders,
     "Ctrl+,",
     {Key(GLFW_KEY_COMMA, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.ToggleSettingsWindow(false); }},
    {CommandId::FindSimilar, "find-similar",
     "Find similar on this board",
     icon::kScanSearch,
     "",
     {},
     Always,
     [](App& a, uint64_t t) { a.FindSimilarOnBoard(t ? t : (a.Active().selection.empty() ? 0 : a.Active().selection.front())); }},
    {CommandId::FindSimilarInLibrary, "find-similar-in-library",
     "Find similar in all boards",
     icon::kLibrary,
     "",
     {},
     [](const App& a, uint64_t) { return !a.library.entries.empty(); },
     [](App& a, uint64_t t) { a.FindSimilarInLibrary(t ? t : (a.Active().selection.empty() ? 0 : a.Active().selection.front())); }},
    {CommandId::NewTab, "new-tab",
     "New board (tab)",
     icon::kFilePlus,
     "Ctrl+N",
     {Key(GLFW_KEY_N, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.NewTab(); }},
    {CommandId::CloseTab, "close-tab",
     "Close tab",
     icon::kClose,
     "Ctrl+W",
     {Key(GLFW_KEY_W, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.CloseTab(a.currentTab, false); }},
    {CommandId::NextTab, "next-tab",
     "Next tab",
     0,
     "Tab / Ctrl+Tab",
     {Key(GLFW_KEY_TAB, kCtrl)},
     SeveralTabs,
     [](App& a, uint64_t) { a.NextTab(1); }},
    {CommandId::PreviousTab, "previous-tab",
     "Previous tab",
     0,
     "Shift+Tab / Ctrl+Shift+Tab",
     {Key(GLFW_KEY_TAB, kCtrl | kShift)},
     SeveralTabs,
     [](App& a, uint64_t) { a.NextTab(-1); }},
    {CommandId::MoveTabOut, "move-tab-out",
     "Move tab to the window under the pointer",
     icon::kWindow,
     "Ctrl+Shift+M",
     {Key(GLFW_KEY_M, kCtrl | kShift)},
     Always,
     MoveTabUnderPointer},
    {CommandId::TogglePin, "click-through",
     "Click-through",
     icon::kPin,
     "Ctrl+T",
     {Key(GLFW_KEY_T, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.SetPinned(!a.chrome.pinned); }},
    {CommandId::ToggleOnTop, "always-on-top",
     "Always on top",
     icon::kLayers,
     "Ctrl+Shift+T",
     {Key(GLFW_KEY_T, kCtrl | kShift)},
     [](const App& a, uint64_t) { return !a.chrome.pinned; },
     [](App& a, uint64_t) { a.SetOnTop(!a.chrome.onTop); },
     "Click-through keeps the window on top: Ctrl+T or the pin lets clicks reach the board first"},
    {CommandId::ToggleGreyscale, "greyscale-board",
     "Greyscale board",
     icon::kEye,
     "Alt+G",
     {Key(GLFW_KEY_G, kAlt)},
     Always,
     ToggleBoardGrey},
    {CommandId::ToggleViews, "toggle-views",
     "Saved views",
     icon::kBookmark,
     "",
     {},
     Always,
     [](App& a, uint64_t) { a.panels.viewsOpen = !a.panels.viewsOpen; }},
    {CommandId::Save, "save",
     "Save",
     icon::kSave,
     "Ctrl+S",
     {Key(GLFW_KEY_S, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.SaveThen(nullptr); }},
    {CommandId::SaveAs, "save-as",
     "Save as...",
     icon::kSave,
     "Ctrl+Shift+S",
     {Key(GLFW_KEY_S, kCtrl | kShift)},
     Always,
     [](App& a, uint64_t) { a.SaveAs(); }},
    {CommandId::ExportPureRef, "export-pure-ref",
     "Export to PureRef (.pur)...",
     icon::kSave,
     "",
     {},
     HasItems,
     [](App& a, uint64_t) { a.ExportPureRef(""); }},
    {CommandId::ExportBoardPicture, "export-board-picture", "Export board as picture...", icon::kImageDown, "", {},
     HasItems, [](App& a, uint64_t) { a.ExportPicture(false); }},
    {CommandId::ExportSelectionPicture, "export-selection-picture", "Export selection as picture...",
     icon::kImageDown, "", {}, HasSelection, [](App& a, uint64_t) { a.ExportPicture(true); },
     "Select the items to export first"},
    {CommandId::FitAll, "fit-all",
     "Fit all",
     icon::kScan,
     "F",
     {},
     HasItems,
     [](App& a, uint64_t) {
         a.Active().selection.clear();
         Fit(a, false);
     }},
    {CommandId::FitSelection, "fit-selection",
     "Fit the selection",
     icon::kScan,
     "F",
     {Key(GLFW_KEY_F)},
     Always,
     [](App& a, uint64_t) { Fit(a, true); }},
    {CommandId::FitEverything, "fit-everything",
     "Fit everything",
     icon::kScan,
     "Home",
     {Key(GLFW_KEY_HOME)},
     Always,
     [](App& a, uint64_t) { Fit(a, false); }},
    {CommandId::ActualSize, "actual-size",
     "Actual size",
     icon::kZoomIn,
     "Ctrl+0",
     {Key(GLFW_KEY_0, kCtrl)},
     Always,
     [](App& a, uint64_t) {
         Camera& cam = a.Active().board.camera;
         ZoomAt(cam, {cam.viewW * 0.5f, cam.viewH * 0.5f}, 1.0f);
     }},
    {CommandId::SelectAll, "select-all",
     "Select all",
     icon::kPointer,
     "Ctrl+A",
     {Key(GLFW_KEY_A, kCtrl)},
     HasItems,
     [](App& a, uint64_t) { SelectAll(a.Active().board, a.Active().selection); }},
    {CommandId::Shortcuts, "shortcuts",
     "Keyboard shortcuts",
     icon::kKeyboard,
     "F1",
     {Key(GLFW_KEY_F1)},
     Always,
     [](App& a, uint64_t) { a.panels.helpOpen = !a.panels.helpOpen; }},
    {CommandId::About, "about",
     "About Pinwall",
     icon::kInfo,
     "",
     {},
     Always,
     [](App& a, uint64_t) { a.panels.aboutOpen = true; }},
    {CommandId::Group, "group",
     "Group",
     icon::kGroup,
     "Ctrl+G",
     {Key(GLFW_KEY_G, kCtrl)},
     HasSelection,
     [](App& a, uint64_t) { a.GroupSelected(false); }},
    {CommandId::NewGroup, "new-group", "New group", icon::kPlus, "Ctrl+G", {}, HasSelection,
     [](App& a, uint64_t) { a.GroupSelected(true); }},
    {CommandId::Ungroup, "ungroup",
     "Ungroup",
     icon::kGroup,
     "Ctrl+Shift+G",
     {Key(GLFW_KEY_G, kCtrl | kShift)},
     HasSelection,
     [](App& a, uint64_t) { a.UngroupSelected(); }},
    {CommandId::RemoveFromGroup, "remove-from-group", "Remove from group", icon::kGroup, "", {}, HasSelection,
     [](App& a, uint64_t) { a.UngroupSelected(); }},
    {CommandId::RenameGroup, "rename-group", "Rename group", icon::kPencil, "Click the title again", {}, IsGroup,
     [](App& a, uint64_t t) { a.StartGroupRename(t); }},
    {CommandId::ArrangeContents, "arrange-contents", "Arrange contents", icon::kLayoutGrid, "", {}, IsGroup,
     [](App& a, uint64_t t) { a.ArrangeGroupContents(t); }},
    {CommandId::Arrange, "arrange",
     "Arrange as grid",
     icon::kLayoutGrid,
     "Ctrl+Shift+A",
     {Key(GLFW_KEY_A, kCtrl | kShift)},
     HasSelection,
     [](App& a, uint64_t) { a.ArrangeSelected(); }},
    {CommandId::NormalizeHeight, "normalize-height", "Normalize height", icon::kRows, "", {}, TwoOrMoreInSelection,
     [](App& a, uint64_t) { a.NormalizeSelected(NormalizeMode::Height); }},
    {CommandId::NormalizeWidth, "normalize-width", "Normalize width", icon::kRows, "", {}, TwoOrMoreInSelection,
     [](App& a, uint64_t) { a.NormalizeSelected(NormalizeMode::Width); }},
    {CommandId::NormalizeSize, "normalize-size", "Normalize size", icon::kScan, "", {}, TwoOrMoreInSelection,
     [](App& a, uint64_t) { a.NormalizeSelected(NormalizeMode::Size); }},
    {CommandId::SplitRowHere, "split-row-here", "Split row here", icon::kRows, "", {}, MenuPointInTable,
     [](App& a, uint64_t t) { a.SplitTableAtMenuPoint(t, TableAxis::Rows); }},
    {CommandId::SplitColumnHere, "split-column-here", "Split column here", icon::kTable, "", {}, MenuPointInTable,
     [](App& a, uint64_t t) { a.SplitTableAtMenuPoint(t, TableAxis::Columns); }},
    {CommandId::RemoveNearestRowLine, "remove-nearest-row-line", "Remove nearest row line", icon::kMinus, "", {}, HasRowLines,
     [](App& a, uint64_t t) { a.RemoveTableLineNearMenuPoint(t, TableAxis::Rows); }},
    {CommandId::RemoveNearestColumnLine, "remove-nearest-column-line", "Remove nearest column line", icon::kMinus, "", {}, HasColumnLines,
     [](App& a, uint64_t t) { a.RemoveTableLineNearMenuPoint(t, TableAxis::Columns); }},
    {CommandId::DashedInnerLines, "dashed-inner-lines", "Dashed inner lines", icon::kTable, "", {}, IsTable,
     [](App& a, uint64_t t) { Changed(a, ToggleTableDashes(a.Active().board, a.Active().history, t)); }},
    {CommandId::TableTool, "table-tool", "Table", icon::kTable, "", {}, Always,
     [](App& a, uint64_t) { a.ToggleTool(Tool::Table); }},
    {CommandId::OptimizeScene, "optimize-scene", "Optimize scene...", icon::kWand, "", {}, HasItems,
     [](App& a, uint64_t) { a.AskOptimizeScene(); }},
    {CommandId::RestoreOriginal, "restore-original", "Restore original", icon::kRefresh, "", {}, Always,
     [](App& a, uint64_t) { a.RestoreOriginals(); }},
    {CommandId::RestoreOriginalSources, "restore-original-sources", "Restore original sources", icon::kRefresh, "", {}, Always,
     [](App& a, uint64_t) { a.RestoreOriginals(); }},
    {CommandId::Crop, "crop", "Crop", icon::kCrop, "C", {Key(GLFW_KEY_C)}, OneCroppable,
     [](App& a, uint64_t t) { a.StartCropping(TargetOrSelected(a, t)); }},
    {CommandId::UndoCrop, "undo-crop", "Undo crop (whole picture)", icon::kCrop, "", {}, OneCropped,
     [](App& a, uint64_t t) { ShowResult(a, UncropItem(a.Active().board, a.Active().history, TargetOrSelected(a, t))); }},
    {CommandId::ApplyCrop, "apply-crop", "Apply the crop", icon::kCheck, "Enter", {Key(GLFW_KEY_ENTER), Key(GLFW_KEY_KP_ENTER)},
     [](const App& a, uint64_t) { return Cropping(a.Active().ui.crop); }, [](App& a, uint64_t) { a.FinishCrop(true); }},
    {CommandId::CancelCrop, "cancel-crop", "Cancel the crop", icon::kClose, "", {},
     [](const App& a, uint64_t) { return Cropping(a.Active().ui.crop); }, [](App& a, uint64_t) { a.FinishCrop(false); }},
    {CommandId::CropWholePicture, "crop-whole-picture", "Crop to the whole picture", icon::kCrop, "", {},
     [](const App& a, uint64_t) { return Cropping(a.Active().ui.crop); },
     [](App& a, uint64_t) { CropWholePicture(a.Active().ui.crop); }},
    {CommandId::PickColour, "pick-colour", "Pick colour", icon::kPipette, "I", {Key(GLFW_KEY_I)}, Always,
     [](App& a, uint64_t) { a.ToggleTool(Tool::ColourPicker); }},
    {CommandId::ExtractPalette, "extract-palette", "Extract palette", icon::kWand, "", {}, Always,
     [](App& a, uint64_t t) { a.ExtractPaletteOf(TargetOrSelected(a, t)); }},
    {CommandId::ExtractPaletteFrame, "extract-palette-frame", "Extract palette (this frame)", icon::kWand, "", {}, Always,
     [](App& a, uint64_t t) { a.ExtractPaletteOf(TargetOrSelected(a, t)); }},
    {CommandId::TogglePalette, "toggle-palette", "Hide palette", icon::kEye, "", {}, Always,
     [](App& a, uint64_t t) {
         ShowResult(a, TogglePalettesOf(a.Active().board, a.Active().history, a.Active().selection, PaletteOwner(a, TargetOrSelected(a, t))));
     }},
    {CommandId::CopyHex, "copy-hex", "Copy HEX", icon::kCopyPlus, "", {}, HasMenuColour,
     [](App& a, uint64_t) {
         const std::string hex = ColourHex(*MenuColour(a));
         a.CopyTextWithStatus(hex, hex + " copied");
     }},
    {CommandId::CopyRgb, "copy-rgb", "Copy RGB", icon::kCopyPlus, "", {}, HasMenuColour,
     [](App& a, uint64_t) {
         const std::string rgb = RgbText(*MenuColour(a));
         a.CopyTextWithStatus(rgb, rgb + " copied");
     }},
    {CommandId::DrawWithColour, "draw-with-colour", "Draw with this colour", icon::kPen, "", {}, HasMenuColour,
     [](App& a, uint64_t) {
         Rgba c = *MenuColour(a);
         c.a = 1;
         a.settings.penColor = c;
         a.SetTool(Tool::Pen);
     }},
    {CommandId::DetachPalette, "detach-palette", "Detach palette", icon::kSwatchBook, "", {}, HasPaletteTarget,
     [](App& a, uint64_t t) { ShowResult(a, DetachPalette(a.Active().board, a.Active().history, PaletteTarget(a, t))); }},
    {CommandId::AttachPalette, "attach-palette", "Attach", icon::kSwatchBook, "", {}, HasPaletteTarget,
     [](App& a, uint64_t t) { ShowResult(a, AttachPaletteToNearest(a.Active().board, a.Active().history, PaletteTarget(a, t))); }},
    {CommandId::HidePalette, "hide-palette", "Hide palette", icon::kEye, "", {}, HasPaletteTarget,
     [](App& a, uint64_t t) {
         const Item* p = a.Active().board.Find(PaletteTarget(a, t));
         if (p) ShowResult(a, TogglePalettesOf(a.Active().board, a.Active().history, a.Active().selection, p->attachedTo));
     }},
    {CommandId::RemoveColour, "remove-colour", "Remove colour", icon::kTrash, "", {}, HasMenuColour,
     [](App& a, uint64_t) {
         ShowResult(a, RemovePaletteColour(a.Active().board, a.Active().history, a.Active().selection, a.Active().ui.menu.colourPalette,
                                           a.Active().ui.menu.colourIndex));
     }},
    {CommandId::DeletePalette, "delete-palette", "Delete palette", icon::kTrash, "", {}, HasPaletteTarget,
     [](App& a, uint64_t t) { Changed(a, DeletePalette(a.Active().board, a.Active().history, a.Active().selection, PaletteTarget(a, t))); }},
    {CommandId::CopyAllHex, "copy-all-hex", "Copy all HEX codes", icon::kCopyPlus, "", {}, HasPalette,
     [](App& a, uint64_t t) {
         const Item* p = a.Active().board.Find(PaletteForExport(a, t));
         if (!p) return;
         a.CopyTextWithStatus(AllHexCodes(*p), "Copied " + std::to_string(p->colours.size()) + " HEX codes");
     }},
    {CommandId::DrawTool, "draw-tool",
     "Draw",
     icon::kPen,
     "D",
     {},
     Always,
     [](App& a, uint64_t) { a.SetTool(IsDrawingTool(a.tool) ? Tool::Select : Tool::Pen); }},
    {CommandId::PenTool, "pen-tool", "Pen", icon::kPen, "D", {Key(GLFW_KEY_D)}, Always,
     [](App& a, uint64_t) { a.ToggleTool(Tool::Pen); }},
    {CommandId::LineTool, "line-tool", "Line", icon::kMinus, "L", {Key(GLFW_KEY_L)}, Always,
     [](App& a, uint64_t) { a.ToggleTool(Tool::Line); }},
    {CommandId::ArrowTool, "arrow-tool", "Arrow", icon::kMoveUpRight, "A", {Key(GLFW_KEY_A)}, Always,
     [](App& a, uint64_t) { a.ToggleTool(Tool::Arrow); }},
    {CommandId::EraserTool, "eraser-tool", "Eraser", icon::kEraser, "E", {Key(GLFW_KEY_E)}, Always,
     [](App& a, uint64_t) { a.ToggleTool(Tool::Eraser); }},
    {CommandId::ExportPaletteAco, "export-palette-aco", "Export palette for Photoshop", icon::kDownload, ".aco", {}, HasPalette,
     [](App& a, uint64_t t) { ExportPaletteFile(a, t, 0); }},
    {CommandId::ExportPaletteAse, "export-palette-ase", "Export palette for Adobe / Krita", icon::kDownload, ".ase", {}, HasPalette,
     [](App& a, uint64_t t) { ExportPaletteFile(a, t, 1); }},
    {CommandId::ExportPaletteGpl, "export-palette-gpl", "Export palette for Blender / GIMP", icon::kDownload, ".gpl", {}, HasPalette,
     [](App& a, uint64_t t) { ExportPaletteFile(a, t, 2); }},
    {CommandId::ExportModelGlb, "export-model-glb", "Export as .glb...", icon::kDownload, "", {}, CanExportModel, ExportModelGlb},
    {CommandId::ExportSelected, "export-selected", "Export selected", icon::kDownload, "", {}, HasSelection,
     [](App& a, uint64_t) { ExportItems(a, a.Active().selection, "selected"); }},
    {CommandId::ExportGroup, "export-group", "Export group", icon::kDownload, "", {}, Always,
     [](App& a, uint64_t t) {
         const Item* it = a.Active().board.Find(t);
         if (it && it->kind != ItemKind::Group) it = a.Active().board.Find(it->parent);
         if (it && it->kind == ItemKind::Group) ExportItems(a, {it->id}, "the group");
     }},
    {CommandId::ExportAll, "export-all", "Export all", icon::kDownload, "", {}, HasItems,
     [](App& a, uint64_t) { ExportItems(a, UngroupedItems(a.Active().board), "the whole board"); }},
    {CommandId::ExportAllFiles, "export-all-files", "Export all files...", icon::kDownload, "", {}, HasUngroupedFiles,
     [](App& a, uint64_t) { ExportItems(a, UngroupedItems(a.Active().board), "the whole board"); }},
    // The item toolbar's own controls, run on the item it shows.
    {CommandId::Seek, "seek", "Seek", icon::kPlay, "", {}, IsVideoWithDecoder, nullptr, nullptr, SeekVideo},
    {CommandId::SetOpacity, "set-opacity", "Opacity", icon::kLayers, "", {}, HasSelection, nullptr, nullptr,
     SetOpacityOfSelection},
    {CommandId::GroupName, "group-name", "Group name", icon::kPencil, "", {}, IsGroupTarget, nullptr, nullptr, NameGroup},
    {CommandId::GroupColour, "group-colour", "Group colour", icon::kPaintBucket, "", {}, IsGroupTarget, nullptr, nullptr,
     SetGroupPresetColour},
    {CommandId::GroupCustomColour, "group-custom-colour", "Custom group colour", icon::kPaintBucket, "", {}, IsGroupTarget,
     nullptr, nullptr, SetGroupPickedColour},
    {CommandId::MoreColumns, "more-columns", "More columns", icon::kTable, "", {}, IsTableTarget, nullptr, nullptr,
     AddTableColumn},
    {CommandId::FewerColumns, "fewer-columns", "Fewer columns", icon::kTable, "", {}, IsTableTarget, nullptr, nullptr,
     RemoveTableColumn},
    {CommandId::MoreRows, "more-rows", "More rows", icon::kRows, "", {}, IsTableTarget, nullptr, nullptr, AddTableRow},
    {CommandId::FewerRows, "fewer-rows", "Fewer rows", icon::kRows, "", {}, IsTableTarget, nullptr, nullptr,
     RemoveTableRow},
    {CommandId::RoundedCorners, "rounded-corners", "Rounded corners", icon::kCircle, "", {}, IsTableTarget, nullptr,
     nullptr, ToggleRoundedCorners},
    {CommandId::EvenCells, "even-cells", "Make rows and columns even", icon::kLayoutGrid, "", {}, IsTableTarget, nullptr,
     nullptr, EvenTableCells},
    {CommandId::ThinnerLines, "thinner-lines", "Thinner lines", icon::kMinus, "", {}, IsTableTarget, nullptr, nullptr,
     ThinnerTableLines},
    {CommandId::ThickerLines, "thicker-lines", "Thicker lines", icon::kPlus, "", {}, IsTableTarget, nullptr, nullptr,
     ThickerTableLines},
    {CommandId::TableLineColour, "table-line-colour", "Line colour", icon::kPaintBucket, "", {}, IsTableTarget, nullptr,
     nullptr, SetTableLinePresetColour},
    {CommandId::NoteFont, "note-font", "Font", icon::kType, "", {}, IsNoteTarget, nullptr, nullptr, SetNoteFontOf},
    {CommandId::SmallerText, "smaller-text", "Smaller text", icon::kTextSmaller, "", {}, IsNoteTarget, nullptr, nullptr,
     SmallerNoteText},
    {CommandId::BiggerText, "bigger-text", "Bigger text", icon::kTextBigger, "", {}, IsNoteTarget, nullptr, nullptr,
     BiggerNoteText},
    {CommandId::NoteTextSize, "note-text-size", "Text size", icon::kType, "", {}, IsNoteTarget, nullptr, nullptr,
     SetNoteTextSize},
    {CommandId::AlignLeft, "align-left", "Left", icon::kAlignLeft, "", {}, IsNoteTarget, nullptr, nullptr, AlignNoteLeft},
    {CommandId::AlignCentre, "align-centre", "Centre", icon::kAlignCentre, "", {}, IsNoteTarget, nullptr, nullptr,
     AlignNoteCentre},
    {CommandId::AlignRight, "align-right", "Right", icon::kAlignRight, "", {}, IsNoteTarget, nullptr, nullptr,
     AlignNoteRight},
    {CommandId::NoteInk, "text-colour", "Text colour", icon::kBaseline, "", {}, IsNoteTarget, nullptr, nullptr,
     SetNoteInkColour},
    {CommandId::NoteFill, "card-colour", "Card colour", icon::kPaintBucket, "", {}, IsNoteTarget, nullptr, nullptr,
     SetNoteCardColour},
    {CommandId::NoteFillPreset, "card-colour-preset", "Card colour preset", icon::kPaintBucket, "", {}, IsNoteTarget,
     nullptr, nullptr, SetNoteCardPreset},
    {CommandId::Escape, "escape", "Cancel / close / deselect", 0, "Esc", {Key(GLFW_KEY_ESCAPE)}, Always, Escape},
    VIEW_SLOT(1),
    VIEW_SLOT(2),
    VIEW_SLOT(3),
    VIEW_SLOT(4),
    VIEW_SLOT(5),
    VIEW_SLOT(6),
    VIEW_SLOT(7),
    VIEW_SLOT(8),
    VIEW_SLOT(9),
};

#undef VIEW_SLOT
#undef OPACITY_KEY

// The user's keys by table position: none while the table's keys hold; a chord without key takes
// the command's keys away. Main thread only.
std::vector<std::optional<KeyChord>>& UserKeys() {
    static std::vector<std::optional<KeyChord>> keys(std::size(kCommands));
    return keys;
}

size_t PositionOf(const Command& c) { return static_cast<size_t>(&c - kCommands); }

bool SameChord(const KeyChord& a, const KeyChord& b) { return a.key != 0 && a.key == b.key && a.mods == b.mods; }

}  // namespace

// The rows have static storage, so the span stays valid for the whole run of the program.
std::span<const Command> CommandTable() { return kCommands; }

std::span<const KeyChord> EffectiveKeys(const Command& c) {
    const std::optional<KeyChord>& user = UserKeys()[PositionOf(c)];
    if (!user) return c.keys;
    return {&*user, user->key != 0 ? size_t(1) : size_t(0)};
}

const Command* CommandByName(std::string_view name) {
    for (const Command& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

bool Rebindable(const Command& c) { return !c.runWith && (c.keys[0].key != 0 || !*c.keyText); }

bool HasUserKeys(CommandId id) { return UserKeys()[PositionOf(CommandById(id))].has_value(); }

const Command* CommandWithChord(const KeyChord& chord, CommandId except) {
    for (const Command& c : kCommands) {
        if (c.id == except) continue;
        for (const KeyChord& k : EffectiveKeys(c))
            if (SameChord(k, chord)) return &c;
    }
    return nullptr;
}

namespace {

// A chord the command may take: refused with the reason, or "".
std::string WhyNotChord(const KeyChord& chord, CommandId id) {
    if (chord.key == 0) return "";
    if (ReservedKey(chord.key)) return "That key is the board's own: choose another";
    if (const Command* other = CommandWithChord(chord, id))
        return ChordText(chord) + " already runs \"" + other->label + "\": choose another, or change that one first";
    return "";
}

// The user's chord with the repeat of the table's first key (a held Ctrl+Z keeps undoing).
KeyChord UserChord(const Command& c, KeyChord chord) {
    chord.repeat = chord.key != 0 && c.keys[0].repeat;
    return chord;
}

void RecordUserKeys(Settings& settings, const Command& c, const std::optional<KeyChord>& chord) {
    auto& keys = settings.keys;
    keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const KeyBinding& b) { return b.command == c.name; }),
               keys.end());
    if (chord) keys.push_back({c.name, ChordText(*chord)});
}

}  // namespace

void ApplyUserKeys(Settings& settings) {
    std::fill(UserKeys().begin(), UserKeys().end(), std::nullopt);
    std::vector<KeyBinding> kept;
    for (const KeyBinding& b : settings.keys) {
        const Command* c = CommandByName(b.command);
        if (!c || !Rebindable(*c) || UserKeys()[PositionOf(*c)]) continue;
        std::optional<KeyChord> chord = b.chord.empty() ? std::optional<KeyChord>(KeyChord{}) : ParseChord(b.chord);
        if (!chord || !WhyNotChord(*chord, c->id).empty()) continue;
        UserKeys()[PositionOf(*c)] = UserChord(*c, *chord);
        kept.push_back({c->name, chord->key ? ChordText(*chord) : std::string()});
    }
    settings.keys = std::move(kept);
}

std::string SetUserKeys(Settings& settings, CommandId id, const KeyChord& chord) {
    const Command& c = CommandById(id);
    if (!Rebindable(c)) return std::string("The keys of \"") + c.label + "\" cannot be changed";
    if (std::string why = WhyNotChord(chord, id); !why.empty()) return why;
    UserKeys()[PositionOf(c)] = UserChord(c, chord);
    RecordUserKeys(settings, c, KeyChord{chord.key, chord.mods});
    return "";
}

void ResetUserKeys(Settings& settings, CommandId id) {
    const Command& c = CommandById(id);
    // The table's keys come back only where no other command has taken them meanwhile.
    for (const KeyChord& k : c.keys)
        if (const Command* other = CommandWithChord(k, id); other && HasUserKeys(other->id)) {
            UserKeys()[PositionOf(*other)] = KeyChord{};
            RecordUserKeys(settings, *other, KeyChord{});
        }
    UserKeys()[PositionOf(c)].reset();
    RecordUserKeys(settings, c, std::nullopt);
}

void ResetAllUserKeys(Settings& settings) {
    std::fill(UserKeys().begin(), UserKeys().end(), std::nullopt);
    settings.keys.clear();
}

// A plain scan over the rows. The reference points into the table and can be kept.
const Command& CommandById(CommandId id) {
    for (const Command& c : kCommands)
        if (c.id == id) return c;
    return kCommands[0];  // every id has a row (the table test checks it)
}

bool RunCommand(App& app, CommandId id, uint64_t target, const CommandValue& value) {
    const Command& c = CommandById(id);
    if (!c.enabled(app, target)) {
        if (c.whyNot) app.ShowStatus(c.whyNot);
        return false;
    }
    if (c.runWith)
        c.runWith(app, target, value);
    else
        c.run(app, target);
    app.RequestRedraw();
    return true;
}

std::string KeyText(CommandId id) {
    const Command& c = CommandById(id);
    if (!HasUserKeys(id)) return c.keyText;
    const std::span<const KeyChord> keys = EffectiveKeys(c);
    return keys.empty() ? std::string() : ChordText(keys.front());
}

std::string OpacityTip() {
    const std::string low = KeyText(CommandId::Opacity10), high = KeyText(CommandId::Opacity100);
    std::string tip = "Opacity: see the board through the item, to trace over a reference";
    if (!low.empty() || !high.empty()) tip += "  (" + low + " \xE2\x80\xA6 " + high + ")";
    return tip;
}

const Command* CommandForChord(int key, uint8_t mods, bool held) {
    for (const Command& c : kCommands)
        for (const KeyChord& k : EffectiveKeys(c))
            if (k.key != 0 && k.key == key && k.mods == mods && (!held || k.repeat)) return &c;
    return nullptr;
}

}  // namespace pinwall
