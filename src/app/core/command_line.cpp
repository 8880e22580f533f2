#include "app/core/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace pinwall {
namespace {

bool ParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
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
    return ec == std::errc() && ptr == last && std::isfinite(out);
}

// Walks the arguments and hands each option its values.
struct Cursor {
    const std::vector<std::string>& args;
    size_t next = 0;
    std::string error;

    bool Take(const std::string& option, std::string& value) {
        if (next >= args.size()) {
            error = "pinwall: " + option + " needs a value";
            return false;
        }
        value = args[next++];
        return true;
    }
    bool TakeInt(const std::string& option, int& value) {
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
    return [field](Cursor&, CommandLine& o, const std::string&) {
        o.*field = true;
        return true;
    };
}

Handler Text(std::string CommandLine::*field) {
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

}  // namespace

int ParseItemKindName(const std::string& text) {
    static const char* names[] = {"picture", "model", "note", "drawing", "group", "table", "video", "palette"};
    int number = 0;
    if (ParseInt(text, number)) return number >= 1 && number <= 8 ? number : 0;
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
    result.ok = true;
    return result;
}

}  // namespace pinwall
