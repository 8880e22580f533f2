// "Export to PureRef (.pur)...": the board written as a PureRef board.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <unordered_map>

#include "app/app.h"
#include "app/core/export_file_names.h"
#include "formats/pureref_export.h"
#include "media/picture/jpeg_encode.h"
#include "media/picture/picture_decode.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "render/asset_activation.h"
#include "render/board_thumbnail.h"

namespace pinwall {

void App::ExportPureRef(const std::string& requested) {
    if (Active().board.items.empty()) {
        ShowStatus("The board is empty");
        return;
    }
    if (requested.empty()) {
        AskForFiles(SaveFileRequest("PureRef board (*.pur)", "*.pur", "pur",
                                    SuggestedSaveName("", Active().doc.title, "Untitled", ".pur")),
                    [this](std::vector<std::string> paths) {
                        if (!paths.empty()) ExportPureRef(paths.front());
                    });
        return;
    }
    const std::string& path = requested;
    FinishGlides(Active().glides, Active().board);
    Active().board.Normalize();
    ActivateArrivals(Active().board);
    // A video just placed, or one out of view, may not have shown a decoded frame yet: its picture
    // would be the dark placeholder.
    AwaitFirstVideoFrames(Active().board, std::chrono::milliseconds(3000));

    // The preview PureRef shows for the file: the board at 256 × 256 as JPEG.
    std::vector<uint8_t> thumbnail;
    if (std::optional<RgbaImage> shot =
            DecodePicture(RenderBoardThumbnail(renderer, Active().board, settings, 256, 256)))
        thumbnail = EncodeJpeg(*shot, 85);

    std::vector<const Item*> items;
    for (const auto& p : Active().board.items) items.push_back(p.get());
    // Models and videos go as pictures of how they look on the board: the item drawn off-screen by
    // itself, upright (the PureRef item carries its turn and mirroring), the longer side 1600 pixels.
    std::unordered_map<uint64_t, std::vector<uint8_t>> snapshots;
    for (const Item* it : items) {
        if (it->hidden || (it->kind != ItemKind::Model && it->kind != ItemKind::Video)) continue;
        const float w = std::max(0.001f, std::fabs(it->w)), h = std::max(0.001f, std::fabs(it->h));
        const float aspect = std::min(w, h) / std::max(w, h);
        const int shortSide = std::max(16, static_cast<int>(std::lround(1600 * aspect)));
        const int width = w >= h ? 1600 : shortSide, height = w >= h ? shortSide : 1600;
        std::vector<uint8_t> png = RenderItemAlone(renderer, Active().board, settings, *it, width, height);
        if (!png.empty()) snapshots.emplace(it->id, std::move(png));
    }
    const Camera& cam = Active().board.camera;
    const PureRefCamera camera{cam.x, cam.y, cam.zoom, cam.viewW, cam.viewH};
    const PureRefBuild built = BuildPureRef(items, snapshots, camera, thumbnail, path);
    const std::string name = FileName(path);
    if (!built.ok) {
        ShowStatus(built.error, true);
        return;
    }
    if (const WriteResult result = WriteFileAtomic(path, built.bytes); !result) {
        ShowStatus("Could not write " + name + ": " + WriteErrorText(result.error), true);
        return;
    }
    ShowStatus("Exported " + name + (built.warning.empty() ? "" : "  (" + built.warning + ")"));
}

}  // namespace pinwall
