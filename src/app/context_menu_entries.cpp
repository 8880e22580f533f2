#include "app/context_menu_entries.h"

#include <algorithm>

#include "app/app.h"
#include "app/core/file_exports.h"
#include "app/core/picture_optimisation.h"
#include "app/item_exports.h"
#include "board/camera.h"
#include "editing/crop.h"
#include "editing/group_directory.h"
#include "editing/grouping.h"
#include "editing/look_edits.h"
#include "editing/model_comments.h"
#include "formats/palette_files.h"
#include "media/video/video_asset.h"
#include "platform/files.h"
#include "ui/icons.h"

namespace pinwall {
namespace {

const Item* FirstPalette(const App& app, uint64_t id) {
    for (const auto& p : app.Active().board.items)
        if (p->kind == ItemKind::Palette && p->attachedTo == id) return p.get();
    return nullptr;
}

bool Pinnable(const Item& it) {
    return it.kind == ItemKind::Picture || it.kind == ItemKind::Model || it.kind == ItemKind::Note ||
           it.kind == ItemKind::Video;
}

// A submenu row that runs a command of the table.
MenuEntry CommandRow(const App& app, CommandId id, uint64_t target) {
    const Command& c = CommandById(id);
    MenuEntry row;
    row.label = c.label;
    row.shortcut = KeyText(id);
    row.icon = c.icon;
    row.enabled = c.enabled(app, target);
    row.command = static_cast<int>(id);
    return row;
}

struct EntryList {
    const App& app;
    uint64_t target = 0;
    std::vector<CommandEntry> entries;

    MenuEntry& Add(CommandId id) {
        const Command& c = CommandById(id);
        MenuEntry row;
        row.label = c.label;
        row.shortcut = KeyText(c.id);
        row.icon = c.icon;
        row.enabled = c.enabled(app, target);
        entries.push_back({id, std::move(row)});
        return entries.back().row;
    }
    void Separator() {
        if (!entries.empty()) entries.back().row.separatorAfter = true;
    }
};

// "Move to group": one row per group in reading order (not the target's own group when it is the
// only selected item), then "New group".
void MoveToGroupEntry(EntryList& l, const App& app, const Item& target, size_t count) {
    MenuEntry& sub = l.Add(CommandId::Group);
    sub.label = "Move to group";
    sub.shortcut.clear();
    sub.enabled = true;
    const std::vector<std::pair<uint64_t, int>> members = CountGroupMembers(app.Active().board);
    for (uint64_t id : GroupReadingOrder(app.Active().board)) {
        if (count == 1 && id == target.parent) continue;
        const Item* g = app.Active().board.Find(id);
        if (!g) continue;
        MenuEntry row;
        std::string name = ItemLabel(g->name);
        if (name.size() >= 41) name = std::string(CutUtf8(name, 38)) + "\xE2\x80\xA6";
        row.label = name;
        auto m = std::lower_bound(members.begin(), members.end(), std::pair<uint64_t, int>{id, 0});
        row.shortcut = std::to_string(m != members.end() && m->first == id ? m->second : 0);
        row.payload = id;
        row.hasChip = true;
        row.chip = g->fill;
        sub.children.push_back(std::move(row));
    }
    if (!sub.children.empty()) sub.children.back().separatorAfter = true;
    const Command& c = CommandById(CommandId::NewGroup);
    MenuEntry fresh;
    fresh.label = c.label;
    fresh.shortcut = KeyText(c.id);
    fresh.icon = c.icon;
    sub.children.push_back(std::move(fresh));
}

// "Export": the selection (or this one item), the group the target is or is in, everything in no
// group or table, and two lines on what gets written.
void ExportSubmenu(EntryList& l, const App& app, const Item& target, size_t count) {
    const Board& board = app.Active().board;
    MenuEntry& sub = l.Add(CommandId::ExportSelected);
    sub.label = "Export";
    sub.enabled = true;
    auto row = [&](CommandId id, std::string label, size_t n) {
        MenuEntry r;
        r.label = std::move(label);
        r.icon = icon::kDownload;
        r.shortcut = std::to_string(n);
        r.enabled = n > 0;
        r.command = static_cast<int>(id);
        sub.children.push_back(std::move(r));
    };
    const bool single = count <= 1 && target.kind != ItemKind::Group && target.kind != ItemKind::Table;
    row(CommandId::ExportSelected, single ? "Export this" : "Export selected",
        ExportableOf(board, app.Active().selection).size());
    const Item* group = target.kind == ItemKind::Group ? &target : board.Find(target.parent);
    if (group && group->kind == ItemKind::Group) {
        std::string name = group->name.empty() ? std::string("group") : group->name;
        if (name.size() >= 31) name = std::string(CutUtf8(name, 28)) + "\xE2\x80\xA6";
        row(CommandId::ExportGroup, "Export group \"" + name + "\"", ExportableOf(board, {group->id}).size());
    }
    row(CommandId::ExportAll, "Export all", ExportableOf(board, UngroupedItems(board)).size());
    sub.children.back().separatorAfter = true;
    for (const char* line : {"  Pictures and videos keep their format,", "  3D models are saved as .glb"}) {
        MenuEntry note;
        note.label = line;
        note.enabled = false;
        sub.children.push_back(std::move(note));
    }
    sub.children.back().separatorAfter = true;
    sub.children.push_back(CommandRow(app, CommandId::ExportSelectionPicture, target.id));
}

// The board's "Export": a PureRef board, the files, or the board as one picture.
void BoardExportSubmenu(EntryList& l, const App& app) {
    MenuEntry& sub = l.Add(CommandId::ExportAllFiles);
    sub.label = "Export";
    sub.shortcut.clear();
    sub.enabled = true;
    for (CommandId id : {CommandId::ExportPureRef, CommandId::ExportAllFiles, CommandId::ExportBoardPicture})
        sub.children.push_back(CommandRow(app, id, 0));
}

}  // namespace

std::vector<CommandEntry> ItemMenuEntries(const App& app, const Item& target) {
    EntryList l{app, target.id};
    const size_t count = SelectedItems(app.Active().board, app.Active().selection).size();
    const bool palette = target.kind == ItemKind::Palette;
    if (target.kind != ItemKind::Group && target.kind != ItemKind::Table && !palette && !IsCommentNote(target)) {
        MoveToGroupEntry(l, app, target, count);
    }
    ExportSubmenu(l, app, target, count);
    l.Separator();
    if (target.kind == ItemKind::Model) {
        // The three shadings share one row with a submenu, so that the model's menu fits a window
        // 800 high; the row names the current one.
        static constexpr CommandId kShading[3] = {CommandId::Lit, CommandId::Clay, CommandId::Normals};
        const int current = std::clamp<int>(target.shading, 0, 2);
        MenuEntry& shading = l.Add(kShading[current]);
        shading.label = "Shading";
        shading.shortcut = CommandById(kShading[current]).label;
        shading.enabled = true;
        for (int k = 0; k < 3; ++k) {
            const Command& c = CommandById(kShading[k]);
            MenuEntry row;
            row.label = c.label;
            row.shortcut = c.keyText;
            row.icon = c.icon;
            row.checked = target.shading == k;
            row.command = static_cast<int>(kShading[k]);
            shading.children.push_back(std::move(row));
        }
        l.Add(CommandId::Wireframe).checked = target.wireframe;
        l.Add(CommandId::Turntable).checked = target.turntable;
        l.Add(CommandId::ResetView);
        l.Add(CommandId::PickColour);
        l.Add(CommandId::ExportModelGlb);
        l.Separator();
    }
    if (target.kind == ItemKind::Video) {
        const bool playable = target.video && target.video->decoder && !target.video->decoder->failed.load();
        if (playable) {
            const bool paused = target.video->decoder->paused.load();
            MenuEntry& play = l.Add(CommandId::PlayPause);
            play.label = paused ? "Play" : "Pause";
            play.icon = paused ? icon::kPlay : icon::kPause;
        }
        l.Add(CommandId::GrabFrame);
        l.Add(CommandId::ExtractPaletteFrame);
        l.Separator();
    }
    if (target.kind == ItemKind::Note) {
        l.Add(CommandId::EditText);
        l.Add(CommandId::Pulse).checked = target.pulse;
        l.Separator();
    }
    if (IsCommentNote(target)) {
        l.Add(CommandId::GoToComment);
        MenuEntry& resolved = l.Add(CommandId::ToggleResolved);
        if (target.mark->resolved) {
            resolved.label = "Reopen comment";
            resolved.checked = true;
        }
        const Item* model = app.Active().board.Find(target.attachedTo);
        if (model && model->kind == ItemKind::Model) l.Add(CommandId::UseCommentView);
        l.Separator();
    }
    if (target.kind == ItemKind::Model && !app.Active().board.CommentsOf(target.id).empty()) {
        l.Add(CommandId::NextComment);
        if (HasOpenComment(app.Active().board, target.id)) l.Add(CommandId::ResolveAllComments);
        l.Separator();
    }
    if ((target.kind == ItemKind::Picture || target.kind == ItemKind::Video) && count <= 1) {
        l.Add(CommandId::Crop);
        if (ShowsCrop(target)) l.Add(CommandId::UndoCrop);
    }
    if (target.kind == ItemKind::Picture) {
        // "Restore original" for an optimised picture; "... sources" when several are selected.
        const size_t restorable = CountRestorable(app.Active().board, app.Active().selection, true);
        if (restorable > 0) l.Add(count < 2 ? CommandId::RestoreOriginal : CommandId::RestoreOriginalSources);
        l.Add(CommandId::PickColour);
        l.Add(CommandId::ExtractPalette);
        if (const Item* p = FirstPalette(app, target.id))
            l.Add(CommandId::TogglePalette).label = p->hidden ? "Show palette" : "Hide palette";
        l.Separator();
    }
    if (target.kind == ItemKind::Picture) {
        l.Add(CommandId::FindSimilar);
        l.Add(CommandId::FindSimilarInLibrary);
        if (!app.WebSourceOf(target.id).empty()) l.Add(CommandId::ShowSource);
        l.Separator();
    }
    if (PaletteForExport(app, target.id)) {
        // A palette's own menu names no palette: "Export for Photoshop" and so on.
        static constexpr CommandId kFormats[3] = {CommandId::ExportPaletteAco, CommandId::ExportPaletteAse,
                                                  CommandId::ExportPaletteGpl};
        static constexpr const char* kOwnLabels[3] = {"Export for Photoshop", "Export for Adobe / Krita",
                                                      "Export for Blender / GIMP"};
        for (int f = 0; f < 3; ++f) {
            MenuEntry& row = l.Add(kFormats[f]);
            if (target.kind == ItemKind::Palette) row.label = kOwnLabels[f];
        }
        l.Separator();
    }
    if (target.kind == ItemKind::Group) {
        l.Add(CommandId::RenameGroup);
        l.Add(CommandId::Ungroup);
        l.Add(CommandId::ArrangeContents);
        l.Separator();
    }
    if (target.kind == ItemKind::Table) {
        l.Add(CommandId::SplitRowHere);
        l.Add(CommandId::SplitColumnHere);
        l.Add(CommandId::RemoveNearestRowLine);
        l.Add(CommandId::RemoveNearestColumnLine);
        l.Add(CommandId::DashedInnerLines).checked = target.dashedInner;
        l.Separator();
    }
    if (count >= 2 || (count == 1 && target.kind != ItemKind::Group && target.parent == 0)) l.Add(CommandId::Group);
    if (target.parent != 0 && target.kind != ItemKind::Group) {
        l.Add(CommandId::RemoveFromGroup);
        if (count == 1) l.Separator();
    }
    if (ExpandSelection(app.Active().board, app.Active().selection, true).size() >= 2) {
        l.Add(CommandId::Arrange);
        l.Add(CommandId::NormalizeHeight);
        l.Add(CommandId::NormalizeWidth);
        l.Add(CommandId::NormalizeSize);
        l.Separator();
    }
    if (Pinnable(target)) {
        MenuEntry& pin = l.Add(CommandId::Pin);
        pin.checked = target.pinned;
        if (target.pinned) {
            pin.label = "Unpin";
            pin.icon = icon::kPinOff;
        }
    }
    if (target.kind == ItemKind::Model) l.Add(CommandId::LockView).checked = target.viewLocked;
    if (HasGreyscaleSwitch(target)) l.Add(CommandId::ItemGreyscale).checked = target.greyscale;
    l.Add(CommandId::Copy);
    l.Add(CommandId::Cut);
    l.Add(CommandId::Paste);
    l.Add(CommandId::Duplicate);
    l.Separator();
    l.Add(CommandId::RotateRightQuarter);
    l.Add(CommandId::FlipHorizontal);
    l.Add(CommandId::FlipVertical);
    l.Add(CommandId::ResetRotationAndSize);
    l.Separator();
    l.Add(CommandId::BringToFront);
    l.Add(CommandId::SendToBack);
    l.Add(CommandId::ZoomTo).shortcut = target.kind == ItemKind::Picture ? "Double-click" : "";
    l.Separator();
    l.Add(CommandId::Delete).label = count >= 2                       ? "Delete selected"
                                     : target.kind == ItemKind::Group ? "Delete group and its contents"
                                                                      : "Delete";
    return l.entries;
}

std::vector<CommandEntry> BoardMenuEntries(const App& app) {
    EntryList l{app, 0};
    // "Paste all pictures of the page" is Shift with Ctrl+V: one row more and the board menu would
    // no longer fit an 800-high window below the pointer.
    l.Add(CommandId::Paste);
    l.Add(CommandId::AddFiles);
    l.Add(CommandId::AddNote);
    l.Add(CommandId::DrawTool).checked = app.tool == Tool::Pen;
    l.Add(CommandId::TableTool).checked = app.tool == Tool::Table;
    l.Separator();
    l.Add(CommandId::Undo);
    l.Add(CommandId::Redo);
    l.Separator();
    l.Add(CommandId::SaveView);
    l.Add(CommandId::ToggleLibrary);
    l.Add(CommandId::NewTab);
    l.Add(CommandId::OpenBoard);
    l.Add(CommandId::Save);
    l.Add(CommandId::SaveAs);
    BoardExportSubmenu(l, app);
    l.Add(CommandId::OptimizeScene);
    if (CountRestorable(app.Active().board, {}, false) > 0) l.Add(CommandId::RestoreOriginalSources);
    l.Separator();
    l.Add(CommandId::FitAll);
    l.Add(CommandId::SelectAll);
    l.Add(CommandId::ToggleGreyscale).checked = app.Active().greyscale;
    l.Add(CommandId::TogglePin).checked = app.chrome.pinned;
    l.Separator();
    l.Add(CommandId::ToggleSettings);
    l.Add(CommandId::Shortcuts);
    l.Add(CommandId::About);
    return l.entries;
}

// A negative child means the top row itself was chosen; its enabled test is left to RunCommand.
void RunMenuEntry(App& app, const CommandEntry& entry, int child, uint64_t target) {
    if (child < 0) {
        RunCommand(app, entry.id, target);
        return;
    }
    if (child >= static_cast<int>(entry.row.children.size())) return;
    const MenuEntry& row = entry.row.children[static_cast<size_t>(child)];
    // This test matters for rows that don't end in their own command. Without it, picking one of
    // the export notes, which have no command or payload, would fall through and create a group.
    if (!row.enabled) return;
    // The test is for 0 or more because 0 is a real command, the first in CommandId. It comes
    // before payload, so a row that had both would run its command.
    if (row.command >= 0)
        RunCommand(app, static_cast<CommandId>(row.command), target);
    else if (row.payload)
        app.MoveSelectedToGroup(row.payload);
    else
        RunCommand(app, CommandId::NewGroup, target);
}

// The enabled tests get the palette's id as their target. Which colour was clicked isn't recorded
// in the rows; it stays in the app's menu state.
std::vector<CommandEntry> ColourMenuEntries(const App& app, const Item& palette) {
    EntryList l{app, palette.id};
    l.Add(CommandId::CopyHex);
    l.Add(CommandId::CopyRgb);
    l.Add(CommandId::DrawWithColour);
    l.Separator();
    static constexpr CommandId kFormats[3] = {CommandId::ExportPaletteAco, CommandId::ExportPaletteAse,
                                              CommandId::ExportPaletteGpl};
    static constexpr const char* kLabels[3] = {"Export for Photoshop", "Export for Adobe / Krita",
                                               "Export for Blender / GIMP"};
    for (int f = 0; f < 3; ++f) l.Add(kFormats[f]).label = kLabels[f];
    // Detaching and hiding are offered only while the palette hangs on another item.
    if (palette.attachedTo != 0) {
        l.Add(CommandId::DetachPalette);
        l.Add(CommandId::HidePalette);
    }
    l.Separator();
    l.Add(CommandId::RemoveColour);
    l.Add(CommandId::DeletePalette);
    return l.entries;
}

}  // namespace pinwall
