/*
 * Turns the loader's counts and progress into the loading card's title, overall fraction and
 * shortened file name, without drawing anything.
 */
#include <algorithm>
#include <cstdio>

#include "ui/loading_card.h"

namespace pinwall {

std::string LoadingTitle(int total, int done) {
    if (total < 2) return "Loading";
    char text[64];
    std::snprintf(text, sizeof text, "Loading  %d / %d", std::min(total, done + 1), std::max(total, 1));
    return text;
}

float LoadingFraction(int total, int done, float progress) {
    // With total 4, done 2 and progress 0.5 this gives 2.5 / 4 = 0.625.
    const float f = (static_cast<float>(std::min(done, total)) + std::clamp(progress, 0.0f, 1.0f)) /
                    static_cast<float>(std::max(total, 1));
    return std::clamp(f, 0.0f, 1.0f);
}

std::string ShortenedFileName(const std::string& name) { return name.size() >= 35 ? name.substr(0, 31) + "..." : name; }

}  // namespace pinwall
