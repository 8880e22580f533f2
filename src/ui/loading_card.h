#pragma once

#include <string>

#include "ui/fonts.h"

namespace pinwall {

struct LoadingCardInputs {
    int pending = 0, total = 0, done = 0;
    float progress = 0;  // of the running file, 0..1
    std::string currentName;
    float loadingTime = 0;    // seconds the loader has been busy
    bool screenshot = false;  // shown at once while a screenshot is taken
    double now = 0;           // seconds, for the spinner
};

// The card in the window centre while files load: spinner, "Loading  3 / 12", the file name, the
// percentage, the bar and "Esc to cancel".
void DrawLoadingCard(const LoadingCardInputs& in, const FontSet& fonts, float uiScale, float windowW, float windowH);

// The title and the overall fraction of the card.
std::string LoadingTitle(int total, int done);
float LoadingFraction(int total, int done, float progress);
std::string ShortenedFileName(const std::string& name);

}  // namespace pinwall
