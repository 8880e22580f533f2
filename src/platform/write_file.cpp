// Atomic replacement of owned files and plain creation of exported ones.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

namespace pinwall {
namespace {

constexpr size_t kProgressSlice = size_t(8) << 20;
constexpr size_t kBigSlice = size_t(1) << 30;

// 0, or the reason the write stopped (a write that takes nothing counts as a full disk).
int WriteFully(int fd, const uint8_t* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno ? errno : EIO;
        if (n == 0) return ENOSPC;
        done += size_t(n);
    }
    return 0;
}

// Writes the pieces in order, in writes of at most `slice` bytes, reporting progress each time
// another slice's worth has been written and at the end. 0, or why it stopped.
int WriteSlices(int fd, std::span<const std::span<const uint8_t>> pieces, size_t slice, const ProgressFn& progress) {
    uint64_t total = 0, written = 0, unreported = 0;
    for (std::span<const uint8_t> piece : pieces) total += piece.size();
    for (std::span<const uint8_t> piece : pieces) {
        size_t done = 0;
        while (done < piece.size()) {
            const size_t count = std::min(slice, piece.size() - done);
            if (const int error = WriteFully(fd, piece.data() + done, count)) return error;
            done += count;
            written += count;
            unreported += count;
            if (progress && (unreported >= slice || written == total)) {
                progress(float(double(written) / double(total)));
                unreported = 0;
            }
        }
    }
    return 0;
}

int WriteSlices(int fd, std::span<const uint8_t> bytes, size_t slice, const ProgressFn& progress) {
    const std::span<const uint8_t> one[] = {bytes};
    return WriteSlices(fd, one, slice, progress);
}

// The process's umask, read without changing it (umask() itself would race with other
// threads creating files). 022 when /proc is not available.
mode_t CurrentUmask() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                unsigned value = 0;
                const char* p = line + 6;
                while (*p == ' ' || *p == '\t') ++p;
                bool any = false;
                for (; *p >= '0' && *p <= '7'; ++p) {
                    value = value * 8 + unsigned(*p - '0');
                    any = true;
                }
                if (any) mask = mode_t(value & 0777);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A file written from its start through its descriptor. The reason of the first failed write is
// kept for the caller.
struct FileSink final : ByteSink {
    int fd;
    uint64_t size = 0;
    int error = 0;

    explicit FileSink(int descriptor) : fd(descriptor) {}
    bool Write(std::span<const uint8_t> bytes) override {
        if (const int e = WriteFully(fd, bytes.data(), bytes.size())) {
            if (!error) error = e;
            return false;
        }
        size += bytes.size();
        return true;
    }
    bool Patch(uint64_t at, std::span<const uint8_t> bytes) override {
        if (at > size || bytes.size() > size - at) return false;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (!error) error = n < 0 ? errno : ENOSPC;
                return false;
            }
            done += size_t(n);
        }
        return true;
    }
    bool CutTo(uint64_t newSize) override {
        if (newSize > size) return false;
        if (ftruncate(fd, static_cast<off_t>(newSize)) != 0 || lseek(fd, static_cast<off_t>(newSize), SEEK_SET) < 0) {
            if (!error) error = errno;
            return false;
        }
        size = newSize;
        return true;
    }
    uint64_t Size() const override { return size; }
};

// The file a write to path lands in: a symbolic link is followed (also a chain of them, and one
// that points at nothing yet) so that the user's file is replaced and the link stays. ELOOP when
// the chain does not end.
int FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || size_t(n) >= link.size()) return n < 0 ? errno : ENAMETOOLONG;
        link.resize(size_t(n));
        target = link[0] == '/' ? link : FolderOf(target) + "/" + link;
    }
    return ELOOP;
}

// Writes a temporary file beside the file path names (through links) with fill, flushes it to
// disk and renames it over that file. On failure the old file is untouched and no temporary file
// remains. A replaced file keeps its permissions. fill returns 0 or why it failed (-1: it gave up
// for a reason of its own).
WriteResult WriteFileAtomicWith(const std::string& path, const std::function<int(int fd)>& fill) {
    if (path.empty() || path.back() == '/') return {EISDIR};
    std::string target;
    if (const int error = FollowLinks(path, target)) return {error};
    // The writer's process id is in the name, so that a file left by a writer that died can be
    // told from one being written (RemoveStrayTemporaryFiles).
    std::string temp = target + ".tmp." + std::to_string(getpid()) + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return {errno ? errno : EIO};

    // mkstemp creates 0600; give the file the mode a normal create would, or keep the old one.
    struct stat old;
    mode_t mode =
        stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 0777) : (0644 & ~CurrentUmask());
    fchmod(fd, mode);  // a file system without modes is no reason to fail
    int error = fill(fd);
    if (error < 0) error = EIO;
    if (!error && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && !error) error = errno ? errno : EIO;
    if (!error && rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        unlink(temp.c_str());
        return {error};
    }
    SyncFolder(FolderOf(target));
    return {};
}

}  // namespace

// A process that exists as another user's counts too.
bool ProcessAlive(long pid) { return pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM); }

WriteResult WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, const ProgressFn& progress) {
    const std::span<const uint8_t> one[] = {bytes};
    return WriteFileAtomicPieces(path, one, progress);
}

WriteResult WriteFileAtomicPieces(const std::string& path, std::span<const std::span<const uint8_t>> pieces,
                                  const ProgressFn& progress) {
    return WriteFileAtomicWith(
        path, [&](int fd) { return WriteSlices(fd, pieces, progress ? kProgressSlice : kBigSlice, progress); });
}

WriteResult WriteFileAtomicStreamed(const std::string& path, const std::function<bool(ByteSink&)>& write) {
    return WriteFileAtomicWith(path, [&](int fd) {
        FileSink sink(fd);
        const bool ok = write(sink);
        return sink.error ? sink.error : ok ? 0 : -1;
    });
}

WriteResult WriteFileAtomic(const std::string& path, std::string_view text, const ProgressFn& progress) {
    return WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), progress);
}

WriteResult WriteFilePlain(const std::string& path, std::span<const uint8_t> bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return {errno ? errno : EIO};
    int error = WriteSlices(fd, bytes, kBigSlice, {});
    if (close(fd) != 0 && !error) error = errno ? errno : EIO;
    if (error) unlink(path.c_str());
    return {error};
}

std::string WriteErrorText(int error) {
    switch (error) {
        case 0:
            return "";
        case ENOSPC:
        case EDQUOT:
            return "no space left on the disk";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EROFS:
            return "read-only file system";
        case EFBIG:
            return "file too large";
        case ENOENT:
        case ENOTDIR:
            return "the folder does not exist";
        case EEXIST:
            return "a file of that name exists";
        case EISDIR:
            return "it is a folder";
        case ELOOP:
            return "too many levels of symbolic links";
        case ENAMETOOLONG:
            return "the name is too long";
        case EIO:
            return "input/output error";
        default:
            break;
    }
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] < 'A' || text[1] > 'Z'))
        text[0] = char(text[0] - 'A' + 'a');
    return text;
}

bool IsStrayTemporaryName(std::string_view name, std::string_view fileName, long& pid) {
    pid = 0;
    if (fileName.empty() || name.size() <= fileName.size() + 5 || name.substr(0, fileName.size()) != fileName ||
        name.substr(fileName.size(), 5) != ".tmp.")
        return false;
    std::string_view rest = name.substr(fileName.size() + 5);
    // Older writers put six random characters after ".tmp."; newer ones their process id first.
    if (rest.size() == 6) return rest.find('.') == std::string_view::npos;
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 10 || rest.size() - dot - 1 != 6) return false;
    long value = 0;
    for (char c : rest.substr(0, dot)) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pid = value;
    return true;
}

int RemoveStrayTemporaryFiles(const std::string& path, int64_t now) {
    std::string target;
    if (FollowLinks(path, target) != 0) return 0;
    const std::string folder = FolderOf(target);
    const std::string fileName = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    if (now == 0) now = int64_t(std::time(nullptr));
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        long pid = 0;
        if (!IsStrayTemporaryName(entry->d_name, fileName, pid)) continue;
        const std::string stray = folder + "/" + entry->d_name;
        struct stat st;
        if (lstat(stray.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A writer keeps its file's time fresh while it writes; one whose process is gone, or
        // whose file has not changed for a minute, writes no more.
        const bool stale = now - int64_t(st.st_mtime) > 60;
        const bool abandoned = pid == 0 ? stale : !ProcessAlive(pid) || stale;
        if (abandoned && unlink(stray.c_str()) == 0) removed += 1;
    }
    closedir(dir);
    return removed;
}

}  // namespace pinwall
