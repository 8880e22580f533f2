/*
 * Turns the names written in model files into paths beside the model and reads those files under a
 * byte limit. ReadLinkedFile takes a finished path, so a caller joins the folder, and decodes a
 * URI, beforehand.
 */
#include "media/model/model_linked_files.h"

#include <utility>

#include "platform/files.h"
#include "platform/percent_encoding.h"

namespace pinwall {

std::string ModelFolder(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string JoinModelPath(std::string_view folder, std::string_view name) {
    std::string relative(name);
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    // Backslashes are already converted here, so folder "m/" with name ".\tex\a.png" gives
    // "m/tex/a.png".
    size_t start = 0;
    while (relative.compare(start, 2, "./") == 0) start += 2;
    std::string joined(folder);
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined.append(relative, start);
    return joined;
}

std::string DecodeUriPath(std::string_view uri) { return PercentDecode(uri); }

LinkedFile ReadLinkedFile(const std::string& path, uint64_t maxBytes) {
    LinkedFile file;
    if (path.empty()) return file;
    // One byte past the limit tells a file that is too large from one that fits exactly.
    FileBytes read = ReadFilePrefix(path, maxBytes + 1);
    // bytes stays empty on failure, so a truncated read never reaches the caller.
    if (!read.ok || read.bytes.size() > maxBytes) return file;
    file.bytes = std::move(read.bytes);
    file.ok = true;
    return file;
}

}  // namespace pinwall
