// Every command of the program, declared once: its id, label, icon, shortcut, enabled test and
// action. The keys, the context menu, the item toolbars and the help overlay all read this table;
// a new command is a new row here.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pinwall {

struct App;

enum class CommandId {
    // Model views.
    Lit,
    Clay,
    Normals,
    Wireframe,
    Turntable,
    ResetView,
    LockView,
    // Videos and animated pictures.
    PlayPause,
    GrabFrame,
    PreviousFrame,
    NextFrame,
    // Items.
    EditText,
    Pulse,
    Pin,
    ItemGreyscale,
    Opacity10,
    Opacity20,
    Opacity30,
    Opacity40,
    Opacity50,
    Opacity60,
    Opacity70,
    Opacity80,
    Opacity90,
    Opacity100,
    Copy,
    Cut,
    Paste,
    Duplicate,
    RotateLeft,
    RotateRight,
    RotateLeftQuarter,
    RotateRightQuarter,
    FlipHorizontal,
    FlipVertical,
    ResetRotationAndSize,
    BringToFront,
    SendToBack,
    ZoomTo,
    Delete,
    NudgeLeft,
    NudgeRight,
    NudgeUp,
    NudgeDown,
    NudgeLeftFar,
    NudgeRightFar,
    NudgeUpFar,
    NudgeDownFar,
    // Files for other programs.
    ExportPaletteAco,
    ExportPaletteAse,
    ExportPaletteGpl,
    ExportModelGlb,
    ExportSelected,
    ExportGroup,
    ExportAll,
    ExportAllFiles,
    // Groups, tables, arrange and normalize.
    Group,
    NewGroup,
    Ungroup,
    RemoveFromGroup,
    RenameGroup,
    ArrangeContents,
    Arrange,
    NormalizeHeight,
    NormalizeWidth,
    NormalizeSize,
    SplitRowHere,
    SplitColumnHere,
    RemoveNearestRowLine,
    RemoveNearestColumnLine,
    DashedInnerLines,
    TableTool,
    // Lighter pictures.
    OptimizeScene,
    RestoreOriginal,
    RestoreOriginalSources,
    // Cropping.
    Crop,
    UndoCrop,
    ApplyCrop,
    // Colours and palettes.
    PickColour,
    ExtractPalette,
    ExtractPaletteFrame,
    TogglePalette,
    CopyHex,
    CopyRgb,
    DrawWithColour,
    DetachPalette,
    AttachPalette,
    HidePalette,
    RemoveColour,
    DeletePalette,
    CopyAllHex,
    // Comments on models.
    GoToComment,
    ToggleResolved,
    UseCommentView,
    NextComment,
    PreviousComment,
    ResolveAllComments,
    // The library and similar pictures.
    ToggleLibrary,
    ToggleSettings,
    FindSimilar,
    FindSimilarInLibrary,
    // Drawing tools.
    DrawTool,
    PenTool,
    LineTool,
    ArrowTool,
    EraserTool,
    // The board.
    AddNote,
    AddFiles,
    Undo,
    Redo,
    SaveView,
    OpenBoard,
    NewTab,
    CloseTab,
    NextTab,
    PreviousTab,
    MoveTabOut,
    TogglePin,
    ToggleOnTop,
    ToggleGreyscale,
    ToggleViews,
    Save,
    SaveAs,
    ExportPureRef,
    FitAll,
    FitSelection,
    FitEverything,
    ActualSize,
    SelectAll,
    Shortcuts,
    About,
    Escape,
    GoToView1,
    GoToView2,
    GoToView3,
    GoToView4,
    GoToView5,
    GoToView6,
    GoToView7,
    GoToView8,
    GoToView9,
    SaveView1,
    SaveView2,
    SaveView3,
    SaveView4,
    SaveView5,
    SaveView6,
    SaveView7,
    SaveView8,
    SaveView9,
};

// Modifier keys a chord asks for, all of them and no others.
inline constexpr uint8_t kCtrl = 1, kShift = 2, kAlt = 4;

struct KeyChord {
    int key = 0;  // the window library's key code; 0 for none
    uint8_t mods = 0;
    bool repeat = false;  // held keys repeat the command
};

struct Command {
    CommandId id;
    const char* label;    // as menus show it
    uint16_t icon;        // icon font code point, 0 for none
    const char* keyText;  // the shortcut as menus and help show it, "" for none
    KeyChord keys[2];
    // Whether the command can run now for the target (the item a menu was opened on, or 0).
    bool (*enabled)(const App& app, uint64_t target);
    void (*run)(App& app, uint64_t target);
    // What a key or button that asks for the command says while it cannot run; none stays silent.
    const char* whyNot = nullptr;
};

std::span<const Command> CommandTable();
const Command& CommandById(CommandId id);

// Runs the command when it is enabled; true when it ran. A command that cannot run says why, when
// it has something to say.
bool RunCommand(App& app, CommandId id, uint64_t target = 0);

// The shortcut of a command as menus, tooltips and help show it ("" for none).
std::string KeyText(CommandId id);

// The opacity slider's tooltip, naming the keys that set 10 % and 100 %.
std::string OpacityTip();

// The command a chord runs ("held" for a repeat of a held key), or none.
const Command* CommandForChord(int key, uint8_t mods, bool held);

}  // namespace pinwall
