#include "ui/library_layout.h"

#include <algorithm>
#include <cmath>

#include "library/library.h"

namespace pinwall {

LibraryGridLayout LayOutLibraryGrid(int view, float areaWidth, float thumb, float s) {
    LibraryGridLayout l;
    thumb = std::isfinite(thumb) ? std::clamp(thumb, 120.0f, 300.0f) : 230.0f;
    areaWidth = std::max(1.0f, areaWidth);
    if (view >= 1) {
        l.gap = 4 * s;
        l.columns = 1;
        l.width = areaWidth;
        l.pictureHeight = std::round(s * thumb * 0.26f);
        l.height = l.pictureHeight + 12 * s;
        return l;
    }
    l.gap = 14 * s;
    const float target = s * thumb;
    l.columns = std::max(1, static_cast<int>(std::floor((areaWidth + l.gap) / (target + l.gap))));
    l.width = (areaWidth - l.gap * static_cast<float>(l.columns - 1)) / static_cast<float>(l.columns);
    l.pictureHeight = 0.625f * l.width;
    l.height = l.pictureHeight + 64 * s;
    return l;
}

float WheelLibraryThumb(float thumb, float wheel) {
    if (!std::isfinite(thumb)) thumb = 230;
    const float next = thumb * std::pow(1.12f, wheel);
    if (std::isnan(next)) return std::clamp(thumb, 120.0f, 300.0f);
    return std::clamp(next, 120.0f, 300.0f);  // a wheel past the float range ends at a limit
}

std::string ShortenToWidth(std::string text, float limit, const std::function<float(const std::string&)>& width) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    while (text.size() > 4 && width(text) > limit) text = text.substr(0, text.size() - 4) + "...";
    return text;
}

std::string LibraryDetails(const LibraryEntry& entry, int64_t now) {
    if (entry.missing) return "File not found";
    std::string out = FormatAge(entry.opened, now);
    if (entry.items > 0) out += "   \xC2\xB7   " + std::to_string(entry.items) + (entry.items == 1 ? " item" : " items");
    if (!entry.author.empty()) out += "   \xC2\xB7   " + entry.author;
    return out;
}

}  // namespace pinwall
