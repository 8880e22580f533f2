// Writing the pictures, videos and models of a board into a folder as ordinary files: pictures
// and videos in the format they came in, models as binary glTF. Groups and tables stand for their
// members.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"

namespace pinwall {

struct ImageAsset;
struct VideoAsset;
struct ModelAsset;

// Quotes, "*", "/", ":", "<", ">", "?", "\", "|" and control bytes become "_"; trailing spaces
// and dots go.
std::string SafeFileName(std::string_view name);
// The name without a short extension: a "." that is not the first character, with at most 6
// bytes from it to the end (the dot included).
std::string StripShortExtension(std::string_view name);

// The items that have a file to export, each once, in order: pictures with a picture, videos that
// hold their file, models with a model; a group or table stands for its members.
std::vector<const Item*> ExportableOf(const Board& board, const std::vector<uint64_t>& ids);

// One file to write: one distinct asset.
struct ExportEntry {
    std::string path;
    std::shared_ptr<ImageAsset> picture;
    std::shared_ptr<VideoAsset> video;
    std::shared_ptr<ModelAsset> model;
    std::string name;   // base name, also the name inside a .glb
    uint64_t size = 0;  // progress weight
};

// The files for the exportable items, in `folder` (ending in "/"): each distinct asset once,
// names from the items (fallbacks "Picture 1", "Video 1", "Model 1"...), never a name that exists
// in the folder or that an earlier entry took (compared with case folded).
std::vector<ExportEntry> PlanExport(const std::vector<const Item*>& exportable, const std::string& folder,
                                    const std::function<bool(const std::string& path)>& exists);

struct ExportOutcome {
    int written = 0, failed = 0;
    int error = 0;  // why the first failed file failed (an errno value)
    bool Ok() const { return written > 0; }
};
// Writes the entries in place, reporting progress 0..1 by weight.
ExportOutcome WriteExport(const std::vector<ExportEntry>& entries, const std::function<void(float)>& progress);

// "3 files" or "1 file (2 failed: no space left on the disk)", or "Could not write to that folder:
// permission denied" when nothing was written (the reason only when it is known).
std::string ExportMessage(const ExportOutcome& outcome);

}  // namespace pinwall
