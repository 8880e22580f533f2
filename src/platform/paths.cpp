// Absolute, tidied paths and the same-file test.
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace pinwall {
namespace {

std::string CurrentFolder() {
    std::vector<char> buffer(4096);
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
        if (errno != ERANGE) return "";
        buffer.resize(buffer.size() * 2);
    }
    return "";
}

// Joins the parts of an absolute path, dropping "." and empty parts and resolving "..".
std::string Tidy(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(i, end - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = end + 1;
    }
    if (parts.empty()) return "/";
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out;
}

}  // namespace

std::string AbsolutePathIn(std::string_view path, std::string_view folder) {
    if (path.empty()) return "";
    if (path.front() == '/') return Tidy(path);
    const std::string base = AbsolutePath(folder);
    // No folder to stand on (the current one is gone): the path is kept as it is.
    if (base.empty() || base.front() != '/') return std::string(path);
    return Tidy(base + "/" + std::string(path));
}

std::string AbsolutePath(std::string_view path) {
    if (path.empty()) return "";
    if (path.front() == '/') return Tidy(path);
    const std::string here = CurrentFolder();
    if (here.empty() || here.front() != '/') return std::string(path);
    return Tidy(here + "/" + std::string(path));
}

std::string FolderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool SameFile(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return false;
    const std::string fullA = AbsolutePath(a), fullB = AbsolutePath(b);
    struct stat sa, sb;
    if (stat(fullA.c_str(), &sa) == 0 && stat(fullB.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return fullA == fullB;
}

}  // namespace pinwall
