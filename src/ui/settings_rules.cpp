#include "ui/settings_rules.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pinwall {

float SettingsWindowHeight(float windowH, float s) { return std::min(860 * s, windowH - 70 * s); }

int32_t RoundImageSide(float value) {
    // NaN would pass through the clamp and has no integer to round to, so it is caught first.
    if (!std::isfinite(value)) return 4096;
    const float clamped = std::clamp(value, 1024.0f, 8192.0f);
    // 3000 / 256 is 11.7, which gives 12 * 256 = 3072. Both limits are multiples of 256, so
    // rounding cannot leave the range.
    return static_cast<int32_t>(std::lround(clamped / 256.0f)) * 256;
}

namespace {
// Index i here pairs with label i below; the two must change together.
constexpr int32_t kColumnValues[kColumnChoices] = {0, 1, 2, 3, 4, 5, 6, 8};
constexpr const char* kColumnLabels[kColumnChoices] = {"Auto (wrap)", "1", "2", "3", "4", "5", "6", "8"};
}  // namespace

int32_t ColumnChoiceValue(int index) { return index >= 0 && index < kColumnChoices ? kColumnValues[index] : 0; }
const char* ColumnChoiceLabel(int index) { return index >= 0 && index < kColumnChoices ? kColumnLabels[index] : ""; }

int ColumnChoiceOf(int32_t value) {
    for (int i = 0; i < kColumnChoices; ++i)
        if (kColumnValues[i] == value) return i;
    // A stored 7, for example, has no entry and falls back to index 0.
    return 0;
}

void ResetSettings(Settings& settings) {
    const std::string author = settings.authorName;
    const bool associate = settings.associateVela;
    // The window's place above others and the user's keys have their own ways back.
    const bool onTop = settings.alwaysOnTop, through = settings.clickThrough;
    std::vector<KeyBinding> keys = std::move(settings.keys);
    settings = Settings{};
    settings.authorName = author;
    settings.associateVela = associate;
    settings.alwaysOnTop = onTop;
    settings.clickThrough = through;
    settings.keys = std::move(keys);
}

std::string ShownBoardFont(const std::string& stored, const std::vector<std::string>& loaded) {
    for (const std::string& name : loaded)
        if (!stored.empty() && name == stored) return stored;
    return loaded.empty() ? std::string("Segoe UI") : loaded.front();
}

}  // namespace pinwall
