// The item toolbar in the frame: shown for the selection when no drag runs, the commands its
// controls ask for run through the command table.
#include "app/item_toolbar_commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "editing/grouping.h"
#include "editing/look_edits.h"
#include "editing/note_style.h"
#include "editing/table_edits.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "ui/item_toolbar.h"

namespace pinwall {
namespace {

Item* Target(App& app, uint64_t target, uint8_t kind) {
    Item* it = target ? app.Active().board.Find(target) : nullptr;
    return it && it->kind == kind ? it : nullptr;
}

bool IsKind(const App& app, uint64_t target, uint8_t kind) {
    const Item* it = target ? app.Active().board.Find(target) : nullptr;
    return it && it->kind == kind;
}

void Changed(App& app, bool changed) {
    if (changed) app.MarkChanged();
}

MeasureLine MeasureOf(const App& app, uint64_t note) {
    const Item* it = app.Active().board.Find(note);
    return it ? app.NoteMeasureFor(*it) : MeasureLine{};
}

void Align(App& app, uint64_t target, int align) {
    Changed(app, SetNoteAlign(app.Active().board, app.Active().history, target, align));
}

}  // namespace

bool IsVideoWithDecoder(const App& app, uint64_t target) {
    const Item* it = target ? app.Active().board.Find(target) : nullptr;
    return it && it->kind == ItemKind::Video && it->video && it->video->decoder;
}
bool IsNoteTarget(const App& app, uint64_t target) { return IsKind(app, target, ItemKind::Note); }
bool IsGroupTarget(const App& app, uint64_t target) { return IsKind(app, target, ItemKind::Group); }
bool IsTableTarget(const App& app, uint64_t target) { return IsKind(app, target, ItemKind::Table); }

void SeekVideo(App& app, uint64_t target, const CommandValue& value) {
    Item* it = Target(app, target, ItemKind::Video);
    if (it && it->video && it->video->decoder && value.number >= 0) it->video->decoder->Seek(value.number);
}

void SetOpacityOfSelection(App& app, uint64_t, const CommandValue& value) {
    if (value.firstChange) PushUndo(app.Active().history, app.Active().board);
    Changed(app, ApplyOpacity(app.Active().board, app.Active().selection, value.number));
}

void NameGroup(App& app, uint64_t target, const CommandValue& value) {
    if (value.firstChange) PushUndo(app.Active().history, app.Active().board);
    if (Item* g = Target(app, target, ItemKind::Group); g && g->name != value.text) {
        g->name = value.text;
        app.MarkChanged();
    }
}

void SetGroupPresetColour(App& app, uint64_t target, const CommandValue& value) {
    Changed(app, SetGroupColour(app.Active().board, app.Active().history, target, value.colour));
}

void SetGroupPickedColour(App& app, uint64_t target, const CommandValue& value) {
    if (value.startOnly) {
        PushUndo(app.Active().history, app.Active().board);
        return;
    }
    SetGroupCustomColour(app.Active().board, target, value.colour);
    app.MarkChanged();
}

void AddTableColumn(App& app, uint64_t target, const CommandValue&) {
    Changed(app, AddTableSplitInWidestSpan(app.Active().board, app.Active().history, target, TableAxis::Columns));
}
void RemoveTableColumn(App& app, uint64_t target, const CommandValue&) {
    Changed(app, RemoveLastTableSplit(app.Active().board, app.Active().history, target, TableAxis::Columns));
}
void AddTableRow(App& app, uint64_t target, const CommandValue&) {
    Changed(app, AddTableSplitInWidestSpan(app.Active().board, app.Active().history, target, TableAxis::Rows));
}
void RemoveTableRow(App& app, uint64_t target, const CommandValue&) {
    Changed(app, RemoveLastTableSplit(app.Active().board, app.Active().history, target, TableAxis::Rows));
}
void ToggleRoundedCorners(App& app, uint64_t target, const CommandValue&) {
    Changed(app, ToggleTableCorners(app.Active().board, app.Active().history, target));
}
void EvenTableCells(App& app, uint64_t target, const CommandValue&) {
    Changed(app, MakeTableEven(app.Active().board, app.Active().history, target));
}
void ThinnerTableLines(App& app, uint64_t target, const CommandValue&) {
    Changed(app, ScaleTableLines(app.Active().board, app.Active().history, target, 1 / 1.4f));
}
void ThickerTableLines(App& app, uint64_t target, const CommandValue&) {
    Changed(app, ScaleTableLines(app.Active().board, app.Active().history, target, 1.4f));
}
void SetTableLinePresetColour(App& app, uint64_t target, const CommandValue& value) {
    Changed(app, SetTableLineColour(app.Active().board, app.Active().history, target, value.colour));
    app.settings.tableColor = value.colour;
}

void SetNoteFontOf(App& app, uint64_t target, const CommandValue& value) {
    // Measured in the font it is about to have.
    Item probe;
    if (const Item* note = app.Active().board.Find(target)) probe = *note;
    probe.font = value.text;
    Changed(app, SetNoteFont(app.Active().board, app.Active().history, target, value.text, app.NoteMeasureFor(probe)));
}
void SmallerNoteText(App& app, uint64_t target, const CommandValue&) {
    Changed(app, ScaleNoteText(app.Active().board, app.Active().history, target, kNoteSmaller, MeasureOf(app, target)));
}
void BiggerNoteText(App& app, uint64_t target, const CommandValue&) {
    Changed(app, ScaleNoteText(app.Active().board, app.Active().history, target, kNoteBigger, MeasureOf(app, target)));
}
void SetNoteTextSize(App& app, uint64_t target, const CommandValue& value) {
    Changed(app, SetNoteFontSize(app.Active().board, app.Active().history, target, value.number, MeasureOf(app, target),
                                 value.firstChange));
}
void AlignNoteLeft(App& app, uint64_t target, const CommandValue&) { Align(app, target, 0); }
void AlignNoteCentre(App& app, uint64_t target, const CommandValue&) { Align(app, target, 1); }
void AlignNoteRight(App& app, uint64_t target, const CommandValue&) { Align(app, target, 2); }
void SetNoteInkColour(App& app, uint64_t target, const CommandValue& value) {
    Changed(app, SetNoteInk(app.Active().board, app.Active().history, target, value.colour, value.firstChange));
}
void SetNoteCardColour(App& app, uint64_t target, const CommandValue& value) {
    Changed(app, SetNoteFill(app.Active().board, app.Active().history, target, value.colour, false, value.firstChange));
}
void SetNoteCardPreset(App& app, uint64_t target, const CommandValue& value) {
    Changed(app, SetNoteFill(app.Active().board, app.Active().history, target, value.colour, true, true));
}

void App::DrawItemToolbar(const UiContext& ui) {
    if (Cropping(Active().ui.crop)) {
        DrawCropBar(ui);
        return;
    }
    if (Active().drag.kind != DragKind::None || Active().selection.empty() || tool != Tool::Select ||
        EditingNote(Active().ui.notes) || Active().ui.rename.renaming != 0)
        return;
    ToolbarView view;
    view.kind = ToolbarKindFor(Active().board, Active().selection);
    if (view.kind == ToolbarKind::None) return;
    const std::optional<Rect> box = SelectionOnScreen(Active().board, Active().selection);
    const float W = static_cast<float>(win.width), H = static_cast<float>(win.height);
    if (!box || !BoxInWindow(*box, W, H)) return;
    Item* item = SelectedItems(Active().board, Active().selection).front();
    view.item = item;
    if (item->kind == ItemKind::Picture) view.playing = item->playing;
    if (item->kind == ItemKind::Video) {
        const VideoDecoder* decoder = item->video->decoder.get();
        view.canPlay = decoder && !decoder->failed.load();
        view.playing = view.canPlay && !decoder->paused.load();
        view.position = decoder ? decoder->position.load() : 0.0;
        view.duration = item->video->duration;
    }
    if (item->kind == ItemKind::Note) view.note = NoteToolbarViewFor();
    if (item->kind == ItemKind::Picture) view.animated = item->image && item->image->IsAnimated();
    view.libraryHasBoards = !library.entries.empty();
    view.opacityTip = OpacityTip();
    view.note.opacityTip = view.opacityTip;
    for (const Item* p : Active().board.PalettesOf(item->id)) {
        view.palette = p;
        break;
    }
    if (item->kind == ItemKind::Group) view.groupName = &item->name;

    ApplyItemToolbar(item->id, pinwall::DrawItemToolbar(ui, toolbar, view, *box, W, H));
}

void App::ApplyItemToolbar(uint64_t item, const ToolbarAction& act) {
    for (const CommandRequest& request : act.requests) RunCommand(*this, request.id, item, request.value);
}

}  // namespace pinwall
