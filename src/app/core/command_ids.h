// The commands of the program by name, and the value a control hands the command it asks for.
// The command table (app/command_table.h) holds what each one does; the interface's controls name
// the command they ask for by its id.
#pragma once

#include <string>

#include "board/geometry.h"

namespace pinwall {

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
    CancelCrop,
    CropWholePicture,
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
    // Controls of the item toolbar that carry a value or act on one item kind.
    Seek,
    SetOpacity,
    GroupName,
    GroupColour,
    GroupCustomColour,
    MoreColumns,
    FewerColumns,
    MoreRows,
    FewerRows,
    RoundedCorners,
    EvenCells,
    ThinnerLines,
    ThickerLines,
    TableLineColour,
    NoteFont,
    SmallerText,
    BiggerText,
    NoteTextSize,
    AlignLeft,
    AlignCentre,
    AlignRight,
    NoteInk,
    NoteFill,
    NoteFillPreset,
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

// What a control hands its command: a slider's value, a picked colour, a typed name or a font.
struct CommandValue {
    float number = 0;
    Rgba colour;
    std::string text;
    // A drag, a typed value or a picker stroke: its first change takes the gesture's one undo step.
    bool firstChange = false;
    // A picker that opens takes the undo step of what it will pick, and changes nothing yet.
    bool startOnly = false;
};

// A command a control asked for this frame, with its value.
struct CommandRequest {
    CommandId id;
    CommandValue value = {};
};

}  // namespace pinwall
