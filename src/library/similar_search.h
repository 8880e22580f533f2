// The similar-picture search without its panel: ranking a board's pictures against one of them,
// the matches above the threshold, and the library's list of boards with similar pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/library.h"
#include "media/picture/picture_features.h"

namespace pinwall {

inline constexpr size_t kMaxSimilarResults = 60;
inline constexpr float kDefaultMatchThreshold = 0.45f;
inline constexpr float kMinMatchThreshold = 0.20f;
inline constexpr float kMaxMatchThreshold = 0.95f;
// Boards scoring below this are never listed in the library's similar mode.
inline constexpr float kLibraryMatchFloor = 0.35f;

struct SimilarResult {
    uint64_t id = 0;
    float score = 0;
};

// A board's similar-search state: the source item (0 = no search shown) and its results.
struct SimilarSearch {
    uint64_t sourceId = 0;
    std::vector<SimilarResult> results;  // highest score first, at most kMaxSimilarResults
};

// One other picture of the board. asset identifies the picture asset object (never dereferenced):
// a picture sharing the source's asset scores exactly 1.
struct SimilarCandidate {
    uint64_t id = 0;
    const void* asset = nullptr;
    const PictureFeatures* features = nullptr;  // null: no features
};

// The candidates (in z-order) scored against the source, highest first; equal scores keep the
// z-order. At most kMaxSimilarResults.
std::vector<SimilarResult> RankSimilar(const void* sourceAsset, const PictureFeatures& source,
                                       const std::vector<SimilarCandidate>& candidates);

// The threshold limited to the slider's range; a value that is not a number gives the default.
float ClampMatchThreshold(float threshold);

// The ids of the results scoring at least the threshold, in result order.
std::vector<uint64_t> MatchesAbove(const std::vector<SimilarResult>& results, float threshold);

// What "Select matches" selects: the matches, then the source.
std::vector<uint64_t> MatchSelection(const SimilarSearch& search, float threshold);

// The label of the select button for N matches.
std::string SelectMatchesLabel(size_t matches);

// A score as a whole percentage ("%d%%" of score x 100 rounded, halves away from zero).
std::string FormatScorePercent(float score);

// The library's similar mode: of the searched entries, those scoring at least
// kLibraryMatchFloor, highest score first (equal scores keep the given order).
std::vector<LibraryEntry*> SimilarBoards(const std::vector<LibraryEntry*>& searched);

}  // namespace pinwall
