// Saving one item's content for other programs through the save dialog: a palette as .aco, .ase
// or .gpl, a 3D model as binary glTF.
#pragma once

#include <cstdint>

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

}  // namespace pinwall
