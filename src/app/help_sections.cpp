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
};

}  // namespace

std::vector<HelpSection> HelpSections() {
    using C = CommandId;
    KeyReader Keys;
    const std::string slash = "  /  ";
    std::vector<HelpSection> sections;
    Keys.Shown({C::Paste,     C::GoToView1, C::GoToView2, C::GoToView3, C::GoToView4, C::GoToView5,  C::GoToView6,
                C::GoToView7, C::GoToView8, C::GoToView9, C::SaveView1, C::SaveView2, C::SaveView3,  C::SaveView4,
                C::SaveView5, C::SaveView6, C::SaveView7, C::SaveView8, C::SaveView9, C::PreviousTab});
    sections.push_back({"Board",
                        {
                            {"Drag files / " + Keys(C::Paste), "Add images, GIFs, videos, models"},
                            {"Wheel", "Zoom"},
                            {"Middle drag / Space+drag", "Pan the board"},
                            {"Right drag", "Move the window"},
                            {"Right-click", "Menu"},
                            {Keys(C::FitSelection) + slash + Keys(C::FitEverything), "Fit selection  /  fit all"},
                            {Keys(C::GoToView1) + "..9", "Jump to a saved view"},
                            {Keys(C::SaveView), "Save the view in that slot"},
                            {Keys(C::Undo) + slash + Keys(C::Redo), "Undo  /  redo"},
                            {Keys(C::ToggleLibrary), "Board library"},
                            {Keys(C::NewTab) + " / " + Keys(C::CloseTab), "New tab / close tab"},
                            {Keys(C::NextTab), "Next tab (Shift: previous)"},
                            {"Space", "Fly to the next group (Shift: previous)"},
                            {"Mouse at the right edge", "List of groups"},
                            {Keys(C::TogglePin) + " / pin button", "On top, clicks go through"},
                            {Keys(C::ToggleOnTop), "Always on top, the board working as usual"},
                            {Keys(C::ToggleGreyscale), "Greyscale: check values without colour"},
                        }});
    Keys.Shown({C::Copy, C::Cut, C::Duplicate, C::Group, C::NewGroup, C::Ungroup, C::Arrange, C::ApplyCrop});
    sections.push_back({"Items",
                        {
                            {"Click / Shift+click", "Select / add to selection"},
                            {"Drag a corner", "Scale  (Shift from centre, Ctrl free)"},
                            {"Drag just outside a corner", "Rotate  (Shift snaps 15\xC2\xB0)"},
                            {"Alt while dragging", "No snapping"},
                            {Keys(C::RotateLeft) + "  " + Keys(C::RotateRight) + slash + Keys(C::FlipHorizontal) +
                                 "  " + Keys(C::FlipVertical),
                             "Rotate 15\xC2\xB0  /  flip"},
                            {"Ctrl+C  X  V  D", "Copy, cut, paste, duplicate"},
                            {Keys(C::Group) + slash + Keys(C::Ungroup), "Group  /  ungroup"},
                            {Keys(C::Arrange), "Arrange as tidy rows"},
                            {"Pin (bottom-left on hover)", "Keep a reference in place"},
                            {"Right-click > Move to group", "Into a group, or a new one"},
                            {"Right-click > Export", "The files, into a folder"},
                            {"Right-click > Normalize", "Same height / width / size"},
                            {Keys(C::Crop), "Crop a picture or video (Enter applies)"},
                            {Keys(C::Opacity10) + " \xE2\x80\xA6 " + Keys(C::Opacity100), "Opacity 10 % \xE2\x80\xA6 100 %"},
                        }});
    Keys.Shown({C::Opacity20, C::Opacity30, C::Opacity40, C::Opacity50, C::Opacity60, C::Opacity70, C::Opacity80,
                C::Opacity90});
    Keys.Shown({C::DrawTool, C::PenTool, C::LineTool, C::ArrowTool, C::EraserTool, C::AddNote, C::EditText});
    sections.push_back({"Draw, notes, tables",
                        {
                            {Keys(C::PenTool) + "  " + Keys(C::LineTool) + "  " + Keys(C::ArrowTool) + "  " + Keys(C::EraserTool),
                             "Pen, line, arrow, eraser"},
                            {"Hover a draw tool", "Variants: arrows, dashed, dotted"},
                            {"Alt on release", "Keep a rough shape as drawn"},
                            {"Tick / two crossing lines", "Green check / red X"},
                            {Keys(C::AddNote) + slash + "double-click", "New note  /  edit"},
                            {Keys(C::PickColour), "Colour picker \xE2\x86\x92 palette"},
                            {"Click a swatch / its x", "Copy HEX / remove colour"},
                        },
                        true});
    Keys.Shown({C::GoToComment, C::NextComment, C::PreviousComment});
    sections.push_back({"3D models & video",
                        {
                            {"Alt + left drag", "Orbit  (any model, any tool)"},
                            {"Alt + middle drag", "Pan"},
                            {"Alt + right drag / wheel", "Zoom"},
                            {Keys(C::Lit) + " " + Keys(C::Clay) + " " + Keys(C::Normals) + "  " + Keys(C::Wireframe) +
                                 " " + Keys(C::Turntable) + " " + Keys(C::ResetView),
                             "Shading, wire, turntable, reset (selected or under the cursor)"},
                            {Keys(C::PenTool) + " / " + Keys(C::LineTool) + " / " + Keys(C::ArrowTool) + " inside a model",
                             "Comment for this view (Shift: plain)"},
                            {"Click callout or pin", "Fly back to that comment"},
                            {Keys(C::NextComment) + " / " + Keys(C::PreviousComment), "Next / previous comment (model selected)"},
                            {"Draw inside a comment", "Adds to that comment"},
                            {Keys(C::PlayPause) + " / double-click video", "Play / pause"},
                            {Keys(C::GrabFrame), "Grab the frame as a picture"},
                            {Keys(C::PreviousFrame) + slash + Keys(C::NextFrame), "Previous / next video frame"},
                        }});
    sections.push_back({"File",
                        {
                            {Keys(C::NewTab) + " / " + Keys(C::OpenBoard), "New / open (.wall, PureRef .pur)"},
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
