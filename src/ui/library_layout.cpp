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
    // One gap is added since n cards have n - 1 gaps. Width 1000, thumb 230 and s = 1 give 1014 /
    // 244, so 4 columns of 239.5; a narrower area still gets one.
    l.columns = std::max(1, static_cast<int>(std::floor((areaWidth + l.gap) / (target + l.gap))));
    l.width = (areaWidth - l.gap * static_cast<float>(l.columns - 1)) / static_cast<float>(l.columns);
    l.pictureHeight = 0.625f * l.width;
    l.height = l.pictureHeight + 64 * s;
    return l;
}

float WheelLibraryThumb(float thumb, float wheel) {
    if (!std::isfinite(thumb)) thumb = 230;
    const float next = thumb * std::pow(1.12f, wheel);
    // std::clamp passes NaN through, so a NaN result keeps the old thumb.
    if (std::isnan(next)) return std::clamp(thumb, 120.0f, 300.0f);
    return std::clamp(next, 120.0f, 300.0f);  // a wheel past the float range ends at a limit
}

float LibraryRowPitch(const LibraryGridLayout& grid, int view) {
    return grid.height + grid.gap + (view >= 1 ? 0 : grid.gap * 0.5f);
}

LibraryVisibleRange VisibleLibraryEntries(const LibraryGridLayout& grid, int view, size_t count, float top,
                                          float bottom) {
    LibraryVisibleRange r;
    const float pitch = LibraryRowPitch(grid, view);
    const size_t columns = static_cast<size_t>(std::max(1, grid.columns));
    if (count == 0 || !(pitch > 0) || !(bottom >= top)) return r;
    const size_t rows = (count + columns - 1) / columns;
    // A row from pitch * k to pitch * k + height meets the span when it starts before bottom and
    // ends after top.
    const double firstRow = std::max(0.0, std::floor((double(top) - grid.height) / pitch) + 1);
    const double endRow = std::max(0.0, std::floor(double(bottom) / pitch) + 1);
    const size_t a = static_cast<size_t>(std::min<double>(firstRow, double(rows)));
    const size_t b = static_cast<size_t>(std::min<double>(endRow, double(rows)));
    r.first = std::min(count, a * columns);
    r.last = std::min(count, std::max(a, b) * columns);
    return r;
}

std::string ShortenToWidth(std::string text, float limit, const std::function<float(const std::string&)>& width) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    const size_t n = text.size();
    if (n <= 4) return text;
    // Whether the whole text fits, from prefixes doubling in length: a prefix already too wide
    // settles it without measuring the rest.
    bool fits = true;
    for (size_t k = 64;; k *= 2) {
        if (k >= n) {
            fits = width(text) <= limit;
            break;
        }
        if (width(text.substr(0, k)) > limit) {
            fits = false;
            break;
        }
    }
    if (fits) return text;
    // After round j the text is its first n - 3 - j bytes and "...": the rounds stop at the first
    // that fits, or at 4 bytes. The kept length m = n - 3 - j runs from n - 4 down to 1; the
    // largest m whose shortened text fits is searched, first by doubling, then by halving.
    auto fitsWith = [&](size_t m) { return width(text.substr(0, m) + "...") <= limit; };
    const size_t most = n - 4;
    size_t lo = 0, hi = 1;  // fitsWith(lo) holds (0 stands for none), hi is the next to try
    while (hi <= most && fitsWith(hi)) {
        lo = hi;
        hi *= 2;
    }
    if (hi > most) hi = most + 1;  // every m below hi fits up to most
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (fitsWith(mid))
            lo = mid;
        else
            hi = mid;
    }
    return text.substr(0, std::max<size_t>(1, lo)) + "...";
}

std::string LibraryDetails(const LibraryEntry& entry, int64_t now) {
    if (entry.missing) return "File not found";
    std::string out = FormatAge(entry.opened, now);
    if (entry.items > 0)
        out += "   \xC2\xB7   " + std::to_string(entry.items) + (entry.items == 1 ? " item" : " items");
    if (!entry.author.empty()) out += "   \xC2\xB7   " + entry.author;
    return out;
}

}  // namespace pinwall
