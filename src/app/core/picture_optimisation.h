// Making a board's pictures lighter and bringing their original files back: which pictures take
// part, the work of the optimise and restore jobs (plain functions for the job thread), swapping
// the results into the board, and the texts shown to the user.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "editing/selection.h"
#include "formats/settings.h"
#include "import/loader.h"
#include "media/picture/image_asset.h"

namespace pinwall {

inline constexpr const char* kNoPicturesToOptimiseMessage = "No pictures to optimize";
inline constexpr const char* kNoPicturesOnBoardMessage = "No pictures on this board";
inline constexpr const char* kNothingToRestoreMessage =
    "Nothing to restore: no optimized pictures with a known source file";
inline constexpr const char* kSwitchBackMessage = "Switch back to that board and run it again";
inline constexpr const char* kAlreadyLightMessage = "Pictures are already light: nothing to optimize";
inline constexpr const char* kOptimisingTitle = "Optimizing";
inline constexpr const char* kRestoringTitle = "Restoring";
// Aspect ratios (width / height) of a source file and its optimised picture differ by less than
// this when the file still holds the same picture.
inline constexpr double kSameShapeTolerance = 0.02;

using AssetRef = std::shared_ptr<ImageAsset>;
// The asset an item showed, and the one that replaces it.
using AssetSwap = std::pair<AssetRef, AssetRef>;

// The loader's optimise side: the largest side while optimising on import is on, else 0.
void PublishOptimiseSide(Loader& loader, const Settings& settings);

// A Picture with an asset that is not animated.
bool IsStillPicture(const Item& item);

// The still pictures among the expanded selection (table members included), in its order; when
// there is none and selectedOnly is false, every still picture of the board, back to front.
std::vector<uint64_t> OptimisationCandidates(const Board& board, const Selection& selection, bool selectedOnly);

// The assets of the listed items, each shared asset once, in the order of the list.
std::vector<AssetRef> DistinctAssets(const Board& board, const std::vector<uint64_t>& ids);

// The distinct candidate assets that are optimised and know their source file.
std::vector<AssetRef> RestorableAssets(const Board& board, const Selection& selection, bool selectedOnly);
size_t CountRestorable(const Board& board, const Selection& selection, bool selectedOnly);

// "3 pictures", "1 picture": the job detail.
std::string PictureCountText(size_t count);

// The visible Pictures whose long side exceeds maxSide, back to front, and the status message
// that reports them.
struct LargerPictureList {
    std::vector<uint64_t> ids;
    std::string message;
};
LargerPictureList LargerPictures(const Board& board, int maxSide);

// The confirmation before optimising the board. When there is nothing to optimise, ask is false
// and message is the status message to show instead.
struct OptimiseQuestion {
    bool ask = false;
    std::string title;
    std::string message;
};
OptimiseQuestion OptimiseSceneQuestion(const Board& board, const Selection& selection, int maxSide);

// Optimise job work: each asset whose bytes decode and that OptimisePicture accepts gets a new
// asset (same source path, marked optimised). progress gets (i + 1) / n after each asset.
// Touches nothing but the assets' bytes; safe on the job thread.
std::vector<AssetSwap> OptimiseAssets(const std::vector<AssetRef>& assets, int side,
                                      const std::function<void(float)>& progress);

struct RestoreOutcome {
    std::vector<AssetSwap> swaps;
    int32_t failures = 0;  // source files gone, unreadable, no picture or of another shape
};
// Restore job work: reads each asset's source file again and keeps it when it decodes and has
// the same shape (aspect ratios within kSameShapeTolerance). The new asset keeps the source path
// and is not marked optimised.
RestoreOutcome RestoreAssets(const std::vector<AssetRef>& assets, const std::function<void(float)>& progress);

// Every Picture showing an old asset shows its new one; the changed items are listed as arrivals
// so that the windowed layer uploads the new textures. Returns the number of items changed.
size_t SwapAssets(Board& board, const std::vector<AssetSwap>& swaps);

// The completion messages. An empty list gives kAlreadyLightMessage; otherwise
// "N pictures optimized: X MB saved" with the bytes of the old minus the new assets.
std::string OptimiseDoneMessage(const std::vector<AssetSwap>& swaps);
// "N originals restored", then "; F source files are gone or changed" when some failed; error is
// set when nothing was restored.
std::string RestoreDoneMessage(size_t restored, int32_t failures, bool& error);

// The toast after a batch of files whose pictures were optimised on import.
std::string ImportOptimisedMessage(int32_t count, uint64_t bytesSaved);

}  // namespace pinwall
