/*
 * Trims a text to a width measured by the caller; each pass nets one byte less, so it ends.
 */
#include "ui/job_card.h"

namespace pinwall {

std::string ShortenDetail(const std::string& detail, const std::function<float(const std::string&)>& width,
                          float maxWidth) {
    std::string d = detail;
    while (d.size() > 4 && width(d) > maxWidth) d = d.substr(0, d.size() - 4) + "...";
    return d;
}

}  // namespace pinwall
