#include "platform/clipboard_uri_list.h"

#include <optional>

#include "platform/percent_encoding.h"
#include "platform/web_address.h"

namespace pinwall {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != prefix[i]) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The local path of one "file://" URI, or nothing.
std::optional<std::string> LocalPath(std::string_view uri) {
    constexpr std::string_view kScheme = "file://";
    if (!StartsWithNoCase(uri, kScheme)) return std::nullopt;
    uri.remove_prefix(kScheme.size());
    const size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    // The length test stops a longer host that merely begins with "localhost".
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) return std::nullopt;
    std::string path = PercentDecode(uri.substr(slash));
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

}  // namespace

std::vector<std::string> ParseUriList(std::string_view text) {
    std::vector<std::string> paths;
    while (!text.empty() && paths.size() < kMaxUriListPaths) {
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (auto path = LocalPath(line))
            paths.push_back(std::move(*path));
        else if (IsWebAddress(line))
            paths.push_back(CleanWebAddress(line));  // downloaded by the loader
    }
    return paths;
}

std::string MakeUriList(const std::vector<std::string>& paths) {
    std::string out;
    for (const std::string& path : paths) {
        if (path.empty() || path.front() != '/') continue;
        out += "file://" + PercentEncodePath(path) + "\r\n";
    }
    return out;
}

}  // namespace pinwall
