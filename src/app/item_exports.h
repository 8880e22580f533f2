// Saving one item's content for other programs through the save dialog: a palette as .aco, .ase
// or .gpl, a 3D model as binary glTF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"

namespace pinwall {

struct App;

// The palette of the target: the target itself when it is a palette, else the first palette
// that follows it. 0 when there is none.
uint64_t PaletteForExport(const App& app, uint64_t target);

// format: 0 .aco, 1 .ase, 2 .gpl. Nothing happens when the palette has no colours.
void ExportPaletteFile(App& app, uint64_t target, int format);

// Writes the target model as .glb in the background.
void ExportModelGlb(App& app, uint64_t target);
bool CanExportModel(const App& app, uint64_t target);
// Writes the files of the items (groups and tables stand for their members) into a folder as a
// background job; an empty folder asks for one. description: "selected", "the group", "the whole
// board".
void ExportItems(App& app, const std::vector<uint64_t>& ids, const std::string& description, std::string folder = {});
// The items "Export all" means: those in no group or table.
std::vector<uint64_t> UngroupedItems(const Board& board);

}  // namespace pinwall
