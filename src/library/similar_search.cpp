#include "library/similar_search.h"

#include <algorithm>
#include <cmath>

namespace pinwall {

std::vector<SimilarResult> RankSimilar(const void* sourceAsset, const PictureFeatures& source,
                                       const std::vector<SimilarCandidate>& candidates) {
    std::vector<SimilarResult> results;
    results.reserve(candidates.size());
    for (const SimilarCandidate& c : candidates) {
        float score = 0;
        // The null test keeps a source without an asset from matching candidates that have none
        // either. A candidate with neither a shared asset nor features stays in the ranking with
        // score 0.
        if (sourceAsset && c.asset == sourceAsset)
            score = 1.0f;
        else if (c.features)
            score = Similarity(source, *c.features);
        results.push_back({c.id, score});
    }
    std::stable_sort(results.begin(), results.end(),
                     [](const SimilarResult& a, const SimilarResult& b) { return a.score > b.score; });
    // Cut only after the sort, so that the lowest scores are the ones dropped.
    if (results.size() > kMaxSimilarResults) results.resize(kMaxSimilarResults);
    return results;
}

float ClampMatchThreshold(float threshold) {
    // std::clamp would hand a NaN back unchanged, as both of its comparisons are false.
    if (std::isnan(threshold)) return kDefaultMatchThreshold;
    return std::clamp(threshold, kMinMatchThreshold, kMaxMatchThreshold);
}

std::vector<uint64_t> MatchesAbove(const std::vector<SimilarResult>& results, float threshold) {
    std::vector<uint64_t> ids;
    for (const SimilarResult& r : results)
        if (r.score >= threshold) ids.push_back(r.id);
    return ids;
}

std::vector<uint64_t> MatchSelection(const SimilarSearch& search, float threshold) {
    std::vector<uint64_t> ids = MatchesAbove(search.results, threshold);
    // Without a match the source is not selected on its own: the result is empty.
    if (ids.empty() || search.sourceId == 0) return {};
    ids.push_back(search.sourceId);
    return ids;
}

std::string SelectMatchesLabel(size_t matches) {
    if (matches == 0) return "Select matches";
    return "Select " + std::to_string(matches) + (matches == 1 ? " match" : " matches");
}

std::string FormatScorePercent(float score) {
    const double percent = std::round(double(score) * 100);  // std::round: halves away from zero
    // A NaN or infinity has no int value, and the clamp below keeps large finite scores inside
    // int's range. A score of 0.125 gives 12.5, shown as 13%.
    if (!std::isfinite(percent)) return "0%";
    return std::to_string(int(std::clamp(percent, -1e9, 1e9))) + "%";
}

std::vector<LibraryEntry*> SimilarBoards(const std::vector<LibraryEntry*>& searched) {
    std::vector<LibraryEntry*> out;
    for (LibraryEntry* e : searched)
        if (e->score >= kLibraryMatchFloor) out.push_back(e);
    std::stable_sort(out.begin(), out.end(),
                     [](const LibraryEntry* a, const LibraryEntry* b) { return a->score > b->score; });
    return out;
}

}  // namespace pinwall
