/*
 * Builds the text of the shortcut overlay: titled sections whose rows pair a key or gesture with
 * its meaning. Mouse gestures and a number of fixed shortcuts are plain literals, while other rows
 * are put together from the key text in the command table, so a key changed there shows up here
 * without an edit. Nothing is cached or shared; a call makes the whole list anew and returns it by
 * value.
 */
#include "app/help_sections.h"

#include "app/command_table.h"

namespace pinwall {
namespace {

// Returning std::string rather than a plain character pointer is what lets the rows below join key
// texts and literals with +.
std::string Keys(CommandId id) { return CommandById(id).keyText; }

}  // namespace

// Sections and rows keep the order in which they are written here. Where a row names several keys,
// the meanings on the right follow the same order, so both halves have to be edited together.
std::vector<HelpSection> HelpSections() {
    using C = CommandId;
    // Two blanks on each side match the separator typed in many of the literals. Key texts X and Y
    // become "X  /  Y", in line with a meaning such as "Undo  /  redo".
    const std::string slash = "  /  ";
    std::vector<HelpSection> sections;
    sections.push_back({"Board",
                        {
                            {"Drag files / Ctrl+V", "Add images, GIFs, videos, models"},
                            {"Wheel", "Zoom"},
                            {"Middle drag / Space+drag", "Pan the board"},
                            {"Right drag", "Move the window"},
                            {"Right-click", "Menu"},
                            {Keys(C::FitSelection) + slash + Keys(C::FitEverything), "Fit selection  /  fit all"},
                            {"Ctrl+1..9", "Jump to a saved view"},
                            {Keys(C::SaveView), "Save the view in that slot"},
                            {Keys(C::Undo) + slash + Keys(C::Redo), "Undo  /  redo"},
                            {"Ctrl+L", "Board library"},
                            {"Ctrl+N / Ctrl+W", "New tab / close tab"},
                            {"Tab / Ctrl+Tab", "Next tab (Shift: previous)"},
                            {"Space", "Fly to the next group (Shift: previous)"},
                            {"Mouse at the right edge", "List of groups"},
                            {"Ctrl+T / pin button", "On top, clicks go through"},
                        }});
    // The degree sign is spelled as its two UTF-8 bytes, so it does not depend on the encoding of
    // the source. A hex escape takes in every hex digit that follows it, so text starting with 0-9
    // or a-f right after one needs a separate literal.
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
                            {"Ctrl+G  /  Ctrl+Shift+G", "Group  /  ungroup"},
                            {"Ctrl+Shift+A", "Arrange as tidy rows"},
                            {"Pin (bottom-left on hover)", "Keep a reference in place"},
                            {"Right-click > Move to group", "Into a group, or a new one"},
                            {"Right-click > Export", "The files, into a folder"},
                            {"Right-click > Normalize", "Same height / width / size"},
                            {"C", "Crop a picture or video (Enter applies)"},
                        }});
    // The last value, true, sets a third member of HelpSection that the other sections leave at
    // its default. The bytes in the colour picker row are the UTF-8 form of a right arrow.
    sections.push_back({"Draw, notes, tables",
                        {
                            {"D  L  A  E", "Pen, line, arrow, eraser"},
                            {"Hover a draw tool", "Variants: arrows, dashed, dotted"},
                            {"Alt on release", "Keep a rough shape as drawn"},
                            {"Tick / two crossing lines", "Green check / red X"},
                            {"N  /  double-click", "New note  /  edit"},
                            {"I", "Colour picker \xE2\x86\x92 palette"},
                            {"Click a swatch / its x", "Copy HEX / remove colour"},
                        },
                        true});
    // The row of six keys uses spacing as grouping: single blanks inside the three shading keys
    // and inside wireframe, turntable and reset, with a double blank between the two groups.
    sections.push_back({"3D models & video",
                        {
                            {"Alt + left drag", "Orbit  (any model, any tool)"},
                            {"Alt + middle drag", "Pan"},
                            {"Alt + right drag / wheel", "Zoom"},
                            {Keys(C::Lit) + " " + Keys(C::Clay) + " " + Keys(C::Normals) + "  " + Keys(C::Wireframe) +
                                 " " + Keys(C::Turntable) + " " + Keys(C::ResetView),
                             "Shading, wire, turntable, reset (selected or under the cursor)"},
                            {"D / L / A inside a model", "Comment for this view (Shift: plain)"},
                            {"Click callout or pin", "Fly back to that comment"},
                            {"Tab / Shift+Tab", "Next / previous comment (model selected)"},
                            {"Draw inside a comment", "Adds to that comment"},
                            {Keys(C::PlayPause) + " / double-click video", "Play / pause"},
                            {Keys(C::GrabFrame), "Grab the frame as a picture"},
                            {Keys(C::PreviousFrame) + slash + Keys(C::NextFrame), "Previous / next video frame"},
                        }});
    // The first row starts with a literal and still joins with +, because its right-hand operand
    // from Keys is a std::string.
    sections.push_back({"File",
                        {
                            {"Ctrl+N / " + Keys(C::OpenBoard), "New / open (.wall, PureRef .pur)"},
                            {Keys(C::Save) + " / " + Keys(C::SaveAs), "Save / save as  (.wall)"},
                            {Keys(C::AddFiles), "Add files"},
                        }});
    return sections;
}

}  // namespace pinwall
