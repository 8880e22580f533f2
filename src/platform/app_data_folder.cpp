// The per-user settings folder and the one-time copy of an older folder into it.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pinwall {
namespace {

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the name itself, so even a symbolic link with a missing target counts as taken.
bool PathExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// mkdir -p: creates every missing folder of the path.
void MakeFolders(const std::string& path) {
    // Starting at 1 skips the empty part before a leading slash: "/a/b" makes "/a" at i = 2 and
    // "/a/b" at i = 4.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
        }
    }
}

void CopyRegularFile(const std::string& from, const std::string& to, mode_t mode) {
    // O_NONBLOCK keeps the open from hanging if the entry has turned into a named pipe since the
    // caller's lstat.
    int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return;
    // O_EXCL makes an existing target fail the open, so the copy never overwrites a file.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    if (out < 0) {
        close(in);
        return;
    }
    char buffer[1 << 16];
    bool failed = false;
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        // write may take fewer bytes than asked, so the rest of the buffer is offered again from
        // done.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                failed = true;
                break;
            }
            done += w;
        }
        if (failed) break;
    }
    close(in);
    // Some file systems report a failed write only at close, so its result decides too whether the
    // target stays. A partial copy is removed.
    if (close(out) != 0) failed = true;
    if (failed) unlink(to.c_str());
}

// Copies the contents of folder `from` into the existing folder `to`. Errors skip the entry
// concerned; symbolic links are copied as links, never followed.
void CopyFolderContents(const std::string& from, const std::string& to) {
    DIR* dir = opendir(from.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string source = from + "/" + name;
        std::string target = to + "/" + name;
        struct stat st;
        if (lstat(source.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // The owner bits are added because a read-only source folder would otherwise give a
            // copy that cannot be filled. A folder already at the target is merged into.
            if (mkdir(target.c_str(), (st.st_mode & 0777) | 0700) == 0 || IsFolder(target))
                CopyFolderContents(source, target);
        } else if (S_ISREG(st.st_mode)) {
            CopyRegularFile(source, target, st.st_mode);
        } else if (S_ISLNK(st.st_mode)) {
            // readlink adds no terminator and cuts silently, so a completely filled buffer is
            // taken as possibly cut and skipped. The 256 spare bytes cover a reported size of 0 or
            // a link that grew.
            std::string link(size_t(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
            ssize_t n = readlink(source.c_str(), link.data(), link.size());
            if (n > 0 && size_t(n) < link.size()) {
                link.resize(size_t(n));
                if (symlink(link.c_str(), target.c_str()) != 0) {
                    // Ignored like every other copy error.
                }
            }
        }
    }
    closedir(dir);
}

}  // namespace

// XDG_CONFIG_HOME wins over HOME, and an unset or empty variable counts as missing. The result
// ends in a slash, or is empty when neither variable helps, so callers must check for that.
std::string AppDataFolder() {
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = home;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        base += base == "/" ? ".config" : "/.config";
    } else {
        return "";
    }
    while (!base.empty() && base.back() == '/') base.pop_back();

    std::string folder = base + "/Pinwall";
    // The copy runs only while the new folder is missing. "/VELA" is considered only when "/PinX"
    // does not exist.
    if (!PathExists(folder)) {
        std::string old = base + "/PinX";
        if (!PathExists(old)) old = base + "/VELA";
        if (IsFolder(old)) {
            MakeFolders(folder);
            CopyFolderContents(old, folder);
        }
    }
    MakeFolders(folder);
    return folder + "/";
}

}  // namespace pinwall
