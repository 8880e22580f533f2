#include "app/help_sections.h"

#include <algorithm>
#include <set>

#include "app/command_table.h"

namespace pinwall {
namespace {

// Reads the keys of commands from the table and remembers which commands a row has shown, so
// that every shortcut left over gets a row of its own at the end.
struct KeyReader {
    std::set<CommandId> shown;
    std::string operator()(CommandId id) {
        shown.insert(id);
        return KeyText(id);
    }
    // Commands whose keys a row spells out in its own words.
    void Shown(std::initializer_list<CommandId> ids) { shown.insert(ids.begin(), ids.end()); }
    // The keys of several commands in a row, two spaces apart; a key with the same modifiers as
    // the first is written without them ("Ctrl+C  X  V  D"). Commands without keys are left out.
    std::string Run(std::initializer_list<CommandId> ids) {
        std::string out, modifiers;
        for (CommandId id : ids) {
            const std::string keys = (*this)(id);
            if (keys.empty()) continue;
            if (out.empty()) {
                modifiers = Modifiers(keys);
                out = keys;
            } else {
                out += "  ";
                out += !modifiers.empty() && Modifiers(keys) == modifiers ? keys.substr(modifiers.size()) : keys;
            }
        }
        return out;
    }
    // The keys of a numbered run of commands, first to last ("Ctrl+1..9").
    std::string Range(CommandId first, CommandId last) {
        for (int id = static_cast<int>(first); id <= static_cast<int>(last); ++id) (*this)(static_cast<CommandId>(id));
        const std::string a = KeyText(first), b = KeyText(last);
        if (a.empty() || b.empty()) return a.empty() ? b : a;
        const std::string modifiers = Modifiers(a);
        return a + ".." + (!modifiers.empty() && Modifiers(b) == modifiers ? b.substr(modifiers.size()) : b);
    }

private:
    // "Ctrl+Shift+" of "Ctrl+Shift+G": what comes before the key's own name.
    static std::string Modifiers(const std::string& keys) {
        const size_t plus = keys.rfind('+', keys.size() >= 2 ? keys.size() - 2 : 0);
        return plus == std::string::npos || keys.find(' ') != std::string::npos ? std::string()
                                                                                : keys.substr(0, plus + 1);
    }
};

// The parts that are not empty, sep between them.
std::string Join(std::initializer_list<std::string> parts, const std::string& sep) {
    std::string out;
    for (const std::string& part : parts)
        if (!part.empty()) out += (out.empty() ? "" : sep) + part;
    return out;
}

}  // namespace

std::vector<HelpSection> HelpSections() {
    using C = CommandId;
    KeyReader Keys;
    const std::string slash = "  /  ";
    std::vector<HelpSection> sections;
    Keys.Shown({C::PreviousTab, C::SaveView});
    sections.push_back({"Board",
                        {
                            {"Drag files / " + Keys(C::Paste), "Add images, GIFs, videos, models"},
                            {"Wheel", "Zoom"},
                            {"Middle drag / Space+drag", "Pan the board"},
                            {"Right drag", "Move the window"},
                            {"Right-click", "Menu"},
                            {Keys(C::FitSelection) + slash + Keys(C::FitEverything), "Fit selection  /  fit all"},
                            {Keys.Range(C::GoToView1, C::GoToView9), "Jump to a saved view"},
                            {Keys.Range(C::SaveView1, C::SaveView9), "Save the view in that slot"},
                            {Keys(C::Undo) + slash + Keys(C::Redo), "Undo  /  redo"},
                            {Keys(C::ToggleLibrary), "Board library"},
                            {Join({Keys(C::NewTab), Keys(C::CloseTab)}, " / "), "New tab / close tab"},
                            {Keys(C::NextTab), "Next tab (Shift: previous)"},
                            {"Space", "Fly to the next group (Shift: previous)"},
                            {"Mouse at the right edge", "List of groups"},
                            {Keys(C::TogglePin) + " / pin button", "On top, clicks go through"},
                            {Keys(C::ToggleOnTop), "Always on top, the board working as usual"},
                            {Keys(C::ToggleGreyscale), "Greyscale: check values without colour"},
                        }});
    Keys.Shown({C::NewGroup});
    sections.push_back(
        {"Items",
         {
             {"Click / Shift+click", "Select / add to selection"},
             {"Drag a corner", "Scale  (Shift from centre, Ctrl free)"},
             {"Drag just outside a corner", "Rotate  (Shift snaps 15\xC2\xB0)"},
             {"Alt while dragging", "No snapping"},
             {Keys(C::RotateLeft) + "  " + Keys(C::RotateRight) + slash + Keys(C::FlipHorizontal) + "  " +
                  Keys(C::FlipVertical),
              "Rotate 15\xC2\xB0  /  flip"},
             {Keys.Run({C::Copy, C::Cut, C::Paste, C::Duplicate}), "Copy, cut, paste, duplicate"},
             {Join({Keys(C::Group), Keys(C::Ungroup)}, slash), "Group  /  ungroup"},
             {Keys(C::Arrange), "Arrange as tidy rows"},
             {"Pin (bottom-left on hover)", "Keep a reference in place"},
             {"Right-click > Move to group", "Into a group, or a new one"},
             {"Right-click > Export", "The files, into a folder"},
             {"Right-click > Normalize", "Same height / width / size"},
             {Keys(C::Crop),
              "Crop a picture or video" +
                  (Keys(C::ApplyCrop).empty() ? std::string() : " (" + Keys(C::ApplyCrop) + " applies)")},
             {Keys(C::Opacity10) + " \xE2\x80\xA6 " + Keys(C::Opacity100), "Opacity 10 % \xE2\x80\xA6 100 %"},
         }});
    Keys.Shown({C::Opacity20, C::Opacity30, C::Opacity40, C::Opacity50, C::Opacity60, C::Opacity70, C::Opacity80,
                C::Opacity90});
    Keys.Shown({C::DrawTool, C::EditText});
    sections.push_back(
        {"Draw, notes, tables",
         {
             {Keys.Run({C::PenTool, C::LineTool, C::ArrowTool, C::EraserTool}), "Pen, line, arrow, eraser"},
             {"Hover a draw tool", "Variants: arrows, dashed, dotted"},
             {"Alt on release", "Keep a rough shape as drawn"},
             {"Tick / two crossing lines", "Green check / red X"},
             {Join({Keys(C::AddNote), "double-click"}, slash), "New note  /  edit"},
             {Keys(C::PickColour), "Colour picker \xE2\x86\x92 palette"},
             {"Click a swatch / its x", "Copy HEX / remove colour"},
         },
         true});
    Keys.Shown({C::GoToComment});
    sections.push_back({"3D models & video",
                        {
                            {"Alt + left drag", "Orbit  (any model, any tool)"},
                            {"Alt + middle drag", "Pan"},
                            {"Alt + right drag / wheel", "Zoom"},
                            {Keys(C::Lit) + " " + Keys(C::Clay) + " " + Keys(C::Normals) + "  " + Keys(C::Wireframe) +
                                 " " + Keys(C::Turntable) + " " + Keys(C::ResetView),
                             "Shading, wire, turntable, reset (selected or under the cursor)"},
                            {Join({Keys(C::PenTool), Keys(C::LineTool), Keys(C::ArrowTool)}, " / ") + " inside a model",
                             "Comment for this view (Shift: plain)"},
                            {"Click callout or pin", "Fly back to that comment"},
                            {Join({Keys(C::NextComment), Keys(C::PreviousComment)}, " / "),
                             "Next / previous comment (model selected)"},
                            {"Draw inside a comment", "Adds to that comment"},
                            {Keys(C::PlayPause) + " / double-click video", "Play / pause"},
                            {Keys(C::GrabFrame), "Grab the frame as a picture"},
                            {Keys(C::PreviousFrame) + slash + Keys(C::NextFrame), "Previous / next video frame"},
                        }});
    sections.push_back({"File",
                        {
                            {Join({Keys(C::NewTab), Keys(C::OpenBoard)}, " / "), "New / open (.wall, PureRef .pur)"},
                            {Keys(C::Save) + " / " + Keys(C::SaveAs), "Save / save as  (.wall)"},
                            {Keys(C::AddFiles), "Add files"},
                        }});

    // Every other command with a key, in the table's order: the arrows in one row, then one row
    // per key.
    HelpSection more{"More keys", {}};
    more.rows.push_back(
        {Keys(C::NudgeLeft) + " " + Keys(C::NudgeRight) + " " + Keys(C::NudgeUp) + " " + Keys(C::NudgeDown),
         "Nudge the selection (Shift: by 10)"});
    Keys.Shown({C::NudgeLeftFar, C::NudgeRightFar, C::NudgeUpFar, C::NudgeDownFar});
    std::set<std::string> keyTexts;
    for (CommandId id : Keys.shown) keyTexts.insert(KeyText(id));
    for (const Command& c : CommandTable()) {
        const std::string keys = KeyText(c.id);
        if (EffectiveKeys(c).empty() || keys.empty() || Keys.shown.count(c.id) || !keyTexts.insert(keys).second)
            continue;
        more.rows.push_back({keys, c.label});
    }
    sections.push_back(std::move(more));
    // The keys the user changed, each with its command, so that no row above stands alone.
    HelpSection own{"Your own keys", {}};
    for (const Command& c : CommandTable())
        if (HasUserKeys(c.id)) own.rows.push_back({KeyText(c.id).empty() ? "None" : KeyText(c.id), c.label});
    if (!own.rows.empty()) sections.push_back(std::move(own));
    return sections;
}

}  // namespace pinwall
