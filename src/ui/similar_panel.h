// The similar-pictures panel at the top right: the picture compared with, the match slider, the
// button that selects the matches and one row per match.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "library/similar_search.h"

namespace pinwall {

struct UiContext;

struct SimilarPanelInputs {
    const Board* board = nullptr;
    const SimilarSearch* search = nullptr;
    float* threshold = nullptr;  // 0.20..0.95
    const std::vector<uint64_t>* selection = nullptr;
    float windowW = 0, windowH = 0;
};

struct SimilarPanelResult {
    bool close = false;
    bool selectMatches = false;
    uint64_t goTo = 0;  // a row clicked
};

SimilarPanelResult DrawSimilarPanel(const UiContext& ui, const SimilarPanelInputs& in);

}  // namespace pinwall
