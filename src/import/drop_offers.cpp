#include "import/drop_offers.h"

#include <algorithm>

#include "import/html_pictures.h"
#include "import/web_paste.h"
#include "platform/clipboard_uri_list.h"
#include "platform/web_address.h"

namespace pinwall {

namespace {

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf16ToUtf8(std::span<const uint8_t> bytes, bool littleEndian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    const size_t units = bytes.size() / 2;
    const auto unit = [&](size_t i) -> uint32_t {
        const uint32_t a = bytes[2 * i], b = bytes[2 * i + 1];
        return littleEndian ? (b << 8) | a : (a << 8) | b;
    };
    for (size_t i = 0; i < units; ++i) {
        const uint32_t u = unit(i);
        if (u == 0) break;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const uint32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    return out;
}

// The lines of a text, LF or CRLF.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

// Addresses with their titles: the first line of each pair.
std::vector<std::string> LinkAddresses(std::string_view text) {
    std::vector<std::string> out;
    const std::vector<std::string_view> lines = Lines(text);
    // Each address is read as a uri-list line: a file:// URI of this machine or a web address.
    for (size_t i = 0; i < lines.size() && out.size() < kMaxUriListPaths; i += 2)
        for (std::string& entry : ParseUriList(lines[i])) out.push_back(std::move(entry));
    return out;
}

std::vector<std::string> HtmlPicture(const std::string& html) {
    std::string base = ScanPagePictures(html).base;
    if (!IsWebAddress(base)) base.clear();
    std::string address = FirstImageAddress(html, base);
    if (address.empty()) return {};
    return {std::move(address)};
}

}  // namespace

std::string DropTextAsUtf8(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return Utf16ToUtf8(bytes.subspan(2), true);
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return Utf16ToUtf8(bytes.subspan(2), false);
    if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0) return Utf16ToUtf8(bytes, true);
    if (bytes.size() >= 2 && bytes[0] == 0 && bytes[1] != 0) return Utf16ToUtf8(bytes, false);
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}

std::vector<std::string> DroppedEntries(std::string_view type, std::span<const uint8_t> bytes) {
    if (bytes.size() > kMaxDropBytes) return {};
    if (type == "text/uri-list") {
        // ASCII by definition; a list that comes as UTF-16 all the same is read as well.
        return ParseUriList(DropTextAsUtf8(bytes));
    }
    if (type == "text/x-moz-url" || type == "_NETSCAPE_URL") return LinkAddresses(DropTextAsUtf8(bytes));
    if (type == "text/html") return HtmlPicture(DropTextAsUtf8(bytes));
    if (type == "UTF8_STRING" || type == "text/plain;charset=utf-8" || type == "text/plain")
        return WebAddressesIn(DropTextAsUtf8(bytes));
    return {};
}

}  // namespace pinwall
