#include "library/similar_search.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pinwall {
namespace {

// Two valid blocks agree on their edges, so the colour value alone decides how far a score falls
// below 1.
PictureFeatures Block(float colour, bool valid = true) {
    PictureFeatures f;
    f.valid = valid;
    f.colours[0] = colour;
    f.edges[0] = 1;
    return f;
}

TEST(SimilarSearch, RanksOtherPicturesSharedAssetFirst) {
    const int sourceAsset = 0, otherAsset = 0;
    const PictureFeatures source = Block(1), half = Block(0.5f), none = Block(1, false);
    // Candidate 4 has the source's features in another asset object: it scores 1 as well, and
    // equal scores keep the z-order.
    const std::vector<SimilarCandidate> candidates = {{1, &otherAsset, &half},
                                                      {2, &otherAsset, nullptr},
                                                      {3, &sourceAsset, nullptr},
                                                      {4, &otherAsset, &source},
                                                      {5, &otherAsset, &none}};
    const std::vector<SimilarResult> results = RankSimilar(&sourceAsset, source, candidates);
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[0].id, 3u);  // shares the asset: exactly 1 without comparing
    EXPECT_EQ(results[0].score, 1.0f);
    EXPECT_EQ(results[1].id, 4u);
    EXPECT_EQ(results[2].id, 1u);
    EXPECT_NEAR(results[2].score, 0.9f, 1e-6);  // colours count half
    EXPECT_EQ(results[3].id, 2u);               // no features, then invalid features: 0, z-order kept
    EXPECT_EQ(results[4].id, 5u);
    EXPECT_EQ(results[4].score, 0.0f);
    EXPECT_TRUE(RankSimilar(&sourceAsset, source, {}).empty());
}

TEST(SimilarSearch, KeepsAtMostSixtyResults) {
    const PictureFeatures source = Block(1);
    std::vector<PictureFeatures> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(Block(float(i) / 100));
    std::vector<SimilarCandidate> candidates;
    // The blocks are complete before their addresses are taken, as a growing vector would move
    // them. Id 100 has colour 0.99, the nearest to 1, and the sixtieth best is id 41 with 0.40.
    for (int i = 0; i < 100; ++i) candidates.push_back({uint64_t(i + 1), &blocks[size_t(i)], &blocks[size_t(i)]});
    const auto results = RankSimilar(&source, source, candidates);
    ASSERT_EQ(results.size(), 60u);
    EXPECT_EQ(results.front().id, 100u);
    EXPECT_EQ(results.back().id, 41u);
}

TEST(SimilarSearch, ThresholdMatchesSelectionAndLabels) {
    SimilarSearch search;
    search.sourceId = 9;
    search.results = {{4, 0.97f}, {5, 0.95f}, {6, 0.5f}, {7, 0.2f}};
    EXPECT_EQ(MatchesAbove(search.results, 0.95f), (std::vector<uint64_t>{4, 5}));
    // The source joins its matches at the end. Without matches the selection is empty and does not
    // hold the source alone.
    EXPECT_EQ(MatchSelection(search, 0.95f), (std::vector<uint64_t>{4, 5, 9}));
    EXPECT_TRUE(MatchSelection(search, 0.99f).empty());
    EXPECT_EQ(SelectMatchesLabel(0), "Select matches");
    EXPECT_EQ(SelectMatchesLabel(1), "Select 1 match");
    EXPECT_EQ(SelectMatchesLabel(3), "Select 3 matches");
    EXPECT_FLOAT_EQ(ClampMatchThreshold(0.1f), 0.20f);
    EXPECT_FLOAT_EQ(ClampMatchThreshold(2.0f), 0.95f);
    EXPECT_FLOAT_EQ(ClampMatchThreshold(0.5f), 0.5f);
    // NaN compares false with both bounds, so it needs a result of its own.
    EXPECT_FLOAT_EQ(ClampMatchThreshold(std::nanf("")), 0.45f);
}

TEST(SimilarSearch, ScorePercentRoundsHalvesAway) {
    struct Case {
        float score;
        const char* want;
    };
    // 0.125 and 0.375 are exact in binary, so they are true halves. Rounding halves to even would
    // give 12% for the first.
    for (const Case& c : {Case{1.0f, "100%"}, Case{0.125f, "13%"}, Case{0.0f, "0%"}, Case{0.004f, "0%"},
                          Case{0.375f, "38%"}, Case{std::nanf(""), "0%"}})
        EXPECT_EQ(FormatScorePercent(c.score), c.want) << c.score;
}

TEST(SimilarSearch, LibraryModeListsBoardsFromThirtyFivePercent) {
    std::vector<LibraryEntry> entries(5);
    // 0.349 and 0.35 lie on either side of the limit, which is itself included. Boards 0 and 4 tie
    // and keep their order.
    const float scores[] = {0.5f, 0.349f, 0.35f, 0.9f, 0.5f};
    std::vector<LibraryEntry*> searched;
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].score = scores[i];
        entries[i].title = std::to_string(i);
        searched.push_back(&entries[i]);
    }
    std::vector<std::string> titles;
    for (const LibraryEntry* e : SimilarBoards(searched)) titles.push_back(e->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"3", "0", "4", "2"}));
}

}  // namespace
}  // namespace pinwall
