#include "app/command_table.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <numbers>
#include <optional>
#include <string>

#include "app/app.h"
#include "editing/comment_navigation.h"
#include "app/item_exports.h"
#include "app/core/file_exports.h"
#include "board/views.h"
#include "editing/commands.h"
#include "editing/look_edits.h"
#include "editing/palette_edits.h"
#include "formats/palette_files.h"
#include "editing/model_view_commands.h"
#include "ui/icons.h"

namespace pinwall {
namespace {

using Run = void (*)(App&, uint64_t);
using Enabled = bool (*)(const App&, uint64_t);

bool Always(const App&, uint64_t) { return true; }
bool HasSelection(const App& app, uint64_t) { return !app.tab.selection.empty(); }
bool HasItems(const App& app, uint64_t) { return !app.tab.board.items.empty(); }
bool SeveralTabs(const App& app, uint64_t) { return app.TabCount() > 1; }
bool CanUndo(const App& app, uint64_t) { return !app.tab.history.undo.empty(); }
bool CanRedo(const App& app, uint64_t) { return !app.tab.history.redo.empty(); }
bool IsNote(const App& app, uint64_t target) {
    const Item* it = target ? app.tab.board.Find(target) : nullptr;
    return it && it->kind == ItemKind::Note;
}
bool IsComment(const App& app, uint64_t target) {
    const Item* it = target ? app.tab.board.Find(target) : nullptr;
    return it && IsCommentNote(*it);
}
bool CommentWithModel(const App& app, uint64_t target) {
    const Item* it = target ? app.tab.board.Find(target) : nullptr;
    const Item* model = it && IsCommentNote(*it) ? app.tab.board.Find(it->attachedTo) : nullptr;
    return model && model->kind == ItemKind::Model;
}
// Tab steps through comments while the selection holds a comment or a model with comments; a
// lone model without comments answers with a hint when there are no other tabs to step to.
bool StepsComments(const App& app, uint64_t target) {
    if (target) return !app.tab.board.CommentsOf(target).empty();
    if (SelectionHasComments(app.tab.board, app.tab.selection)) return true;
    if (app.TabCount() > 1) return false;
    for (uint64_t id : app.tab.selection) {
        const Item* it = app.tab.board.Find(id);
        if (it && it->kind == ItemKind::Model) return true;
    }
    return false;
}
bool HasOpenComments(const App& app, uint64_t target) { return HasOpenComment(app.tab.board, target); }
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
    if (target) app.tab.selection = {target};
    app.StepThroughComments(direction);
}
bool HasPalette(const App& app, uint64_t target) { return PaletteForExport(app, target) != 0; }
bool ModelViewUnlocked(const App& app, uint64_t target) {
    const Item* it = target ? app.tab.board.Find(target) : nullptr;
    return !it || !it->viewLocked;
}

const Item* TargetItem(const App& app, uint64_t target) { return target ? app.tab.board.Find(target) : nullptr; }
bool IsKind(const App& app, uint64_t target, uint8_t kind) {
    const Item* it = TargetItem(app, target);
    return it && it->kind == kind;
}
bool IsGroup(const App& app, uint64_t t) { return IsKind(app, t, ItemKind::Group); }
bool IsTable(const App& app, uint64_t t) { return IsKind(app, t, ItemKind::Table); }
bool IsPaletteItem(const App& app, uint64_t t) { return IsKind(app, t, ItemKind::Palette); }
// A menu opened on a table at a point strictly inside it.
bool MenuPointInTable(const App& app, uint64_t t) {
    const Item* it = TargetItem(app, t);
    if (!it || it->kind != ItemKind::Table) return false;
    const Vec2 uv = TableFractions(*it, CameraToBoard(app.tab.board.camera, app.menu.point));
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
    return !ExportableOf(app.tab.board, UngroupedItems(app.tab.board)).empty();
}
// One picture or video selected (or the menu's target), for "Crop" and "Undo crop".
const Item* SingleTarget(const App& app, uint64_t t) {
    if (t) return app.tab.selection.size() <= 1 ? TargetItem(app, t) : nullptr;
    return app.tab.selection.size() == 1 ? app.tab.board.Find(app.tab.selection.front()) : nullptr;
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
    return ExpandSelection(app.tab.board, app.tab.selection, true).size() >= 2;
}
// The palette and swatch the colour menu was opened on.
const Item* MenuPalette(const App& app) {
    const Item* p = app.menu.colourPalette ? app.tab.board.Find(app.menu.colourPalette) : nullptr;
    return p && p->kind == ItemKind::Palette ? p : nullptr;
}
std::optional<Rgba> MenuColour(const App& app) {
    const Item* p = MenuPalette(app);
    if (!p || app.menu.colourIndex < 0 || app.menu.colourIndex >= static_cast<int>(p->colours.size())) return {};
    return p->colours[static_cast<size_t>(app.menu.colourIndex)];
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
    return app.tab.selection.empty() ? 0 : app.tab.selection.front();
}

// Runs an editing command that answers whether it changed saved board data.
void Changed(App& app, bool changed) {
    if (changed) app.MarkChanged();
}

void ModelView(App& app, ModelViewCommand command) {
    Changed(app, ApplyModelView(app.tab.board, app.tab.selection, command));
}

void Rotate(App& app, float degrees) {
    Changed(app, RotateSelection(app.tab.board, app.tab.history, app.tab.selection,
                                 degrees * std::numbers::pi_v<float> / 180));
}

void NudgeBy(App& app, Vec2 d) {
    Changed(app, Nudge(app.tab.board, app.tab.history, app.tab.nudges, app.tab.selection, d, glfwGetTime()));
}

void Fit(App& app, bool selectionFirst) {
    Rect r;
    bool any = false;
    if (selectionFirst)
        for (uint64_t id : app.tab.selection)
            if (const Item* it = app.tab.board.Find(id)) Unite(r, any, ItemBounds(*it));
    if (!any && !app.tab.board.items.empty()) r = app.tab.board.Bounds(), any = true;
    if (!any) return;
    CancelFlight(app.tab.flight);
    FitRect(app.tab.board.camera, r, 40 * app.win.uiScale, app.ChromeInsets());
}

template <int Slot>
void GoToView(App& app, uint64_t) {
    if (auto view = GoToViewTarget(app.tab.board, Slot))
        StartFlight(app.tab.flight, app.tab.board.camera, view->x, view->y, view->zoom);
    else
        app.ShowStatus(NoViewMessage(Slot));
}

template <int Slot>
void SaveViewIn(App& app, uint64_t) {
    PushUndo(app.tab.history, app.tab.board);
    app.ShowStatus(SaveView(app.tab.board, Slot).message);
    app.MarkChanged();
}

void TogglePin(App& app, uint64_t target) {
    const Item* it = app.tab.board.Find(target);
    if (!it) return;
    const bool pin = !it->pinned;
    PushUndo(app.tab.history, app.tab.board);
    for (Item* selected : SelectedItems(app.tab.board, app.tab.selection)) selected->pinned = pin;
    app.MarkChanged();
}

// The item menu's target with the rest of the selection when it is selected, else the target alone.
std::vector<uint64_t> TargetAndSelection(const App& app, uint64_t target) {
    if (target == 0 || IsSelected(app.tab.selection, target)) return app.tab.selection;
    return {target};
}

bool CanBeGrey(const App& app, uint64_t target) {
    for (uint64_t id : TargetAndSelection(app, target))
        if (const Item* it = app.tab.board.Find(id); it && HasGreyscaleSwitch(*it)) return true;
    return false;
}

void ToggleGreyOfItems(App& app, uint64_t target) {
    if (!ToggleItemGreyscale(app.tab.board, app.tab.history, TargetAndSelection(app, target))) return;
    app.MarkChanged();
    const uint64_t first = target ? target : app.tab.selection.front();
    const Item* it = app.tab.board.Find(first);
    app.ShowStatus(it && it->greyscale ? "Shown in greyscale: the file keeps its colours" : "Shown in colour");
}

void ToggleBoardGrey(App& app, uint64_t) {
    app.tab.greyscale = !app.tab.greyscale;
    app.ShowStatus(app.tab.greyscale ? "Greyscale: pictures, videos and models show their values (Alt+G for colour)"
                                     : "Colour again");
}

template <int Percent>
void SetOpacityPercent(App& app, uint64_t) {
    if (SetSelectionOpacity(app.tab.board, app.tab.history, app.tab.selection, Percent / 100.0f)) app.MarkChanged();
    app.ShowStatus("Opacity " + std::to_string(Percent) + " %");
}

void TogglePulse(App& app, uint64_t target) {
    if (!app.tab.board.Find(target)) return;
    PushUndo(app.tab.history, app.tab.board);
    Item* it = app.tab.board.Find(target);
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
    app.MoveTabOut(app.currentTab, wx + static_cast<int>(cx), wy + static_cast<int>(cy));
}

void Escape(App& app, uint64_t) {
    if (Cropping(app.crop)) {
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
    } else if (app.tab.similar.sourceId != 0) {
        app.tab.similar = SimilarSearch{};
    } else if (app.panels.aboutOpen) {
        app.panels.aboutOpen = false;
    } else if (app.panels.viewsOpen) {
        app.panels.viewsOpen = false;
    } else if (app.tool != Tool::Select) {
        app.SetTool(Tool::Select);
    } else {
        app.tab.selection.clear();
    }
}

void GrabSelectedFrames(App& app, uint64_t target) {
    if (target) {
        app.GrabVideoFrame(target);
        return;
    }
    const Selection chosen = app.tab.selection;
    for (uint64_t id : chosen)
        if (const Item* it = app.tab.board.Find(id); it && it->kind == ItemKind::Video) app.GrabVideoFrame(id);
}

constexpr KeyChord Key(int key, uint8_t mods = 0, bool repeat = false) { return {key, mods, repeat}; }

#define OPACITY_KEY(n, key)                                                                                   \
    {CommandId::Opacity##n, "Opacity " #n " %", icon::kLayers, "Alt+" #key, {Key(GLFW_KEY_##key, kAlt)}, \
     HasSelection, SetOpacityPercent<n>, "Select the items to fade first"}

#define VIEW_SLOT(n)                                                                            \
    {CommandId::GoToView##n,     "Go to view " #n, icon::kBookmark, "Ctrl+" #n,                 \
     {Key(GLFW_KEY_##n, kCtrl)}, Always,           GoToView<n - 1>},                            \
    {                                                                                           \
        CommandId::SaveView##n, "Save the view in slot " #n, icon::kBookmark, "Ctrl+Shift+" #n, \
            {Key(GLFW_KEY_##n, kCtrl | kShift)}, Always, SaveViewIn<n - 1>                      \
    }

const Command kCommands[] = {
    {CommandId::Lit,
     "Lit",
     icon::kSun,
     "1",
     {Key(GLFW_KEY_1)},
     Always,
     [](App& a, uint64_t) { ModelView(a, ModelViewCommand::Lit); }},
    {CommandId::Clay,
     "Clay",
     icon::kCircle,
     "2",
     {Key(GLFW_KEY_2)},
     Always,
     [](App& a, uint64_t) { ModelView(a, ModelViewCommand::Clay); }},
    {CommandId::Normals,
     "Normals",
     icon::kAxis3d,
     "3",
     {Key(GLFW_KEY_3)},
     Always,
     [](App& a, uint64_t) { ModelView(a, ModelViewCommand::Normals); }},
    {CommandId::Wireframe,
     "Wireframe",
     icon::kGrid,
     "W",
     {Key(GLFW_KEY_W)},
     Always,
     [](App& a, uint64_t) { ModelView(a, ModelViewCommand::Wireframe); }},
    {CommandId::Turntable,
     "Turntable",
     icon::kRotate3d,
     "T",
     {Key(GLFW_KEY_T)},
     Always,
     [](App& a, uint64_t) { ModelView(a, ModelViewCommand::Turntable); }},
    {CommandId::ResetView,
     "Reset view",
     icon::kRotateCcw,
     "R",
     {Key(GLFW_KEY_R)},
     ModelViewUnlocked,
     [](App& a, uint64_t) { ModelView(a, ModelViewCommand::Reset); }},
    {CommandId::LockView,
     "Lock 3D view",
     icon::kLock,
     "",
     {},
     Always,
     [](App& a, uint64_t t) {
         Changed(a, t ? ToggleModelViewLock(a.tab.board, a.tab.history, {t})
                      : ToggleModelViewLock(a.tab.board, a.tab.history, a.tab.selection));
     }},
    {CommandId::PlayPause,
     "Play / pause",
     icon::kPlay,
     "K",
     {Key(GLFW_KEY_K)},
     Always,
     [](App& a, uint64_t) { a.ToggleSelectedPlayback(); }},
    {CommandId::GrabFrame,
     "Grab this frame as a picture",
     icon::kImageDown,
     "Shift+K",
     {Key(GLFW_KEY_K, kShift)},
     Always,
     GrabSelectedFrames},
    {CommandId::PreviousFrame,
     "Previous frame",
     icon::kStepBack,
     ",",
     {Key(GLFW_KEY_COMMA, 0, true)},
     Always,
     [](App& a, uint64_t) { a.StepSelectedVideos(-1); }},
    {CommandId::NextFrame,
     "Next frame",
     icon::kStepForward,
     ".",
     {Key(GLFW_KEY_PERIOD, 0, true)},
     Always,
     [](App& a, uint64_t) { a.StepSelectedVideos(1); }},
    {CommandId::EditText,
     "Edit text",
     icon::kPencil,
     "Double-click",
     {},
     IsNote,
     [](App& a, uint64_t t) { a.EditNote(t); }},
    {CommandId::Pulse, "Pulse", icon::kRadio, "", {}, Always, TogglePulse},
    {CommandId::Pin, "Pin in place", icon::kPin, "", {}, Always, TogglePin},
    {CommandId::ItemGreyscale, "Greyscale", icon::kEye, "", {}, CanBeGrey, ToggleGreyOfItems},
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
    {CommandId::Copy, "Copy", icon::kCopy, "Ctrl+C", {Key(GLFW_KEY_C, kCtrl)}, Always,
     [](App& a, uint64_t) { a.CopySelection(); }},
    {CommandId::Cut, "Cut", icon::kScissors, "Ctrl+X", {Key(GLFW_KEY_X, kCtrl)}, Always,
     [](App& a, uint64_t) { a.CutSelection(); }},
    {CommandId::Paste, "Paste", icon::kClipboardPaste, "Ctrl+V", {Key(GLFW_KEY_V, kCtrl)}, Always,
     [](App& a, uint64_t) { a.Paste(); }},
    {CommandId::Duplicate,
     "Duplicate",
     icon::kCopyPlus,
     "Ctrl+D",
     {Key(GLFW_KEY_D, kCtrl)},
     Always,
     [](App& a, uint64_t) { Changed(a, DuplicateSelection(a.tab.board, a.tab.history, a.tab.selection)); }},
    {CommandId::RotateLeft,
     "Rotate 15\xC2\xB0 left",
     icon::kRotateCcw,
     "[",
     {Key(GLFW_KEY_LEFT_BRACKET, 0, true)},
     HasSelection,
     [](App& a, uint64_t) { Rotate(a, -15); }},
    {CommandId::RotateRight,
     "Rotate 15\xC2\xB0 right",
     icon::kRotateCw,
     "]",
     {Key(GLFW_KEY_RIGHT_BRACKET, 0, true)},
     HasSelection,
     [](App& a, uint64_t) { Rotate(a, 15); }},
    {CommandId::RotateLeftQuarter,
     "Rotate 90\xC2\xB0 left",
     icon::kRotateCcw,
     "Shift+[",
     {Key(GLFW_KEY_LEFT_BRACKET, kShift, true)},
     HasSelection,
     [](App& a, uint64_t) { Rotate(a, -90); }},
    {CommandId::RotateRightQuarter,
     "Rotate 90\xC2\xB0 right",
     icon::kRotateCw,
     "Shift+]",
     {Key(GLFW_KEY_RIGHT_BRACKET, kShift, true)},
     HasSelection,
     [](App& a, uint64_t) { Rotate(a, 90); }},
    {CommandId::FlipHorizontal,
     "Flip horizontal",
     icon::kFlipHorizontal,
     "H",
     {Key(GLFW_KEY_H), Key(GLFW_KEY_H, kShift)},
     HasSelection,
     [](App& a, uint64_t) { Changed(a, FlipSelection(a.tab.board, a.tab.history, a.tab.selection, true)); }},
    {CommandId::FlipVertical,
     "Flip vertical",
     icon::kFlipVertical,
     "V",
     {Key(GLFW_KEY_V), Key(GLFW_KEY_V, kShift)},
     HasSelection,
     [](App& a, uint64_t) { Changed(a, FlipSelection(a.tab.board, a.tab.history, a.tab.selection, false)); }},
    {CommandId::ResetRotationAndSize,
     "Reset rotation and size",
     icon::kRefresh,
     "",
     {},
     Always,
     [](App& a, uint64_t) { Changed(a, ResetRotationAndSize(a.tab.board, a.tab.history, a.tab.selection)); }},
    {CommandId::BringToFront,
     "Bring to front",
     icon::kBringToFront,
     "",
     {},
     Always,
     [](App& a, uint64_t) { Changed(a, BringSelectionToFront(a.tab.board, a.tab.history, a.tab.selection)); }},
    {CommandId::SendToBack,
     "Send to back",
     icon::kSendToBack,
     "",
     {},
     Always,
     [](App& a, uint64_t) { Changed(a, SendSelectionToBack(a.tab.board, a.tab.history, a.tab.selection)); }},
    {CommandId::ZoomTo,
     "Zoom to this",
     icon::kZoomIn,
     "",
     {},
     Always,
     [](App& a, uint64_t t) {
         if (const Item* it = a.tab.board.Find(t)) {
             const Camera to = FlyToItemTarget(a.tab.board.camera, *it, a.win.uiScale, a.ChromeInsets());
             StartFlight(a.tab.flight, a.tab.board.camera, to.x, to.y, to.zoom);
         }
     }},
    {CommandId::Delete,
     "Delete",
     icon::kTrash,
     "Del",
     {Key(GLFW_KEY_DELETE), Key(GLFW_KEY_BACKSPACE)},
     Always,
     [](App& a, uint64_t) { Changed(a, DeleteSelection(a.tab.board, a.tab.history, a.tab.selection)); }},
    {CommandId::NudgeLeft,
     "Nudge left",
     0,
     "\xE2\x86\x90",
     {Key(GLFW_KEY_LEFT, 0, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {-1, 0});
     }},
    {CommandId::NudgeRight,
     "Nudge right",
     0,
     "\xE2\x86\x92",
     {Key(GLFW_KEY_RIGHT, 0, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {1, 0});
     }},
    {CommandId::NudgeUp,
     "Nudge up",
     0,
     "\xE2\x86\x91",
     {Key(GLFW_KEY_UP, 0, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {0, -1});
     }},
    {CommandId::NudgeDown,
     "Nudge down",
     0,
     "\xE2\x86\x93",
     {Key(GLFW_KEY_DOWN, 0, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {0, 1});
     }},
    {CommandId::NudgeLeftFar,
     "Nudge left by 10",
     0,
     "Shift+\xE2\x86\x90",
     {Key(GLFW_KEY_LEFT, kShift, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {-10, 0});
     }},
    {CommandId::NudgeRightFar,
     "Nudge right by 10",
     0,
     "Shift+\xE2\x86\x92",
     {Key(GLFW_KEY_RIGHT, kShift, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {10, 0});
     }},
    {CommandId::NudgeUpFar,
     "Nudge up by 10",
     0,
     "Shift+\xE2\x86\x91",
     {Key(GLFW_KEY_UP, kShift, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {0, -10});
     }},
    {CommandId::NudgeDownFar,
     "Nudge down by 10",
     0,
     "Shift+\xE2\x86\x93",
     {Key(GLFW_KEY_DOWN, kShift, true)},
     HasSelection,
     [](App& a, uint64_t) {
         NudgeBy(a, {0, 10});
     }},
    {CommandId::AddNote,
     "Add note",
     icon::kStickyNote,
     "N",
     {Key(GLFW_KEY_N)},
     Always,
     [](App& a, uint64_t) { a.AddNoteFromCommand(); }},
    {CommandId::AddFiles,
     "Add files...",
     icon::kImagePlus,
     "Ctrl+I",
     {Key(GLFW_KEY_I, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.AddFilesDialog(); }},
    {CommandId::Undo,
     "Undo",
     icon::kUndo,
     "Ctrl+Z",
     {Key(GLFW_KEY_Z, kCtrl, true)},
     CanUndo,
     [](App& a, uint64_t) { a.StepHistory(true); },
     "Nothing to undo"},
    {CommandId::Redo,
     "Redo",
     icon::kRedo,
     "Ctrl+Shift+Z",
     {Key(GLFW_KEY_Z, kCtrl | kShift, true), Key(GLFW_KEY_Y, kCtrl, true)},
     CanRedo,
     [](App& a, uint64_t) { a.StepHistory(false); },
     "Nothing to redo"},
    {CommandId::SaveView, "Save this view", icon::kBookmark, "Ctrl+Shift+1..9", {}, Always, SaveViewIn<-1>},
    {CommandId::OpenBoard,
     "Open board / PureRef...",
     icon::kFolderOpen,
     "Ctrl+O",
     {Key(GLFW_KEY_O, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.OpenBoardDialog(); }},
    {CommandId::GoToComment,
     "Go to this comment",
     icon::kEye,
     "Click",
     {},
     IsComment,
     [](App& a, uint64_t t) { a.GoToCommentNote(t); }},
    {CommandId::ToggleResolved,
     "Mark as resolved",
     icon::kCheck,
     "",
     {},
     IsComment,
     [](App& a, uint64_t t) { a.ToggleCommentResolved(t); }},
    {CommandId::UseCommentView,
     "Use the current 3D view for it",
     icon::kRefresh,
     "",
     {},
     CommentWithModel,
     [](App& a, uint64_t t) { a.UseCurrentViewForComment(t); }},
    {CommandId::NextComment,
     "Next comment",
     icon::kStepForward,
     "Tab",
     {Key(GLFW_KEY_TAB)},
     TabKeyEnabled,
     [](App& a, uint64_t t) { StepComments(a, t, 1); }},
    {CommandId::PreviousComment,
     "Previous comment",
     icon::kStepBack,
     "Shift+Tab",
     {Key(GLFW_KEY_TAB, kShift)},
     TabKeyEnabled,
     [](App& a, uint64_t t) { StepComments(a, t, -1); }},
    {CommandId::ResolveAllComments,
     "Resolve all comments",
     icon::kCheck,
     "",
     {},
     HasOpenComments,
     [](App& a, uint64_t t) { a.ResolveAllComments(t); }},
    {CommandId::ToggleLibrary,
     "Board library",
     icon::kLibrary,
     "Ctrl+L",
     {Key(GLFW_KEY_L, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.ToggleLibraryWindow(); }},
    {CommandId::ToggleSettings,
     "Settings",
     icon::kSliders,
     "Ctrl+,",
     {Key(GLFW_KEY_COMMA, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.ToggleSettingsWindow(false); }},
    {CommandId::FindSimilar,
     "Find similar on this board",
     icon::kScanSearch,
     "",
     {},
     Always,
     [](App& a, uint64_t t) { a.FindSimilarOnBoard(t ? t : (a.tab.selection.empty() ? 0 : a.tab.selection.front())); }},
    {CommandId::FindSimilarInLibrary,
     "Find similar in all boards",
     icon::kLibrary,
     "",
     {},
     [](const App& a, uint64_t) { return !a.library.entries.empty(); },
     [](App& a, uint64_t t) { a.FindSimilarInLibrary(t ? t : (a.tab.selection.empty() ? 0 : a.tab.selection.front())); }},
    {CommandId::NewTab,
     "New board (tab)",
     icon::kFilePlus,
     "Ctrl+N",
     {Key(GLFW_KEY_N, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.NewTab(); }},
    {CommandId::CloseTab,
     "Close tab",
     icon::kClose,
     "Ctrl+W",
     {Key(GLFW_KEY_W, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.CloseTab(a.currentTab, false); }},
    {CommandId::NextTab,
     "Next tab",
     0,
     "Tab / Ctrl+Tab",
     {Key(GLFW_KEY_TAB, kCtrl)},
     SeveralTabs,
     [](App& a, uint64_t) { a.NextTab(1); }},
    {CommandId::PreviousTab,
     "Previous tab",
     0,
     "Shift+Tab / Ctrl+Shift+Tab",
     {Key(GLFW_KEY_TAB, kCtrl | kShift)},
     SeveralTabs,
     [](App& a, uint64_t) { a.NextTab(-1); }},
    {CommandId::MoveTabOut,
     "Move tab to the window under the pointer",
     icon::kWindow,
     "Ctrl+Shift+M",
     {Key(GLFW_KEY_M, kCtrl | kShift)},
     Always,
     MoveTabUnderPointer},
    {CommandId::TogglePin,
     "Click-through",
     icon::kPin,
     "Ctrl+T",
     {Key(GLFW_KEY_T, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.SetPinned(!a.chrome.pinned); }},
    {CommandId::ToggleOnTop,
     "Always on top",
     icon::kLayers,
     "Ctrl+Shift+T",
     {Key(GLFW_KEY_T, kCtrl | kShift)},
     [](const App& a, uint64_t) { return !a.chrome.pinned; },
     [](App& a, uint64_t) { a.SetOnTop(!a.chrome.onTop); },
     "Click-through keeps the window on top: Ctrl+T or the pin lets clicks reach the board first"},
    {CommandId::ToggleGreyscale,
     "Greyscale board",
     icon::kEye,
     "Alt+G",
     {Key(GLFW_KEY_G, kAlt)},
     Always,
     ToggleBoardGrey},
    {CommandId::ToggleViews,
     "Saved views",
     icon::kBookmark,
     "",
     {},
     Always,
     [](App& a, uint64_t) { a.panels.viewsOpen = !a.panels.viewsOpen; }},
    {CommandId::Save,
     "Save",
     icon::kSave,
     "Ctrl+S",
     {Key(GLFW_KEY_S, kCtrl)},
     Always,
     [](App& a, uint64_t) { a.SaveThen(nullptr); }},
    {CommandId::SaveAs,
     "Save as...",
     icon::kSave,
     "Ctrl+Shift+S",
     {Key(GLFW_KEY_S, kCtrl | kShift)},
     Always,
     [](App& a, uint64_t) { a.SaveAs(); }},
    {CommandId::ExportPureRef,
     "Export to PureRef (.pur)...",
     icon::kSave,
     "",
     {},
     HasItems,
     [](App& a, uint64_t) { a.ExportPureRef(""); }},
    {CommandId::FitAll,
     "Fit all",
     icon::kScan,
     "F",
     {},
     HasItems,
     [](App& a, uint64_t) {
         a.tab.selection.clear();
         Fit(a, false);
     }},
    {CommandId::FitSelection,
     "Fit the selection",
     icon::kScan,
     "F",
     {Key(GLFW_KEY_F)},
     Always,
     [](App& a, uint64_t) { Fit(a, true); }},
    {CommandId::FitEverything,
     "Fit everything",
     icon::kScan,
     "Home",
     {Key(GLFW_KEY_HOME)},
     Always,
     [](App& a, uint64_t) { Fit(a, false); }},
    {CommandId::ActualSize,
     "Actual size",
     icon::kZoomIn,
     "Ctrl+0",
     {Key(GLFW_KEY_0, kCtrl)},
     Always,
     [](App& a, uint64_t) {
         Camera& cam = a.tab.board.camera;
         ZoomAt(cam, {cam.viewW * 0.5f, cam.viewH * 0.5f}, 1.0f);
     }},
    {CommandId::SelectAll,
     "Select all",
     icon::kPointer,
     "Ctrl+A",
     {Key(GLFW_KEY_A, kCtrl)},
     HasItems,
     [](App& a, uint64_t) { SelectAll(a.tab.board, a.tab.selection); }},
    {CommandId::Shortcuts,
     "Keyboard shortcuts",
     icon::kKeyboard,
     "F1",
     {Key(GLFW_KEY_F1)},
     Always,
     [](App& a, uint64_t) { a.panels.helpOpen = !a.panels.helpOpen; }},
    {CommandId::About,
     "About Pinwall",
     icon::kInfo,
     "",
     {},
     Always,
     [](App& a, uint64_t) { a.panels.aboutOpen = true; }},
    {CommandId::Group,
     "Group",
     icon::kGroup,
     "Ctrl+G",
     {Key(GLFW_KEY_G, kCtrl)},
     HasSelection,
     [](App& a, uint64_t) { a.GroupSelected(false); }},
    {CommandId::NewGroup, "New group", icon::kPlus, "Ctrl+G", {}, HasSelection,
     [](App& a, uint64_t) { a.GroupSelected(true); }},
    {CommandId::Ungroup,
     "Ungroup",
     icon::kGroup,
     "Ctrl+Shift+G",
     {Key(GLFW_KEY_G, kCtrl | kShift)},
     HasSelection,
     [](App& a, uint64_t) { a.UngroupSelected(); }},
    {CommandId::RemoveFromGroup, "Remove from group", icon::kGroup, "", {}, HasSelection,
     [](App& a, uint64_t) { a.UngroupSelected(); }},
    {CommandId::RenameGroup, "Rename group", icon::kPencil, "Click the title again", {}, IsGroup,
     [](App& a, uint64_t t) { a.StartGroupRename(t); }},
    {CommandId::ArrangeContents, "Arrange contents", icon::kLayoutGrid, "", {}, IsGroup,
     [](App& a, uint64_t t) { a.ArrangeGroupContents(t); }},
    {CommandId::Arrange,
     "Arrange as grid",
     icon::kLayoutGrid,
     "Ctrl+Shift+A",
     {Key(GLFW_KEY_A, kCtrl | kShift)},
     HasSelection,
     [](App& a, uint64_t) { a.ArrangeSelected(); }},
    {CommandId::NormalizeHeight, "Normalize height", icon::kRows, "", {}, TwoOrMoreInSelection,
     [](App& a, uint64_t) { a.NormalizeSelected(NormalizeMode::Height); }},
    {CommandId::NormalizeWidth, "Normalize width", icon::kRows, "", {}, TwoOrMoreInSelection,
     [](App& a, uint64_t) { a.NormalizeSelected(NormalizeMode::Width); }},
    {CommandId::NormalizeSize, "Normalize size", icon::kScan, "", {}, TwoOrMoreInSelection,
     [](App& a, uint64_t) { a.NormalizeSelected(NormalizeMode::Size); }},
    {CommandId::SplitRowHere, "Split row here", icon::kRows, "", {}, MenuPointInTable,
     [](App& a, uint64_t t) { a.SplitTableAtMenuPoint(t, TableAxis::Rows); }},
    {CommandId::SplitColumnHere, "Split column here", icon::kTable, "", {}, MenuPointInTable,
     [](App& a, uint64_t t) { a.SplitTableAtMenuPoint(t, TableAxis::Columns); }},
    {CommandId::RemoveNearestRowLine, "Remove nearest row line", icon::kMinus, "", {}, HasRowLines,
     [](App& a, uint64_t t) { a.RemoveTableLineNearMenuPoint(t, TableAxis::Rows); }},
    {CommandId::RemoveNearestColumnLine, "Remove nearest column line", icon::kMinus, "", {}, HasColumnLines,
     [](App& a, uint64_t t) { a.RemoveTableLineNearMenuPoint(t, TableAxis::Columns); }},
    {CommandId::DashedInnerLines, "Dashed inner lines", icon::kTable, "", {}, IsTable,
     [](App& a, uint64_t t) { Changed(a, ToggleTableDashes(a.tab.board, a.tab.history, t)); }},
    {CommandId::TableTool, "Table", icon::kTable, "", {}, Always,
     [](App& a, uint64_t) { a.ToggleTool(Tool::Table); }},
    {CommandId::OptimizeScene, "Optimize scene...", icon::kWand, "", {}, HasItems,
     [](App& a, uint64_t) { a.AskOptimizeScene(); }},
    {CommandId::RestoreOriginal, "Restore original", icon::kRefresh, "", {}, Always,
     [](App& a, uint64_t) { a.RestoreOriginals(); }},
    {CommandId::RestoreOriginalSources, "Restore original sources", icon::kRefresh, "", {}, Always,
     [](App& a, uint64_t) { a.RestoreOriginals(); }},
    {CommandId::Crop, "Crop", icon::kCrop, "C", {Key(GLFW_KEY_C)}, OneCroppable,
     [](App& a, uint64_t t) { a.StartCropping(TargetOrSelected(a, t)); }},
    {CommandId::UndoCrop, "Undo crop (whole picture)", icon::kCrop, "", {}, OneCropped,
     [](App& a, uint64_t t) { ShowResult(a, UncropItem(a.tab.board, a.tab.history, TargetOrSelected(a, t))); }},
    {CommandId::ApplyCrop, "Apply the crop", icon::kCheck, "Enter", {Key(GLFW_KEY_ENTER), Key(GLFW_KEY_KP_ENTER)},
     [](const App& a, uint64_t) { return Cropping(a.crop); }, [](App& a, uint64_t) { a.FinishCrop(true); }},
    {CommandId::PickColour, "Pick colour", icon::kPipette, "I", {Key(GLFW_KEY_I)}, Always,
     [](App& a, uint64_t) { a.ToggleTool(Tool::ColourPicker); }},
    {CommandId::ExtractPalette, "Extract palette", icon::kWand, "", {}, Always,
     [](App& a, uint64_t t) { a.ExtractPaletteOf(TargetOrSelected(a, t)); }},
    {CommandId::ExtractPaletteFrame, "Extract palette (this frame)", icon::kWand, "", {}, Always,
     [](App& a, uint64_t t) { a.ExtractPaletteOf(TargetOrSelected(a, t)); }},
    {CommandId::TogglePalette, "Hide palette", icon::kEye, "", {}, Always,
     [](App& a, uint64_t t) {
         ShowResult(a, TogglePalettesOf(a.tab.board, a.tab.history, a.tab.selection, PaletteOwner(a, TargetOrSelected(a, t))));
     }},
    {CommandId::CopyHex, "Copy HEX", icon::kCopyPlus, "", {}, HasMenuColour,
     [](App& a, uint64_t) {
         const std::string hex = ColourHex(*MenuColour(a));
         a.CopyTextWithStatus(hex, hex + " copied");
     }},
    {CommandId::CopyRgb, "Copy RGB", icon::kCopyPlus, "", {}, HasMenuColour,
     [](App& a, uint64_t) {
         const std::string rgb = RgbText(*MenuColour(a));
         a.CopyTextWithStatus(rgb, rgb + " copied");
     }},
    {CommandId::DrawWithColour, "Draw with this colour", icon::kPen, "", {}, HasMenuColour,
     [](App& a, uint64_t) {
         Rgba c = *MenuColour(a);
         c.a = 1;
         a.settings.penColor = c;
         a.SetTool(Tool::Pen);
     }},
    {CommandId::DetachPalette, "Detach palette", icon::kSwatchBook, "", {}, HasPaletteTarget,
     [](App& a, uint64_t t) { ShowResult(a, DetachPalette(a.tab.board, a.tab.history, PaletteTarget(a, t))); }},
    {CommandId::AttachPalette, "Attach", icon::kSwatchBook, "", {}, HasPaletteTarget,
     [](App& a, uint64_t t) { ShowResult(a, AttachPaletteToNearest(a.tab.board, a.tab.history, PaletteTarget(a, t))); }},
    {CommandId::HidePalette, "Hide palette", icon::kEye, "", {}, HasPaletteTarget,
     [](App& a, uint64_t t) {
         const Item* p = a.tab.board.Find(PaletteTarget(a, t));
         if (p) ShowResult(a, TogglePalettesOf(a.tab.board, a.tab.history, a.tab.selection, p->attachedTo));
     }},
    {CommandId::RemoveColour, "Remove colour", icon::kTrash, "", {}, HasMenuColour,
     [](App& a, uint64_t) {
         ShowResult(a, RemovePaletteColour(a.tab.board, a.tab.history, a.tab.selection, a.menu.colourPalette,
                                           a.menu.colourIndex));
     }},
    {CommandId::DeletePalette, "Delete palette", icon::kTrash, "", {}, HasPaletteTarget,
     [](App& a, uint64_t t) { Changed(a, DeletePalette(a.tab.board, a.tab.history, a.tab.selection, PaletteTarget(a, t))); }},
    {CommandId::CopyAllHex, "Copy all HEX codes", icon::kCopyPlus, "", {}, HasPalette,
     [](App& a, uint64_t t) {
         const Item* p = a.tab.board.Find(PaletteForExport(a, t));
         if (!p) return;
         a.CopyTextWithStatus(AllHexCodes(*p), "Copied " + std::to_string(p->colours.size()) + " HEX codes");
     }},
    {CommandId::DrawTool,
     "Draw",
     icon::kPen,
     "D",
     {},
     Always,
     [](App& a, uint64_t) { a.SetTool(IsDrawingTool(a.tool) ? Tool::Select : Tool::Pen); }},
    {CommandId::PenTool, "Pen", icon::kPen, "D", {Key(GLFW_KEY_D)}, Always,
     [](App& a, uint64_t) { a.ToggleTool(Tool::Pen); }},
    {CommandId::LineTool, "Line", icon::kMinus, "L", {Key(GLFW_KEY_L)}, Always,
     [](App& a, uint64_t) { a.ToggleTool(Tool::Line); }},
    {CommandId::ArrowTool, "Arrow", icon::kMoveUpRight, "A", {Key(GLFW_KEY_A)}, Always,
     [](App& a, uint64_t) { a.ToggleTool(Tool::Arrow); }},
    {CommandId::EraserTool, "Eraser", icon::kEraser, "E", {Key(GLFW_KEY_E)}, Always,
     [](App& a, uint64_t) { a.ToggleTool(Tool::Eraser); }},
    {CommandId::ExportPaletteAco, "Export palette for Photoshop", icon::kDownload, ".aco", {}, HasPalette,
     [](App& a, uint64_t t) { ExportPaletteFile(a, t, 0); }},
    {CommandId::ExportPaletteAse, "Export palette for Adobe / Krita", icon::kDownload, ".ase", {}, HasPalette,
     [](App& a, uint64_t t) { ExportPaletteFile(a, t, 1); }},
    {CommandId::ExportPaletteGpl, "Export palette for Blender / GIMP", icon::kDownload, ".gpl", {}, HasPalette,
     [](App& a, uint64_t t) { ExportPaletteFile(a, t, 2); }},
    {CommandId::ExportModelGlb, "Export as .glb...", icon::kDownload, "", {}, CanExportModel, ExportModelGlb},
    {CommandId::ExportSelected, "Export selected", icon::kDownload, "", {}, HasSelection,
     [](App& a, uint64_t) { ExportItems(a, a.tab.selection, "selected"); }},
    {CommandId::ExportGroup, "Export group", icon::kDownload, "", {}, Always,
     [](App& a, uint64_t t) {
         const Item* it = a.tab.board.Find(t);
         if (it && it->kind != ItemKind::Group) it = a.tab.board.Find(it->parent);
         if (it && it->kind == ItemKind::Group) ExportItems(a, {it->id}, "the group");
     }},
    {CommandId::ExportAll, "Export all", icon::kDownload, "", {}, HasItems,
     [](App& a, uint64_t) { ExportItems(a, UngroupedItems(a.tab.board), "the whole board"); }},
    {CommandId::ExportAllFiles, "Export all files...", icon::kDownload, "", {}, HasUngroupedFiles,
     [](App& a, uint64_t) { ExportItems(a, UngroupedItems(a.tab.board), "the whole board"); }},
    {CommandId::Escape, "Cancel / close / deselect", 0, "Esc", {Key(GLFW_KEY_ESCAPE)}, Always, Escape},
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

}  // namespace

std::span<const Command> CommandTable() { return kCommands; }

const Command& CommandById(CommandId id) {
    for (const Command& c : kCommands)
        if (c.id == id) return c;
    return kCommands[0];  // every id has a row (the table test checks it)
}

bool RunCommand(App& app, CommandId id, uint64_t target) {
    const Command& c = CommandById(id);
    if (!c.enabled(app, target)) {
        if (c.whyNot) app.ShowStatus(c.whyNot);
        return false;
    }
    c.run(app, target);
    app.RequestRedraw();
    return true;
}

std::string KeyText(CommandId id) { return CommandById(id).keyText; }

std::string OpacityTip() {
    const std::string low = KeyText(CommandId::Opacity10), high = KeyText(CommandId::Opacity100);
    std::string tip = "Opacity: see the board through the item, to trace over a reference";
    if (!low.empty() || !high.empty()) tip += "  (" + low + " \xE2\x80\xA6 " + high + ")";
    return tip;
}

const Command* CommandForChord(int key, uint8_t mods, bool held) {
    for (const Command& c : kCommands)
        for (const KeyChord& k : c.keys)
            if (k.key != 0 && k.key == key && k.mods == mods && (!held || k.repeat)) return &c;
    return nullptr;
}

}  // namespace pinwall
