// The commands of the item toolbar's controls that hand a value (a slider's, a colour, a name, a
// font) or act on one kind of item: what the command table's rows for them test and run. The
// target is the item the toolbar shows.
#pragma once

#include <cstdint>

#include "app/core/command_ids.h"

namespace pinwall {

struct App;

bool IsVideoWithDecoder(const App& app, uint64_t target);
bool IsNoteTarget(const App& app, uint64_t target);
bool IsGroupTarget(const App& app, uint64_t target);
bool IsTableTarget(const App& app, uint64_t target);

void SeekVideo(App& app, uint64_t target, const CommandValue& value);
// The selection's opacity as the slider moves; the first change of a drag takes the undo step.
void SetOpacityOfSelection(App& app, uint64_t target, const CommandValue& value);

// The name field renames as it is typed; one undo step covers a visit to the field.
void NameGroup(App& app, uint64_t target, const CommandValue& value);
void SetGroupPresetColour(App& app, uint64_t target, const CommandValue& value);
void SetGroupPickedColour(App& app, uint64_t target, const CommandValue& value);

void AddTableColumn(App& app, uint64_t target, const CommandValue&);
void RemoveTableColumn(App& app, uint64_t target, const CommandValue&);
void AddTableRow(App& app, uint64_t target, const CommandValue&);
void RemoveTableRow(App& app, uint64_t target, const CommandValue&);
void ToggleRoundedCorners(App& app, uint64_t target, const CommandValue&);
void EvenTableCells(App& app, uint64_t target, const CommandValue&);
void ThinnerTableLines(App& app, uint64_t target, const CommandValue&);
void ThickerTableLines(App& app, uint64_t target, const CommandValue&);
// Also the colour the next table is drawn in.
void SetTableLinePresetColour(App& app, uint64_t target, const CommandValue& value);

// An empty font name goes back to the board font.
void SetNoteFontOf(App& app, uint64_t target, const CommandValue& value);
void SmallerNoteText(App& app, uint64_t target, const CommandValue&);
void BiggerNoteText(App& app, uint64_t target, const CommandValue&);
void SetNoteTextSize(App& app, uint64_t target, const CommandValue& value);
void AlignNoteLeft(App& app, uint64_t target, const CommandValue&);
void AlignNoteCentre(App& app, uint64_t target, const CommandValue&);
void AlignNoteRight(App& app, uint64_t target, const CommandValue&);
void SetNoteInkColour(App& app, uint64_t target, const CommandValue& value);
void SetNoteCardColour(App& app, uint64_t target, const CommandValue& value);
// A preset card colour also sets a readable text colour on the darker presets.
void SetNoteCardPreset(App& app, uint64_t target, const CommandValue& value);

}  // namespace pinwall
