#include "app/context_menu_entries.h"

#include "app/app.h"
#include "app/item_exports.h"
#include "media/video/video_asset.h"
#include "ui/icons.h"

namespace pinwall {
namespace {

bool Pinnable(const Item& it) {
    return it.kind == ItemKind::Picture || it.kind == ItemKind::Model || it.kind == ItemKind::Note ||
           it.kind == ItemKind::Video;
}

struct EntryList {
    const App& app;
    uint64_t target = 0;
    std::vector<CommandEntry> entries;

    MenuEntry& Add(CommandId id) {
        const Command& c = CommandById(id);
        MenuEntry row;
        row.label = c.label;
        row.shortcut = c.keyText;
        row.icon = c.icon;
        row.enabled = c.enabled(app, target);
        entries.push_back({id, std::move(row)});
        return entries.back().row;
    }
    void Separator() {
        if (!entries.empty()) entries.back().row.separatorAfter = true;
    }
};

}  // namespace

std::vector<CommandEntry> ItemMenuEntries(const App& app, const Item& target) {
    EntryList l{app, target.id};
    const size_t count = SelectedItems(app.tab.board, app.tab.selection).size();
    if (target.kind == ItemKind::Model) {
        static constexpr CommandId kShading[3] = {CommandId::Lit, CommandId::Clay, CommandId::Normals};
        for (int k = 0; k < 3; ++k) l.Add(kShading[k]).checked = target.shading == k;
        l.Separator();
        l.Add(CommandId::Wireframe).checked = target.wireframe;
        l.Add(CommandId::Turntable).checked = target.turntable;
        l.Add(CommandId::ResetView);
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
        l.Separator();
    }
    if (target.kind == ItemKind::Note) {
        l.Add(CommandId::EditText);
        l.Add(CommandId::Pulse).checked = target.pulse;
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
    if (Pinnable(target)) {
        MenuEntry& pin = l.Add(CommandId::Pin);
        pin.checked = target.pinned;
        if (target.pinned) {
            pin.label = "Unpin";
            pin.icon = icon::kPinOff;
        }
    }
    if (target.kind == ItemKind::Model) l.Add(CommandId::LockView).checked = target.viewLocked;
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
    l.Add(CommandId::AddFiles);
    l.Add(CommandId::AddNote);
    l.Add(CommandId::DrawTool).checked = app.tool == Tool::Pen;
    l.Separator();
    l.Add(CommandId::Undo);
    l.Add(CommandId::Redo);
    l.Separator();
    l.Add(CommandId::SaveView);
    l.Add(CommandId::NewTab);
    l.Add(CommandId::OpenBoard);
    l.Add(CommandId::Save);
    l.Add(CommandId::SaveAs);
    l.Add(CommandId::ExportPureRef);
    l.Separator();
    l.Add(CommandId::FitAll);
    l.Add(CommandId::SelectAll);
    l.Separator();
    l.Add(CommandId::Shortcuts);
    l.Add(CommandId::About);
    return l.entries;
}

}  // namespace pinwall
