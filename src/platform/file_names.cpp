// The name and extension parts of a path, and file names kept within the file system's limit.
#include "platform/files.h"

namespace pinwall {

std::string FileName(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FitFileName(std::string_view base, std::string_view ending, size_t maxBytes) {
    const size_t room = ending.size() < maxBytes ? maxBytes - ending.size() : 0;
    std::string name(CutUtf8(base, room));
    name += ending;
    return name;
}

std::string FileExtension(std::string_view path) {
    std::string name = FileName(path);
    // Searching the bare name keeps a folder's dot out: "/a.b/c" has no extension. The last dot
    // wins, so "x.tar.GZ" gives ".gz", and a name like ".profile" is all extension.
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    std::string extension = name.substr(dot);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return extension;
}

}  // namespace pinwall
