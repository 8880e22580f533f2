#include "app/core/picture_export.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"

namespace pinwall {
namespace {}  // namespace

bool ExportRegion(const Board& board, const Selection* selection, Rect& region) {
    bool any = false;
    auto take = [&](const Item& it) {
        if (it.hidden) return;
        const Rect r = ItemBounds(it);
        if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1)) return;
        Unite(region, any, r);
    };
    if (selection) {
        for (uint64_t id : ExpandSelection(board, *selection, true))
            if (const Item* it = board.Find(id)) take(*it);
        for (const Item* it : SelectedItems(board, *selection)) take(*it);
    } else {
        for (const auto& p : board.items) take(*p);
    }
    return any && region.Width() > 0 && region.Height() > 0;
}

float FullPixelScale(const Board& board, const Rect& region) {
    float best = 0;
    double most = 0;
    for (const auto& p : board.items) {
        const Item& it = *p;
        if (it.hidden || !Overlaps(ItemBounds(it), region)) continue;
        int pw = 0, ph = 0;
        if (it.kind == ItemKind::Picture && it.image) pw = it.image->width, ph = it.image->height;
        if (it.kind == ItemKind::Video && it.video) pw = it.video->width, ph = it.video->height;
        if (pw <= 0 || ph <= 0) continue;
        const float shownW = pw * std::fabs(it.uv.uMax - it.uv.uMin), shownH = ph * std::fabs(it.uv.vMax - it.uv.vMin);
        const float w = std::fabs(it.w), h = std::fabs(it.h);
        if (!(w > 0) || !(h > 0)) continue;
        const float scale = std::max(shownW / w, shownH / h);
        const double pixels = double(shownW) * shownH;
        if (std::isfinite(scale) && pixels > most) most = pixels, best = scale;
    }
    return best;
}

PictureExportPlan PlanPictureExport(const Rect& region, float scale) {
    PictureExportPlan plan;
    plan.region = region;
    plan.scale = scale;
    if (!(scale > 0) || !std::isfinite(scale) || !(region.Width() > 0) || !(region.Height() > 0)) {
        plan.error = "Nothing to export at that size";
        return plan;
    }
    const double w = std::ceil(double(region.Width()) * scale - 1e-3),
                 h = std::ceil(double(region.Height()) * scale - 1e-3);
    if (w > kMaxExportSide || h > kMaxExportSide || !std::isfinite(w) || !std::isfinite(h)) {
        const auto side = [](double v) {
            return std::isfinite(v) && v < 1e9 ? std::to_string(static_cast<long long>(v)) : std::string("too many");
        };
        plan.error = "The picture would be " + side(w) + " \xC3\x97 " + side(h) + " pixels; at most " +
                     std::to_string(kMaxExportSide) + " a side can be exported";
        return plan;
    }
    plan.width = std::max(1, static_cast<int>(w));
    plan.height = std::max(1, static_cast<int>(h));
    return plan;
}

std::vector<PixelRect> ExportTiles(int width, int height, int tile) {
    std::vector<PixelRect> tiles;
    if (width <= 0 || height <= 0 || tile <= 0) return tiles;
    for (int y = 0; y < height; y += tile)
        for (int x = 0; x < width; x += tile)
            tiles.push_back({x, y, std::min(tile, width - x), std::min(tile, height - y)});
    return tiles;
}

bool ExportsAsJpeg(const std::string& path) {
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.ends_with(".jpg") || lower.ends_with(".jpeg");
}

}  // namespace pinwall
