#include "app/core/picture_optimisation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_set>

#include "media/picture/make_image_asset.h"
#include "media/picture/optimise_picture.h"
#include "media/picture/picture_decode.h"
#include "platform/file_limits.h"
#include "platform/files.h"
#include "platform/web_address.h"
#include "platform/web_download.h"

namespace pinwall {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

const char* Plural(size_t count) { return count == 1 ? "" : "s"; }

int LongSide(const ImageAsset& asset) { return std::max(asset.width, asset.height); }

// Callers report from inside their loops, so total is at least 1.
void Report(const std::function<void(float)>& progress, size_t done, size_t total) {
    if (progress) progress(static_cast<float>(done) / static_cast<float>(total));
}

// Compares proportions, not sizes, because an original may be larger than its optimised copy: 4000
// x 3000 and 2000 x 1500 both give 1.333. Unknown sizes never match, which also avoids dividing by
// zero.
bool SameShape(const ImageAsset& a, const ImageAsset& b) {
    if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0) return false;
    const double ra = static_cast<double>(a.width) / a.height;
    const double rb = static_cast<double>(b.width) / b.height;
    return std::fabs(ra - rb) < kSameShapeTolerance;
}

}  // namespace

void PublishOptimiseSide(Loader& loader, const Settings& settings) {
    // 0 stands for switched off, so one number carries both settings.
    loader.optimiseSide.store(settings.autoOptimizeImages ? settings.maxImageSide : 0);
}

bool IsStillPicture(const Item& item) {
    return item.kind == ItemKind::Picture && item.image && !item.image->IsAnimated();
}

std::vector<uint64_t> OptimisationCandidates(const Board& board, const Selection& selection, bool selectedOnly) {
    std::vector<uint64_t> ids;
    for (uint64_t id : ExpandSelection(board, selection, true)) {
        const Item* item = board.Find(id);
        if (item && IsStillPicture(*item)) ids.push_back(id);
    }
    // The whole board steps in when the selection yields no still picture, even if it is not
    // empty, for example when it holds only animated ones.
    if (ids.empty() && !selectedOnly)
        for (const auto& item : board.items)
            if (IsStillPicture(*item)) ids.push_back(item->id);
    return ids;
}

// Keeps the order in which each asset is first met, and skips ids that are gone or have no image.
std::vector<AssetRef> DistinctAssets(const Board& board, const std::vector<uint64_t>& ids) {
    std::vector<AssetRef> assets;
    std::unordered_set<const ImageAsset*> seen;
    for (uint64_t id : ids) {
        const Item* item = board.Find(id);
        if (!item || !item->image) continue;
        if (seen.insert(item->image.get()).second) assets.push_back(item->image);
    }
    return assets;
}

std::vector<AssetRef> RestorableAssets(const Board& board, const Selection& selection, bool selectedOnly) {
    std::vector<AssetRef> assets;
    for (AssetRef& a : DistinctAssets(board, OptimisationCandidates(board, selection, selectedOnly)))
        if (a->optimised && !a->sourcePath.empty()) assets.push_back(std::move(a));
    return assets;
}

// Goes through the same filter as the restore list, so the number agrees with it.
size_t CountRestorable(const Board& board, const Selection& selection, bool selectedOnly) {
    return RestorableAssets(board, selection, selectedOnly).size();
}

std::string PictureCountText(size_t count) { return std::to_string(count) + (count == 1 ? " picture" : " pictures"); }

// Animated pictures count here, unlike in OptimisationCandidates, and hidden ones do not. The
// limit itself is allowed: with 2000, a long side of 2000 stays out and 2001 is listed.
LargerPictureList LargerPictures(const Board& board, int maxSide) {
    LargerPictureList list;
    for (const auto& item : board.items)
        if (item->kind == ItemKind::Picture && item->image && !item->hidden && LongSide(*item->image) > maxSide)
            list.ids.push_back(item->id);
    const std::string limit = std::to_string(maxSide) + " px";
    if (list.ids.empty())
        list.message = "No pictures bigger than " + limit;
    else
        list.message = PictureCountText(list.ids.size()) + " bigger than " + limit + " selected";
    return list;
}

OptimiseQuestion OptimiseSceneQuestion(const Board& board, const Selection& selection, int maxSide) {
    OptimiseQuestion q;
    const std::vector<uint64_t> list = OptimisationCandidates(board, selection, false);
    if (list.empty()) {
        q.message = kNoPicturesToOptimiseMessage;
        return q;
    }
    int big = 0;
    // The ids come from this same board just above and passed IsStillPicture, so item and image
    // exist.
    for (uint64_t id : list)
        if (LongSide(*board.Find(id)->image) > maxSide) ++big;
    // Asking again for the selection alone tells whether the list above fell back to the whole
    // board.
    const char* scope = OptimisationCandidates(board, selection, true).empty() ? "All" : "The selected";
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s %zu picture%s: %d bigger than %d px will be scaled down, heavy PNG / BMP / PSD photos become "
                  "JPG.\n\nCtrl+Z, or Restore original sources (Settings > Files), brings them back.",
                  scope, list.size(), Plural(list.size()), big, maxSide);
    q.ask = true;
    q.title = "Optimize the scene?";
    q.message = text;
    return q;
}

// An asset that is null, cannot be decoded, or gains nothing from OptimisePicture yields no pair,
// so its items keep what they have. Progress still advances for it.
std::vector<AssetSwap> OptimiseAssets(const std::vector<AssetRef>& assets, int side,
                                      const std::function<void(float)>& progress) {
    std::vector<AssetSwap> swaps;
    for (size_t i = 0; i < assets.size(); ++i) {
        const AssetRef& old = assets[i];
        if (old) {
            if (std::optional<RgbaImage> image = DecodePicture(old->bytes)) {
                std::vector<uint8_t> out;
                if (OptimisePicture(old->bytes, *image, side, out)) {
                    std::string error;
                    if (AssetRef fresh = MakeImageAsset(std::move(out), error)) {
                        // The path must travel along, since RestorableAssets accepts only
                        // optimised assets that have one.
                        fresh->sourcePath = old->sourcePath;
                        fresh->optimised = true;
                        swaps.emplace_back(old, std::move(fresh));
                    }
                }
            }
        }
        Report(progress, i + 1, assets.size());
    }
    return swaps;
}

RestoreOutcome RestoreAssets(const std::vector<AssetRef>& assets, const std::function<void(float)>& progress) {
    RestoreOutcome outcome;
    for (size_t i = 0; i < assets.size(); ++i) {
        const AssetRef& old = assets[i];
        AssetRef fresh;
        if (old && IsWebAddress(old->sourcePath)) {
            // A picture from the web is fetched again from its address.
            Download download = DownloadAddress(old->sourcePath);
            std::string error;
            if (download.ok) fresh = MakeImageAsset(std::move(download.bytes), error);
        } else if (old && !old->sourcePath.empty()) {
            FileBytes file = ReadWholeFile(old->sourcePath, kMaxPictureFileBytes);
            std::string error;
            if (file.ok) fresh = MakeImageAsset(std::move(file.bytes), error);
        }
        if (fresh && SameShape(*old, *fresh)) {
            fresh->sourcePath = old->sourcePath;
            outcome.swaps.emplace_back(old, std::move(fresh));
        } else {
            outcome.failures += 1;
        }
        Report(progress, i + 1, assets.size());
    }
    return outcome;
}

size_t SwapAssets(Board& board, const std::vector<AssetSwap>& swaps) {
    // The pairs keep the old assets alive, so an address here cannot have been reused by a newer
    // picture. An item given another image in the meantime finds no match and is left alone.
    std::map<const ImageAsset*, const AssetRef*> replacement;
    for (const AssetSwap& s : swaps)
        if (s.first && s.second) replacement[s.first.get()] = &s.second;
    size_t changed = 0;
    for (const auto& item : board.items) {
        if (item->kind != ItemKind::Picture || !item->image) continue;
        auto found = replacement.find(item->image.get());
        if (found == replacement.end()) continue;
        item->image = *found->second;
        board.arrivals.push_back(item->id);
        // Counts items, not assets: one pair used by three items adds 3.
        ++changed;
    }
    return changed;
}

std::string OptimiseDoneMessage(const std::vector<AssetSwap>& swaps) {
    if (swaps.empty()) return kAlreadyLightMessage;
    // Signed: a scaled picture is kept even when its new file happens to be larger.
    double saved = 0;
    // Both halves of each pair must be set here. Going from 3 to 1 MiB and from 0.5 to 1 MiB gives
    // 2 - 0.5, shown as "1.5 MB saved".
    for (const AssetSwap& s : swaps)
        saved += static_cast<double>(s.first->bytes.size()) - static_cast<double>(s.second->bytes.size());
    char text[160];
    std::snprintf(text, sizeof text, "%zu picture%s optimized: %.1f MB saved", swaps.size(), Plural(swaps.size()),
                  saved / kMiB);
    return text;
}

std::string RestoreDoneMessage(size_t restored, int32_t failures, bool& error) {
    std::string text = std::to_string(restored) + (restored == 1 ? " original restored" : " originals restored");
    if (failures > 0)
        text += "; " + std::to_string(failures) + (failures == 1 ? " source file is" : " source files are") +
                " gone or changed";
    // A partial restore is not an error: 2 restored with 1 failure reads "2 originals restored; 1
    // source file is gone or changed" and leaves error false.
    error = restored == 0;
    return text;
}

// For example, 3 pictures and 5242880 bytes give "3 big pictures optimized: 5.0 MB saved",
// followed by the settings hint.
std::string ImportOptimisedMessage(int32_t count, uint64_t bytesSaved) {
    char text[160];
    std::snprintf(text, sizeof text, "%d big picture%s optimized: %.1f MB saved  (Settings > Files)", count,
                  count == 1 ? "" : "s", static_cast<double>(bytesSaved) / kMiB);
    return text;
}

}  // namespace pinwall
