// Writing a board's palettes and models into a folder as files other programs read: each palette
// as .aco, .ase and .gpl, each distinct model as .glb. Names come from the items' titles.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"

namespace pinwall {

// The name a palette is exported under: the name of the item it follows without its last
// extension, or kFreePaletteName for a free palette.
std::string PaletteExportName(const Board& board, const Item& palette);

struct FolderExport {
    std::vector<std::string> written;  // paths, in order
    std::vector<std::string> failed;   // one line for each file that could not be written
};

// Every palette with colours, in board order, in all three formats. A format that cannot hold
// the palette (too many colours for .aco) counts as failed. Existing files are never replaced.
FolderExport ExportPalettesToFolder(const Board& board, const std::string& folder);

// Every Model item with a loaded model as .glb, each shared model once, named after the item
// without its extension ("Model" when that leaves nothing).
FolderExport ExportModelsToFolder(const Board& board, const std::string& folder);

}  // namespace pinwall
