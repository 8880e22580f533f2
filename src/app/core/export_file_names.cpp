#include "app/core/export_file_names.h"

#include "platform/files.h"

namespace pinwall {
std::string WithoutExtension(std::string_view name) {
    // "a.tar.gz" gives "a.tar", while ".notes" stays whole.
    const size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

std::string ExportBaseName(std::string_view title, std::string_view fallback) {
    std::string out;
    out.reserve(title.size());
    for (char c : title) out += c == '/' || c == '\0' ? '_' : c;
    // With nothing but dots the search gives npos, and erase then clears the whole string.
    out.erase(0, out.find_first_not_of('.'));
    if (out.empty()) out = std::string(fallback);
    return out;
}

std::string UniqueExportPath(const std::string& folder, const std::string& base, const std::string& extension,
                             const std::function<bool(const std::string& path)>& taken) {
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (int k = 1;; ++k) {
        const std::string suffix = (k == 1 ? std::string() : " (" + std::to_string(k) + ")") + extension;
        std::string path = dir + FitFileName(base, suffix);
        if (!taken(path)) return path;
    }
}

std::string SuggestedSaveName(const std::string& folder, std::string_view title, std::string_view fallback,
                              const std::string& extension) {
    return UniqueExportPath(folder, ExportBaseName(title, fallback), extension,
                            [](const std::string&) { return false; });
}

}  // namespace pinwall
