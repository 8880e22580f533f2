// Every command of the program, declared once: its id, label, icon, shortcut, enabled test and
// action. The keys, the context menu, the item toolbars and the help overlay all read this table;
// a new command is a new row here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pinwall {

struct App;
struct Settings;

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
    PastePagePictures,
    ShowSource,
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
    ExportBoardPicture,
    ExportSelectionPicture,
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
    const char* name;     // stable, for the user's own keys in the settings file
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

// The shortcut of a command as menus, tooltips and help show it ("" for none): the user's own
// keys when set, else the table's.
std::string KeyText(CommandId id);

// The keys a command runs by: the user's own when set, else the table's. Every reader of keys
// (the board's keys, menus, help, tooltips) goes through these two.
std::span<const KeyChord> EffectiveKeys(const Command& c);

// The command with the stable name, or none.
const Command* CommandByName(std::string_view name);

// Whether the user may change the command's keys: it has keys of its own, or no key text at all
// (a key text without keys names a gesture or another command's keys).
bool Rebindable(const Command& c);

// Whether the user's keys replace the table's for the command.
bool HasUserKeys(CommandId id);

// The command other than `except` whose keys include the chord (modifiers and key), or none.
const Command* CommandWithChord(const KeyChord& chord, CommandId except);

// Takes the user's keys from the settings' [keys] entries, in order: an unknown command, an
// unreadable chord, a command that cannot be changed or a chord another command has by then is
// left out, and dropped from the settings.
void ApplyUserKeys(Settings& settings);

// Gives the command the chord (no key at all for a chord without key) and records it in the
// settings. Returns "" when done, else the message why not: the chord runs another command, or
// its key is the board's own.
std::string SetUserKeys(Settings& settings, CommandId id, const KeyChord& chord);

// Back to the table's keys: one command, or every command.
void ResetUserKeys(Settings& settings, CommandId id);
void ResetAllUserKeys(Settings& settings);

// The opacity slider's tooltip, naming the keys that set 10 % and 100 %.
std::string OpacityTip();

// The command a chord runs ("held" for a repeat of a held key), or none.
const Command* CommandForChord(int key, uint8_t mods, bool held);

}  // namespace pinwall
