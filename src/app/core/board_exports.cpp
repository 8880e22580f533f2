#include "app/core/board_exports.h"

#include <filesystem>
#include <set>
#include <span>

#include "app/core/export_file_names.h"
#include "formats/glb_writer.h"
#include "formats/palette_files.h"
#include "media/model/model_asset.h"
#include "platform/files.h"

namespace pinwall {
namespace {

// Anything at the path, a folder included, keeps the name from being used.
bool PathTaken(const std::string& path) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // taken.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

void Write(FolderExport& out, const std::string& path, std::span<const uint8_t> bytes) {
    if (const WriteResult result = WriteFilePlain(path, bytes))
        out.written.push_back(path);
    else
        out.failed.push_back("could not write " + path + ": " + WriteErrorText(result.error));
}

}  // namespace

std::string PaletteExportName(const Board& board, const Item& palette) {
    const Item* target = palette.attachedTo ? board.Find(palette.attachedTo) : nullptr;
    return target ? WithoutExtension(target->name) : std::string(kFreePaletteName);
}

FolderExport ExportPalettesToFolder(const Board& board, const std::string& folder) {
    FolderExport out;
    for (const auto& p : board.items) {
        if (p->kind != ItemKind::Palette || p->colours.empty()) continue;
        const std::string name = PaletteExportName(board, *p);
        const std::string base = ExportBaseName(name, kFreePaletteName);
        for (int format = 0; format < 3; ++format) {
            // Each format looks for its own free path, so with Sky.aco already there the palette
            // becomes Sky (2).aco beside Sky.ase.
            const std::string path =
                UniqueExportPath(folder, base, std::string(".") + kPaletteFormats[format].extension, PathTaken);
            // The palette is encoded with the untouched title, not the base cleaned for the file
            // system.
            const auto bytes = EncodePalette(p->colours, format, name);
            if (!bytes) {
                out.failed.push_back(path + ": " + std::to_string(p->colours.size()) +
                                     " colours are more than the format holds");
                continue;
            }
            Write(out, path, *bytes);
        }
    }
    return out;
}

FolderExport ExportModelsToFolder(const Board& board, const std::string& folder) {
    FolderExport out;
    std::set<const ModelAsset*> done;
    for (const auto& p : board.items) {
        // The set insert comes last so that only loaded models enter it; the first item holding a
        // model gives the file its name.
        if (p->kind != ItemKind::Model || !p->model || !done.insert(p->model.get()).second) continue;
        const std::string base = ExportBaseName(WithoutExtension(p->name), "Model");
        const std::string path = UniqueExportPath(folder, base, ".glb", PathTaken);
        Write(out, path, WriteGlb(p->model->data, base));
    }
    return out;
}

}  // namespace pinwall
