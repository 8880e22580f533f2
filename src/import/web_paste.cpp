#include "import/web_paste.h"

#include "platform/web_address.h"

namespace pinwall {

std::vector<std::string> WebAddressesIn(std::string_view text) {
    std::vector<std::string> out;
    if (text.size() > (1 << 20)) return out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && static_cast<unsigned char>(line.front()) <= ' ') line.remove_prefix(1);
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.remove_suffix(1);
        if (line.empty()) continue;
        // A space inside means words, not an address.
        if (line.find(' ') != std::string_view::npos || !IsWebAddress(line)) return {};
        if (out.size() >= 50) return {};
        out.push_back(CleanWebAddress(line));
    }
    return out;
}

}  // namespace pinwall
