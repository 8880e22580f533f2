#include "app/core/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <span>

namespace pinwall {
namespace {

// Succeeds only when the whole text is one number that fits an int: "12px", "+" and an overflowing
// value fail. After "12px" out already holds 12, so callers must go by the result.
bool ParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

bool ParseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    // from_chars also reads "inf" and "nan"; isfinite turns them away.
    return ec == std::errc() && ptr == last && std::isfinite(out);
}

// Walks the arguments and hands each option its values.
struct Cursor {
    // A reference, so the argument list must outlive the cursor.
    const std::vector<std::string>& args;
    size_t next = 0;
    std::string error;

    // Takes the next argument as it is, even one that starts with dashes: "--save --grid" makes
    // "--grid" the path to save. At the end of the list it sets the error and leaves value alone.
    bool Take(const std::string& option, std::string& value) {
        if (next >= args.size()) {
            error = "pinwall: " + option + " needs a value";
            return false;
        }
        value = args[next++];
        return true;
    }
    bool TakeInt(const std::string& option, int& value) {
        // Read as text first so that the error message can quote what was given.
        std::string text;
        if (!Take(option, text)) return false;
        if (!ParseInt(text, value)) {
            error = "pinwall: " + option + " needs a whole number, not \"" + text + "\"";
            return false;
        }
        return true;
    }
    bool TakeFloat(const std::string& option, float& value) {
        std::string text;
        if (!Take(option, text)) return false;
        if (!ParseFloat(text, value)) {
            error = "pinwall: " + option + " needs a number, not \"" + text + "\"";
            return false;
        }
        return true;
    }
};

using Handler = std::function<bool(Cursor&, CommandLine&, const std::string&)>;

Handler Flag(bool CommandLine::*field) {
    // The member pointer is captured by value, since the handler outlives this call.
    return [field](Cursor&, CommandLine& o, const std::string&) {
        o.*field = true;
        return true;
    };
}

Handler Text(std::string CommandLine::*field) {
    // Writes straight into the field, so a repeated option keeps its last value.
    return [field](Cursor& c, CommandLine& o, const std::string& name) { return c.Take(name, o.*field); };
}

const std::map<std::string, Handler>& Handlers() {
    static const std::map<std::string, Handler> handlers = {
        {"--shot", Text(&CommandLine::shotPath)},
        {"--adopt", Text(&CommandLine::adoptPath)},
        {"--window-pos",
         [](Cursor& c, CommandLine& o, const std::string& n) {
             if (!c.TakeInt(n, o.windowX) || !c.TakeInt(n, o.windowY)) return false;
             o.hasWindowPos = true;
             return true;
         }},
        {"--library-dir", Text(&CommandLine::libraryDir)},
        {"--library-view",
         [](Cursor& c, CommandLine& o, const std::string& n) {
             int v = 0;
             if (!c.TakeInt(n, v)) return false;
             o.libraryView = std::clamp(v, 0, 1);
             return true;
         }},
        {"--grid",
         [](Cursor& c, CommandLine& o, const std::string& n) {
             int v = 0;
             if (!c.TakeInt(n, v)) return false;
             if (v >= 0) o.grid = std::min(v, 5);
             return true;
         }},
        {"--help", Flag(&CommandLine::help)},
        {"--version", Flag(&CommandLine::version)},
        {"--about", Flag(&CommandLine::about)},
        {"--logo-hover", Flag(&CommandLine::logoHover)},
        {"--logo-menu", Flag(&CommandLine::logoMenu)},
        {"--hover", Flag(&CommandLine::hover)},
        {"--flyout", Text(&CommandLine::flyout)},
        {"--style",
         [](Cursor& c, CommandLine& o, const std::string& n) {
             int v = 0;
             if (!c.TakeInt(n, v)) return false;
             o.style = std::clamp(v, 0, 2);
             return true;
         }},
        {"--selftest", Flag(&CommandLine::selftest)},
        {"--select-all", Flag(&CommandLine::selectAll)},
        {"--select-last", Flag(&CommandLine::selectLast)},
        {"--save", Text(&CommandLine::savePath)},
        {"--settings", Flag(&CommandLine::settings)},
        {"--draw", Flag(&CommandLine::draw)},
        {"--group", Flag(&CommandLine::group)},
        {"--table", Flag(&CommandLine::table)},
        {"--palette", Flag(&CommandLine::palette)},
        {"--similar",
         [](Cursor&, CommandLine& o, const std::string&) {
             o.similarIndex = 0;
             return true;
         }},
        {"--similar-n",
         [](Cursor& c, CommandLine& o, const std::string& n) {
             int v = 0;
             if (!c.TakeInt(n, v)) return false;
             o.similarIndex = std::max(v, 0);
             return true;
         }},
        {"--arrange", Flag(&CommandLine::arrange)},
        {"--library", Flag(&CommandLine::library)},
        {"--views", Flag(&CommandLine::views)},
        {"--note-style", Flag(&CommandLine::noteStyle)},
        {"--fonts", Flag(&CommandLine::fonts)},
        {"--shape", Text(&CommandLine::shape)},
        {"--rotate",
         [](Cursor& c, CommandLine& o, const std::string& n) {
             if (!c.TakeFloat(n, o.rotateDegrees)) return false;
             o.hasRotate = true;
             return true;
         }},
        {"--frame-kind",
         [](Cursor& c, CommandLine& o, const std::string& n) {
             std::string kind;
             if (!c.Take(n, kind)) return false;
             o.frameKind = ParseItemKindName(kind);
             if (o.frameKind == 0) {
                 c.error = "pinwall: " + n +
                           " needs an item kind (picture, model, note, drawing, group, "
                           "table, video, palette or 1..8), not \"" +
                           kind + "\"";
                 return false;
             }
             if (!c.TakeInt(n, o.frameIndex)) return false;
             o.frameIndex = std::max(o.frameIndex, 0);
             return true;
         }},
        {"--tabs", Flag(&CommandLine::tabs)},
        {"--print-tabs", Flag(&CommandLine::printTabs)},
        {"--ask", Flag(&CommandLine::ask)},
        {"--context", Flag(&CommandLine::context)},
        {"--lock", Flag(&CommandLine::lock)},
        {"--mark",
         [](Cursor& c, CommandLine& o, const std::string& n) {
             int v = 0;
             if (!c.TakeInt(n, v)) return false;
             o.mark = std::clamp(v, 0, 99);
             return true;
         }},
        {"--fly",
         [](Cursor& c, CommandLine& o, const std::string& n) {
             int v = 0;
             if (!c.TakeInt(n, v)) return false;
             o.fly = std::max(v, 0);
             return true;
         }},
        {"--crop", Flag(&CommandLine::crop)},
        {"--greyscale", Flag(&CommandLine::greyscale)},
        {"--export-picture", Text(&CommandLine::exportPicturePath)},
        {"--export-scale",
         [](Cursor& c, CommandLine& o, const std::string& n) {
             float v = 0;
             if (!c.TakeFloat(n, v)) return false;
             if (!(v > 0)) {
                 c.error = "pinwall: " + n + " needs a factor above 0";
                 return false;
             }
             o.exportScale = v;
             return true;
         }},
        {"--opacity",
         [](Cursor& c, CommandLine& o, const std::string& n) {
             float v = 1;
             if (!c.TakeFloat(n, v)) return false;
             o.opacity = std::clamp(v, 0.0f, 1.0f);
             return true;
         }},
        {"--export-pur", Text(&CommandLine::exportPurPath)},
        {"--export-palettes", Text(&CommandLine::exportPalettesDir)},
        {"--export-glb", Text(&CommandLine::exportGlbDir)},
        {"--export-files", Text(&CommandLine::exportFilesDir)},
        {"--zoom",
         [](Cursor& c, CommandLine& o, const std::string& n) {
             float v = 1;
             if (!c.TakeFloat(n, v)) return false;
             if (v <= 0) {
                 c.error = "pinwall: " + n + " needs a factor above 0";
                 return false;
             }
             o.zoomFactor = std::clamp(v, 1e-4f, 1e4f);
             o.hasZoom = true;
             return true;
         }},
    };
    return handlers;
}

struct OptionHelp {
    const char* name;
    const char* values;
    const char* meaning;
};

// One line per option, in the groups the usage text shows.
constexpr OptionHelp kEverydayOptions[] = {
    {"-h, --help", "", "print this text and exit"},
    {"--version", "", "print the version and exit"},
    {"--library-dir", "FOLDER", "use this board library folder instead of the default"},
    {"--window-pos", "X Y", "place the new window near this screen point"},
    {"--adopt", "FILE", "open the tab handed over in this tab-transfer file"},
    {"--library-view", "N", "library window view: 0 or 1"},
    {"--grid", "N", "board grid style 0..5"},
    {"--about", "", "open the about window at start"},
    {"--logo-hover", "", "show the logo as hovered"},
    {"--logo-menu", "", "open the logo menu at start"},
    {"--hover", "", "draw the board's hover marks at a fixed point"},
    {"--flyout", "NAME", "open the named flyout menu at start"},
    {"--selftest", "", "run the built-in checks and print PASS or FAIL for each"},
};

constexpr OptionHelp kSceneOptions[] = {
    {"--shot", "FILE", "screenshot mode: build the scene, write it to FILE as PNG, exit"},
    {"--help", "", "with --shot: open the shortcut overlay"},
    {"--style", "N", "pen style 0..2"},
    {"--select-all", "", "select every item"},
    {"--select-last", "", "select the topmost item"},
    {"--save", "FILE", "save the board to FILE"},
    {"--settings", "", "open the settings window"},
    {"--draw", "", "switch to the pen"},
    {"--group", "", "group every item"},
    {"--table", "", "wrap the board in a table"},
    {"--palette", "", "extract a palette from the first picture and print it"},
    {"--similar", "", "print the pictures similar to the first one"},
    {"--similar-n", "N", "the same for the N-th picture (from 0)"},
    {"--arrange", "", "arrange every item in rows"},
    {"--library", "", "open the library window"},
    {"--views", "", "add demonstration views and open the views panel"},
    {"--note-style", "", "restyle the first note"},
    {"--fonts", "", "add one note per board font"},
    {"--shape", "NAME", "draw a rough shape and print what it became"},
    {"--rotate", "DEGREES", "rotate the selection"},
    {"--frame-kind", "KIND I", "fit the view to the I-th item of a kind (picture, model, note...)"},
    {"--tabs", "", "add two demonstration tabs"},
    {"--print-tabs", "", "print each tab's title and path, then the status messages"},
    {"--ask", "", "show a save prompt"},
    {"--context", "", "open the context menu of the selection"},
    {"--lock", "", "lock the view of every model"},
    {"--mark", "N", "draw N comments on the first model"},
    {"--fly", "N", "turn the model to its comment N"},
    {"--crop", "", "start cropping the first picture or video"},
    {"--zoom", "FACTOR", "zoom in on the first model"},
    {"--greyscale", "", "show the whole board in grey values"},
    {"--export-picture", "FILE", "write the board as one PNG or JPEG picture (.jpg, .jpeg)"},
    {"--export-scale", "F", "its pixels per board unit (default: every pixel of the largest picture)"},
    {"--opacity", "F", "set the opacity (0..1) of every picture, video, model and note"},
    {"--export-pur", "FILE", "export the board as a PureRef board"},
    {"--export-palettes", "FOLDER", "export every palette into FOLDER"},
    {"--export-glb", "FOLDER", "export every model as binary glTF into FOLDER"},
    {"--export-files", "FOLDER", "export the files behind the board's items into FOLDER"},
};

void AppendOptions(std::string& text, std::span<const OptionHelp> options) {
    for (const OptionHelp& o : options) {
        std::string head = std::string("  ") + o.name;
        if (*o.values) head += std::string(" ") + o.values;
        head.resize(std::max<size_t>(head.size() + 2, 28), ' ');
        text += head + o.meaning + "\n";
    }
}

}  // namespace

std::string VersionText() { return std::string("Pinwall ") + PINWALL_VERSION + "\n"; }

std::string UsageText() {
    std::string text =
        "Usage: pinwall [FILE...] [OPTION...]\n"
        "\n"
        "Pinwall, a reference board for 3D artists. Each FILE opens at the window centre: pictures,\n"
        "GIFs, videos, 3D models (.glb, .gltf, .fbx, .obj), Pinwall boards (.wall) and PureRef\n"
        "boards (.pur). Without a file Pinwall opens an empty board.\n"
        "\n"
        "Options:\n";
    AppendOptions(text, kEverydayOptions);
    text += "\nScreenshot scenes (they act only together with --shot, once every FILE has loaded):\n";
    AppendOptions(text, kSceneOptions);
    text +=
        "\n"
        "Exit status:\n"
        "  0  the program ran and closed normally (or printed this text or its version)\n"
        "  1  it could not start (no OpenGL 4.5 window), the screenshot could not be written or a\n"
        "     self-test check failed\n"
        "  2  the command line has an unknown option or a bad value\n"
        "\n"
        "Files:\n"
        "  ${XDG_CONFIG_HOME:-~/.config}/Pinwall/settings.ini   the settings, written on quitting\n"
        "  ${XDG_CONFIG_HOME:-~/.config}/Pinwall/library/       the board library (unless --library-dir)\n"
        "  ${XDG_CONFIG_HOME:-~/.config}/Pinwall/fonts/         your own .ttf and .otf fonts for notes\n"
        "  ${XDG_DATA_HOME:-~/.local/share}/applications/pinwall.desktop and mime/packages/pinwall.xml\n"
        "                                                       the .wall file type for this user\n"
        "\n"
        "In the program, F1 shows every keyboard shortcut.\n";
    return text;
}

std::vector<std::string> CommandLineOptionNames() {
    std::vector<std::string> names{"-h"};
    for (const auto& [name, handler] : Handlers()) names.push_back(name);
    return names;
}

int ParseItemKindName(const std::string& text) {
    static const char* names[] = {"picture", "model", "note", "drawing", "group", "table", "video", "palette"};
    int number = 0;
    // A text that parses as a number is settled here: "3" gives 3 and "9" gives 0, without a look
    // at the names.
    if (ParseInt(text, number)) return number >= 1 && number <= 8 ? number : 0;
    // Array position plus one is the kind, so the order of names matters: "note" at index 2 gives
    // 3. Case must match.
    for (int i = 0; i < 8; ++i)
        if (text == names[i]) return i + 1;
    return 0;
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineResult result;
    Cursor cursor{args};
    while (cursor.next < args.size()) {
        const std::string& arg = args[cursor.next++];
        if (arg.empty()) continue;
        if (arg == "-h") {
            result.options.usage = true;
            continue;
        }
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            auto it = Handlers().find(arg);
            if (it == Handlers().end()) {
                result.error = "pinwall: unknown option " + arg;
                return result;
            }
            if (!it->second(cursor, result.options, arg)) {
                result.error = cursor.error;
                return result;
            }
            continue;
        }
        result.options.files.push_back(arg);
    }
    // In a terminal --help asks for the usage; a screenshot shows the shortcut overlay instead.
    if (result.options.help && !result.options.ScreenshotMode()) result.options.usage = true;
    result.ok = true;
    return result;
}

}  // namespace pinwall
