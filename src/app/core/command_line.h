// The program's command line: files to open, everyday options and the screenshot-scene options.
#pragma once

#include <string>
#include <vector>

namespace pinwall {

struct CommandLine {
    std::vector<std::string> files;  // arguments that are not options, in order
    std::string shotPath;            // --shot: screenshot mode when not empty
    std::string adoptPath;           // --adopt
    bool hasWindowPos = false;       // --window-pos x y
    int windowX = 0, windowY = 0;
    std::string libraryDir;   // --library-dir
    int libraryView = -1;     // --library-view, clamped 0..1; -1 = not given
    int grid = -1;            // --grid, min(n, 5); -1 = not given (negative values leave it)
    bool help = false;        // --help: the shortcut overlay at start in screenshot mode, else usage
    bool about = false;       // --about
    bool logoHover = false;   // --logo-hover
    bool logoMenu = false;    // --logo-menu
    bool hover = false;       // --hover
    std::string flyout;       // --flyout name
    int style = -1;           // --style, clamped 0..2; -1 = not given
    bool selftest = false;    // --selftest
    bool selectAll = false;   // --select-all
    bool selectLast = false;  // --select-last
    std::string savePath;     // --save
    bool settings = false;    // --settings
    bool draw = false;        // --draw
    bool group = false;       // --group
    bool table = false;       // --table
    bool palette = false;     // --palette
    int similarIndex = -1;    // --similar (0) or --similar-n n; -1 = not given
    bool arrange = false;     // --arrange
    bool library = false;     // --library
    bool views = false;       // --views
    bool noteStyle = false;   // --note-style
    bool fonts = false;       // --fonts
    std::string shape;        // --shape name
    bool hasRotate = false;   // --rotate degrees
    float rotateDegrees = 0;
    int frameKind = 0;  // --frame-kind kind i: item kind 1..8; 0 = not given
    int frameIndex = 0;
    bool tabs = false;              // --tabs
    bool printTabs = false;         // --print-tabs: the tabs and the status messages, printed
    bool ask = false;               // --ask
    bool context = false;           // --context
    bool lock = false;              // --lock
    int mark = 0;                   // --mark n, clamped 0..99
    int fly = -1;                   // --fly n; -1 = not given
    bool crop = false;              // --crop
    std::string exportPurPath;      // --export-pur
    std::string exportPalettesDir;  // --export-palettes
    std::string exportGlbDir;       // --export-glb
    std::string exportFilesDir;     // --export-files: the files of the board into this folder
    bool greyscale = false;         // --greyscale: the whole board in grey values
    float opacity = -1;             // --opacity f, clamped 0..1; -1 = not given
    std::string exportPicturePath;  // --export-picture: the board as one PNG or JPEG picture
    float exportScale = 0;          // --export-scale f: its pixels per board unit; 0 = full size
    bool hasZoom = false;           // --zoom factor
    float zoomFactor = 1;

    bool usage = false;    // -h, or --help outside screenshot mode: print UsageText and exit
    bool version = false;  // --version: print VersionText and exit

    bool ScreenshotMode() const { return !shotPath.empty(); }
};

struct CommandLineResult {
    CommandLine options;
    std::string error;  // one line for the standard error stream; empty when the line parsed
    bool ok = false;
};

// Parses the arguments after the executable path.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);

// What -h and --help print: the files, every option on one line, the exit codes and where the
// settings and the library live.
std::string UsageText();

// What --version prints: "Pinwall <version>" and a line break.
std::string VersionText();

// Every option the parser knows, "-h" first, then the others in byte order.
std::vector<std::string> CommandLineOptionNames();

// The item kind named on the command line: a number 1..8 or a kind name ("picture", "model", ...).
// Returns 0 when the text names no kind.
int ParseItemKindName(const std::string& text);

}  // namespace pinwall
