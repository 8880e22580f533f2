// The one application object. Its state is kept in one small record per concern; each concern's
// code lives in its own folder, and the files of this folder only wire the frame together.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/board_tab.h"
#include "app/core/clipboard_copy.h"
#include "app/core/command_line.h"
#include "app/core/file_dialog_wait.h"
#include "app/core/frame_loop.h"
#include "app/core/incoming_tabs.h"
#include "app/core/job.h"
#include "app/core/key_trickle.h"
#include "app/core/mouse_trickle.h"
#include "app/core/recovery_copies.h"
#include "app/core/tab_transfer.h"
#include "app/screenshot.h"
#include "app/window_state.h"
#include "editing/grouping.h"
#include "editing/tool_mode.h"
#include "formats/settings.h"
#include "import/load_state.h"
#include "library/library.h"
#include "render/renderer.h"
#include "ui/chrome_state.h"
#include "ui/cursors.h"
#include "ui/dialog_queue.h"
#include "ui/fonts.h"
#include "ui/glyph_coverage.h"
#include "ui/group_ui.h"
#include "ui/item_marks.h"
#include "ui/item_toolbar.h"
#include "ui/library_window.h"
#include "ui/panel_state.h"
#include "ui/status_messages.h"
#include "ui/window_drag.h"

namespace pinwall {

struct FontRebuild;
enum class NormalizeMode;
enum class TableAxis;

// Paths dropped on the window, waiting for the next frame.
struct DropState {
    std::vector<std::string> paths;
    Vec2 point;
};

// What the board looked like when its texts were last searched for characters to bake.
struct GlyphScan {
    uint64_t tab = 0, edits = 0;
    size_t items = 0;
    uint64_t editedNote = 0;
    bool operator==(const GlyphScan&) const = default;
};

struct LoopState {
    FrameLoopState frames;
    bool quitConfirmed = false;
    bool closeRequested = false;
    bool eventArrived = false;  // set by every window callback
    float frameTime = 0;        // seconds; frozen at 0 in screenshot mode
    double wakeAt = -1;         // clock time of a frame asked for by the interface
    uint64_t framesDrawn = 0;
    double lastFrameAt = -1;                     // clock time the last frame started
    double statusAgedAt = -1;                    // clock time the status messages were last aged
    double frameSeconds = kDefaultFrameSeconds;  // the display's refresh interval
    int exitCode = 0;
    bool started = false;  // Init finished
};

struct App {
    CommandLine options;
    Settings settings;
    WindowState win;
    LoopState loop;
    DropState drops;
    // Every tab in strip order, each with its board and everything that belongs to it; the active
    // one is tabs[currentTab].
    std::vector<BoardTab> tabs = std::vector<BoardTab>(1);
    int currentTab = 0;
    uint64_t nextTabKey = 2;
    std::map<uint64_t, TabTransfer> adoptions;   // by load batch: boards moved in from other windows
    RecoveryWriter recovery;                     // copies of unsaved boards, written in the background
    std::set<uint64_t> recoveryTabs;             // tabs that have a recovery copy
    std::map<uint64_t, uint64_t> recoveryLoads;  // load batch -> tab of a recovered board still loading
    IncomingTabs incoming;
    WindowDrag windowDrag;  // the window following the pointer (no window manager, or a right drag)
    ChromeState chrome;
    std::shared_ptr<struct BoardMessageListener> messages;
    std::shared_ptr<struct DropTarget> dropTarget;  // drops in the forms browsers offer too
    ScreenshotState shot;
    Renderer renderer;
    BoardMarkPainter itemMarks;  // each item's text and badges, drawn by the renderer with the item
    FontSet fonts;
    GlyphWants glyphs;  // characters beyond the baked ranges the texts asked for
    GlyphScan glyphScan;
    std::unique_ptr<FontRebuild> fontRebuild;  // fonts being baked with more characters
    CursorSet cursors;
    LoadState load;
    std::vector<StatusMessage> status;
    PanelState panels;
    // The settings window's Shortcuts section: its search text, and the command waiting for new
    // keys (-1 for none; the board's keys rest meanwhile).
    std::string shortcutSearch;
    int shortcutCapture = -1;
    ToolbarState toolbar;
    Tool tool = Tool::Select;
    KeyTrickle keys;
    MouseTrickle mouse;
    std::vector<Vec2> leftDragMotion;  // this frame's pointer path with the left button down
    DialogState dialogs;
    FileDialogWait fileDialog;  // the open or save dialog on screen, if any
    JobState jobs;
    // Reading boards added from a folder into the library. It runs beside the one job above, so
    // that a save never waits for a folder of boards to be read; its card shows when no other
    // job's card does.
    JobState libraryIndexing;
    std::vector<std::string> libraryIndexQueue;  // added boards waiting for the running reading
    GroupColours groupColours;                   // the calm colours new groups get, seeded once per run
    Library library;
    LibraryWindowState libraryUi;
    std::map<unsigned, GpuTexture> libraryTextures;  // thumbnails of library cards, by GL name
    float matchThreshold = 0.45f;                    // the similar panel's slider, for all tabs
    GroupUiState groupUi;                            // the navigator and the fly banner
    ClipboardState clipboard;                        // the last copy, shared by every tab of the window

    App();
    ~App();
    bool Init(int argc, char** argv);
    void Run();
    void Frame(float dt);
    void Shutdown();

    void RequestRedraw() { RequestFrames(loop.frames); }
    void RequestQuit();
    // Recovery copies: started by Init; each loop turn writes the copies that are due and removes
    // those of boards saved, closed or discarded. WriteRecoveryCopiesNow writes every unsaved
    // board's copy that is not fresh on this thread (the program is about to end).
    void StartRecovery();
    void TickRecovery(double now);
    void WriteRecoveryCopiesNow();
    void OfferRecovery();
    void RecoverBoards(const std::vector<struct RecoveryCopy>& copies);
    void KeepOrRemoveRecoveryCopiesAtExit();
    void ShowStatus(const std::string& text, bool error = false);
    // Queues a question; the callback gets the chosen button's index (-1 for Escape without Cancel).
    void ShowDialog(std::string title, std::string text, std::vector<std::string> buttons,
                    std::function<void(int)> onChosen, int defaultIndex = 0);
    // After any change of saved board data: edit counter, unsaved mark, window title; of the
    // active board, or of the given one.
    void MarkChanged() { MarkChanged(Active()); }
    void MarkChanged(BoardTab& t);
    // Queues files as one batch anchored at a window point (or the view centre); a batch of
    // thousands of files is asked about first.
    void QueueFiles(const std::vector<std::string>& paths, Vec2 windowPoint, bool atPoint);
    // The same without asking first about a batch of thousands of files.
    void QueueFilesNow(const std::vector<std::string>& paths, Vec2 windowPoint, bool atPoint);
    void AdoptLoadResults();

    // Saving and opening boards.
    std::string EffectiveAuthor() const;
    struct AboutInputs AboutWindowInputs(double now) const;
    // The one entry for saving: asks for a path when the board has none; then runs after the save
    // with its outcome. Returns whether a save started (or the save dialog for its path is open).
    bool SaveThen(std::function<void(bool)> then);
    // Saving over the board's own file asks first when another program changed that file since
    // it was opened or saved here, unless overwrite is set.
    bool SaveToPath(const std::string& path, std::function<void(bool)> then, bool overwrite = false);
    void SaveAs();
    std::string SuggestedBoardName() const;  // what the save dialog offers: the title in the board's folder
    // The question before a save over path: Overwrite, Save as… (another file) or Cancel.
    void AskBeforeOverwriting(const std::string& path, const std::string& title, const std::string& text,
                              std::function<void(bool)> then);
    // Writes the board as a PureRef board to path; an empty path asks for one.
    void ExportPureRef(const std::string& path);
    // The board, or the selection's bounds, as one PNG or JPEG picture: asks for the scale and the
    // file unless given (scale in pixels per board unit).
    void ExportPicture(bool selectionOnly, const std::string& path = {}, float scale = 0);
    void WritePicture(const struct PictureExportPlan& plan, const std::string& path);
    void AskToSave(std::function<void(int)> answer);
    // Shows a file dialog; its answer (the chosen paths, none when cancelled) goes to then, on the
    // tab that asked. Without a frame loop (screenshot mode, tests) it is waited for; otherwise the
    // window draws on and the board takes no input until a later frame hands the answer on. A
    // second dialog while one is open is answered as cancelled. True when the answer comes later.
    bool AskForFiles(FileDialogRequest request, std::function<void(std::vector<std::string>)> then);
    bool FileDialogOpen() const { return fileDialog.run != nullptr; }
    void PollFileDialog();
    void OpenBoardDialog();
    void AddFilesDialog();
    // Replaces the tab's board with the opened one; of the items on the tab only those with ids
    // from keepFromId on (dropped while the board loaded) stay, after the opened ones.
    void OpenLoadedBoard(BoardTab& t, BoardLoad loaded, const std::string& path, uint64_t keepFromId);
    void HandleBoardPointer();
    void FlyToNextGroup(int direction);
    void HandleLeftPress(Vec2 mouse);
    void ToggleSelectedPlayback();
    void StepSelectedVideos(int frames);
    void GrabVideoFrame(uint64_t videoId);
    void HandleKeyboard();

    // Drawing tools.
    PenSettings Pen() const;
    void SetTool(Tool next);  // drops a stroke in progress
    void ToggleTool(Tool t);  // t, or back to selecting when t is active
    // Pointer input of the drawing tools; true when it took the pointer this frame.
    bool HandleDrawingPointer(Vec2 mouse, bool uiHasMouse);
    void DrawDrawingToolbar(const struct UiContext& ui);
    void UpdateWindowTitle();

    // Tabs.
    int TabCount() const { return static_cast<int>(tabs.size()); }
    // The active tab. A reference to it lasts until the next tab is added, closed or switched to.
    BoardTab& Active() { return tabs[currentTab]; }
    const BoardTab& Active() const { return tabs[currentTab]; }
    BoardTab& TabAt(int i) { return tabs[i]; }
    const BoardTab& TabAt(int i) const { return tabs[i]; }
    int TabIndexOf(uint64_t key) const;  // -1 when no tab has the key
    // Ends every edit in progress on the active board, against that board: called before another
    // tab takes its place, before it leaves for another window and before a loaded board replaces
    // it, so that nothing begun on one board lands on another (item ids are per board).
    void EndBoardEdits();
    void SwitchTab(int i);
    void NewTab();
    void NextTab(int direction);
    void CloseTab(int index, bool force);
    // The tab's board has no items, unsaved changes, path or loads on their way; of the active
    // tab, or of the given one.
    bool ActiveBoardEmpty() const { return BoardEmpty(Active()); }
    bool BoardEmpty(const BoardTab& t) const;
    // Opens a board file in its own tab (the active one when that is empty), or switches to the
    // tab that already shows it.
    void OpenBoard(const std::string& path);
    // Hands tab i to the board window under the screen point, or to a new process when there is
    // none. True when the tab left.
    bool MoveTabOut(int i, int screenX, int screenY);
    void AdoptTab(const std::string& text);
    // Queues a board file to replace the active tab's board (a new tab first when the active one
    // is in use); the load's batch.
    uint64_t QueueBoardForTab(const std::string& path);
    // A board file that could not be opened leaves no tab behind: the tab it was to fill goes when
    // nothing else came to it, and is "Untitled" again when it stays (the window's only tab, or
    // one that items were dropped on meanwhile).
    void DropTabOfFailedBoard(uint64_t key);
    // A moved-in tab's load is done with: its temporary files go.
    void ForgetAdoption(uint64_t batch);
    void AdoptIncomingTabs();
    // Moves (edges 0) or resizes the window with the pointer while the button stays down: through
    // the window manager when asked to and one runs, else by following the pointer every frame.
    // `from` is where the press began, in window coordinates.
    void StartWindowDrag(int edges, unsigned button, bool preferSystem, Vec2 from);
    void FollowWindowDrag();
    void FollowPointerTo(int screenX, int screenY);  // the window as the drag puts it for that pointer
    // Maximising and minimising through the window manager; without one the window fills its
    // monitor itself (and gets its old place back), or hides.
    bool Maximised() const;
    void ToggleMaximise();
    void Minimise();

    // The window chrome: the top bar, the rail, pin-on-top.
    void DrawChrome(const struct UiContext& ui);
    void RunWindowDragRequest();
    void SetPinned(bool on);
    // Keeps the window above other windows without letting clicks through; kept in the settings.
    void SetOnTop(bool on);
    // What the top bar and the rail cover of the window now: fits of the user's asking keep clear.
    ViewInsets ChromeInsets() const;
    void PollPinned();
    bool PinnedPollChanged() const;  // the pointer moved or the button changed over the window
    bool PinnedPointerMatters(Vec2 pointer, bool down) const;  // a change over (or leaving) the window
    // The pointer in window coordinates and the buttons held, as the X server sees them (also
    // outside the window); false when it cannot be read.
    bool PointerFromSystem(Vec2& pointer, unsigned& buttons) const;
    void ApplyWindowOpacity();

    // Init steps that belong to other concerns, each filled in by its own folder.
    void CreateFirstTab();
    bool BuildFonts();
    // Bakes the characters the texts in view need and the fonts lack; before a frame starts.
    void CoverTexts();
    void OpenFilesAtCentre(const std::vector<std::string>& paths);
    void OpenDroppedPaths();
    void ApplySceneOptions();
    int RunSelfTestNow();

    bool Busy() const;
    // Seconds until the board next changes on its own: 0 at once, kNoChange for never.
    double UntilNextChange(double now) const;
    // The floating panels of the frame, in their fixed order.
    void DrawPanels(const struct UiContext& ui);
    void DrawItemToolbar(const struct UiContext& ui);
    // Runs the commands the item toolbar asked for on the item it shows.
    void ApplyItemToolbar(uint64_t item, const struct ToolbarAction& act);
    void DrawContextMenu(const struct UiContext& ui);
    // Undo (or redo) one step, with its message when there is none.
    void StepHistory(bool undo);
    bool ScreenshotMode() const { return options.ScreenshotMode(); }

    // Groups, tables, arrange and normalize.
    void GroupSelected(bool rename);
    void UngroupSelected();
    void MoveSelectedToGroup(uint64_t groupId);
    void FlyToGroup(uint64_t groupId);
    void StartGroupRename(uint64_t groupId);
    void DrawGroupRename(const struct UiContext& ui);
    // Closes the rename field; with commit a changed name is set (one undo step).
    void EndGroupRename(bool commit);
    void DrawGroupNavigator(const struct UiContext& ui);
    // The groups in reading order with their member counts, as of the board's last change.
    const GroupDirectory& Groups();
    void ArrangeSelected();
    void ArrangeGroupContents(uint64_t groupId);
    void NormalizeSelected(NormalizeMode mode);
    // "Split ... here" and "Remove nearest ... line" at the point the menu was opened.
    void SplitTableAtMenuPoint(uint64_t tableId, TableAxis axis);
    void RemoveTableLineNearMenuPoint(uint64_t tableId, TableAxis axis);
    // The table tool's drag on the board; true when it took the pointer this frame.
    bool HandleTableToolPointer(Vec2 mouse, bool uiHasMouse);

    // Cropping: starting on the selected picture or video, the pointer while it runs (true when it
    // took the pointer), applying or cancelling, and the crop bar.
    void StartCropping(uint64_t itemId);
    bool HandleCropPointer(Vec2 mouse, bool uiHasMouse);
    void FinishCrop(bool apply);
    void DrawCropBar(const struct UiContext& ui);

    // Copy, cut and paste. Copy answers whether the clipboard took the copy.
    bool CopySelection();
    void CutSelection();
    void Paste();
    // Pastes every picture of the web page whose address is on the clipboard, as one batch.
    void PastePagePictures();
    // The web address the picture came from, or "" (a file, or no picture).
    std::string WebSourceOf(uint64_t id) const;

    // Lighter pictures: selecting the big ones, optimising after a question, restoring originals.
    void SelectLargerPictures();
    void AskOptimizeScene();
    void OptimizeBoardImages();
    void RestoreOriginals();

    // Colours and palettes.
    void CopyTextWithStatus(const std::string& text, const std::string& message);
    // The colour picker's click: a picture's or video's texel now, a model's or note's pixel from
    // the next drawn frame.
    void PickColourAt(Vec2 windowPoint);
    void FinishPendingPick(const uint8_t rgba[4]);
    void ExtractPaletteOf(uint64_t targetId);
    // Swatch clicks with the select tool: copy the code, or remove the colour on its mark. True
    // when the press was on a swatch and was handled.
    bool HandleSwatchPress(Vec2 mouse);
    void UpdateSwatchHover(Vec2 mouse, bool uiHasMouse);

    // Notes: adding one, editing its text in place, sizing notes by their fonts.
    MeasureLine NoteMeasureFor(const Item& note) const;  // null without fonts
    void AddNoteAt(Vec2 windowPoint);
    void AddNoteFromCommand();  // at the pointer when it is on the board, else the window centre
    void EditNote(uint64_t id, bool keepTool = false);
    // keepEmpty keeps an empty comment whose model is being drawn on again.
    void EndNoteEditing(bool keepEmpty = false);
    void DrawNoteEditing(const struct UiContext& ui);
    void SizeNotes(const std::vector<uint64_t>& ids);
    // The notes of an opened board or an added batch (SizeArrivedNote).
    void SizeArrivedNotes(Board& board, const std::vector<uint64_t>& ids);
    // The fonts were baked again with the characters of fonts.extraGlyphs, of which `before` were
    // baked already: notes on every tab whose text uses the others were measured with the missing
    // glyph's advance and are sized again with the glyphs they show (keeping their top-left corner).
    void SizeNotesForNewGlyphs(const std::vector<uint32_t>& before);
    struct NoteToolbarView NoteToolbarViewFor() const;

    // Comments on models: a stroke finished on a model, the eraser on comment strokes, the model
    // camera's flight and the placement of new comments each frame, going to a comment, stepping
    // through them, and the comment commands.
    void FinishCommentStroke(bool alt);
    void EraseCommentsAt(Vec2 windowPoint);
    void StepComments(float dt);
    void GoToCommentNote(uint64_t noteId);
    void StepThroughComments(int direction);
    void ToggleCommentResolved(uint64_t noteId);
    void ResolveAllComments(uint64_t modelId);
    void UseCurrentViewForComment(uint64_t noteId);
    bool CommentsAnimating() const;
    double CommentClock() const;  // seconds; 0 in screenshot mode, so highlights hold still
    // The --mark scene: n demonstration strokes on the first model.
    void DrawDemoComments(int n);

    // The board library and similar pictures: loading it, recording a board opened or saved,
    // the library window, the similar-pictures panel and both searches.
    void LoadLibraryAtStart();
    void RecordInLibrary(const std::string& path, const std::string& title, const struct BoardFacts& facts,
                         const std::vector<uint8_t>& thumbnail);
    struct BoardFacts FactsOfActiveBoard() const;
    void RecordOpenedBoard(Board& board, const std::string& path);
    void ToggleLibraryWindow();
    // "Add folder": adds the folder's boards, says how many, and queues them to be read in the
    // background.
    void AddFolderToLibrary(const std::string& folder);
    // Once per frame: collects the finished reading and starts the next one from the queue.
    void PollLibraryIndexing();
    // Stops the reading after the board it is at (what was read is kept) and drops the queue.
    // False when nothing was being read or waiting.
    bool CancelLibraryIndexing();
    void DrawLibrary(const struct UiContext& ui);
    struct LibraryTexture LibraryThumbnail(LibraryEntry& entry);
    void ReleaseLibraryTextures(bool all);
    void FindSimilarOnBoard(uint64_t itemId);
    void FindSimilarInLibrary(uint64_t itemId);
    void DrawSimilar(const struct UiContext& ui);

    // The settings window: opening and closing (a close that saves writes settings.ini), drawing
    // it, and notes without a font of their own sized again after the board font changed.
    void ToggleSettingsWindow(bool saveOnClose);
    void DrawSettings(const struct UiContext& ui);
    void SizeBoardFontNotes();
    // Every setting back to its default (but the author and the association), applied at once.
    void ResetSettingsToDefaults();
};

}  // namespace pinwall
