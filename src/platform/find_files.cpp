// Bounded folder scan for files with given extensions.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace pinwall {
namespace {

constexpr size_t kMaxEntries = 20000;

bool WantedExtension(const std::string& name, const std::vector<std::string>& extensions) {
    std::string extension = FileExtension(name);
    // A name without a dot never matches, even if the list holds an empty string.
    return !extension.empty() && std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

}  // namespace

std::vector<std::string> FindFiles(const std::string& folder, const std::vector<std::string>& extensions,
                                   bool recursive) {
    std::vector<std::string> found;
    if (folder.empty()) return found;
    std::vector<std::string> pending{folder};
    size_t seen = 0;
    // Folders wait on a stack, so the tree is walked without recursion. The entry budget is tested
    // between folders: one already opened is read to its end.
    while (!pending.empty() && seen < kMaxEntries) {
        std::string current = std::move(pending.back());
        pending.pop_back();
        if (current.back() != '/') current += '/';
        DIR* dir = opendir(current.c_str());
        // A folder that cannot be opened is skipped and the scan goes on with the rest.
        if (!dir) continue;
        int dirFd = dirfd(dir);
        while (dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            // Hidden and unwanted entries use up the budget too, which bounds the work done and
            // not just the number of results.
            ++seen;
            if (name[0] == '.') continue;  // hidden
            struct stat st;
            // Without following links, a link to a folder shows up as a link and is never pushed,
            // so link cycles cannot trap the scan.
            if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            std::string path = current + name;
            if (S_ISDIR(st.st_mode)) {
                if (recursive) pending.push_back(std::move(path));
            } else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
                // A link counts as a file only when it leads to one.
                if (S_ISLNK(st.st_mode) && (fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))) continue;
                if (WantedExtension(name, extensions)) found.push_back(std::move(path));
            }
        }
        closedir(dir);
    }
    // readdir gives no useful order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace pinwall
