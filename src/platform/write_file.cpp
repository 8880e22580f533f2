// Atomic replacement of owned files and plain creation of exported ones.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace pinwall {
namespace {

constexpr size_t kProgressSlice = size_t(8) << 20;
constexpr size_t kBigSlice = size_t(1) << 30;

bool WriteFully(int fd, const uint8_t* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Writes the pieces in order, in writes of at most `slice` bytes, reporting progress each time
// another slice's worth has been written and at the end.
bool WriteSlices(int fd, std::span<const std::span<const uint8_t>> pieces, size_t slice, const ProgressFn& progress) {
    uint64_t total = 0, written = 0, unreported = 0;
    for (std::span<const uint8_t> piece : pieces) total += piece.size();
    for (std::span<const uint8_t> piece : pieces) {
        size_t done = 0;
        while (done < piece.size()) {
            const size_t count = std::min(slice, piece.size() - done);
            if (!WriteFully(fd, piece.data() + done, count)) return false;
            done += count;
            written += count;
            unreported += count;
            if (progress && (unreported >= slice || written == total)) {
                progress(float(double(written) / double(total)));
                unreported = 0;
            }
        }
    }
    return true;
}

bool WriteSlices(int fd, std::span<const uint8_t> bytes, size_t slice, const ProgressFn& progress) {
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

// A file written from its start through its descriptor.
struct FileSink final : ByteSink {
    int fd;
    uint64_t size = 0;

    explicit FileSink(int descriptor) : fd(descriptor) {}
    bool Write(std::span<const uint8_t> bytes) override {
        if (!WriteFully(fd, bytes.data(), bytes.size())) return false;
        size += bytes.size();
        return true;
    }
    bool Patch(uint64_t at, std::span<const uint8_t> bytes) override {
        if (at > size || bytes.size() > size - at) return false;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
    bool CutTo(uint64_t newSize) override {
        if (newSize > size) return false;
        if (ftruncate(fd, static_cast<off_t>(newSize)) != 0) return false;
        if (lseek(fd, static_cast<off_t>(newSize), SEEK_SET) < 0) return false;
        size = newSize;
        return true;
    }
    uint64_t Size() const override { return size; }
};

// Writes a temporary file beside path with fill, flushes it to disk and renames it over path.
// On failure the old file is untouched and no temporary file remains. A replaced file keeps its
// permissions.
bool WriteFileAtomicWith(const std::string& path, const std::function<bool(int fd)>& fill) {
    if (path.empty() || path.back() == '/') return false;
    std::string temp = path + ".tmp.XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;

    // mkstemp creates 0600; give the file the mode a normal create would, or keep the old one.
    struct stat old;
    mode_t mode =
        stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 0777) : (0644 & ~CurrentUmask());
    fchmod(fd, mode);  // a file system without modes is no reason to fail
    bool ok = fill(fd);
    ok = ok && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, const ProgressFn& progress) {
    const std::span<const uint8_t> one[] = {bytes};
    return WriteFileAtomicPieces(path, one, progress);
}

bool WriteFileAtomicPieces(const std::string& path, std::span<const std::span<const uint8_t>> pieces,
                           const ProgressFn& progress) {
    return WriteFileAtomicWith(path, [&](int fd) {
        return WriteSlices(fd, pieces, progress ? kProgressSlice : kBigSlice, progress);
    });
}

bool WriteFileAtomicStreamed(const std::string& path, const std::function<bool(ByteSink&)>& write) {
    return WriteFileAtomicWith(path, [&](int fd) {
        FileSink sink(fd);
        return write(sink);
    });
}

bool WriteFileAtomic(const std::string& path, std::string_view text, const ProgressFn& progress) {
    return WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), progress);
}

bool WriteFilePlain(const std::string& path, std::span<const uint8_t> bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteSlices(fd, bytes, kBigSlice, {});
    if (close(fd) != 0) ok = false;
    if (!ok) unlink(path.c_str());
    return ok;
}

}  // namespace pinwall
