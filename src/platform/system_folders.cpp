// The temporary folder and the folder of the running executable.
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace pinwall {

std::string TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string ExecutablePath() {
    std::string path(1024, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n <= 0) return "";
        if (size_t(n) < path.size()) {
            path.resize(size_t(n));
            break;
        }
        if (path.size() >= (size_t(1) << 20)) return "";
        path.resize(path.size() * 2);
    }
    // A program file deleted or replaced after start shows as "<path> (deleted)".
    constexpr std::string_view kDeleted = " (deleted)";
    struct stat st;
    if (path.ends_with(kDeleted) && stat(path.c_str(), &st) != 0) path.resize(path.size() - kDeleted.size());
    return path;
}

std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string ShownFolder(std::string_view folder, std::string_view home) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
    if (home.size() > 1 && folder.substr(0, home.size()) == home &&
        (folder.size() == home.size() || folder[home.size()] == '/'))
        return "~" + std::string(folder.substr(home.size()));
    return std::string(folder);
}

std::string ResourceFolderFor(const std::string& exeFolder) {
    if (exeFolder.empty()) return "";
    const std::string installed = exeFolder + "../share/pinwall/";
    struct stat st;
    // Only a bin/ folder counts: a build folder whose parent happens to hold share/pinwall/ does not.
    const bool inBin = exeFolder.size() >= 5 && exeFolder.compare(exeFolder.size() - 5, 5, "/bin/") == 0;
    if (inBin && stat(installed.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // "<prefix>/bin/../share/pinwall/" written as "<prefix>/share/pinwall/".
        return exeFolder.substr(0, exeFolder.size() - 4) + "share/pinwall/";
    }
    return exeFolder;
}

std::string ResourceFolder() { return ResourceFolderFor(ExecutableFolder()); }

bool RunsInstalled() {
    const std::string exeFolder = ExecutableFolder();
    return !exeFolder.empty() && ResourceFolderFor(exeFolder) != exeFolder;
}

}  // namespace pinwall
