// Whole-file and prefix reads of regular files.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "platform/file_limits.h"
#include "platform/huge_pages.h"

namespace pinwall {
namespace {

constexpr uint64_t kMaxFileSize = kMaxAnyFileBytes;
// With a callback, reads are cut to this size so that progress arrives regularly; without one, the
// larger slice saves calls.
constexpr size_t kProgressSlice = size_t(8) << 20;
constexpr size_t kBigSlice = size_t(1) << 30;

// Opens a regular file for reading; -1 for anything else. O_NONBLOCK keeps the open of a
// FIFO or device from waiting; it has no effect on a regular file.
int OpenRegularFile(const std::string& path, uint64_t& size) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // The check is made on the open descriptor, so it concerns the very file that is read, even if
    // the path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        close(fd);
        return -1;
    }
    size = uint64_t(st.st_size);
    return fd;
}

// Reads exactly `count` bytes unless the file ends or fails first.
bool ReadFully(int fd, uint8_t* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = read(fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended early, for example because it was shortened after its size was
        // taken; that counts as failure.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Turns the exceptions of a failed allocation into false, so the read functions report it as an
// ordinary failure and can close their descriptor.
bool Allocate(std::vector<uint8_t>& bytes, uint64_t size) {
    try {
        ResizeOnHugePages(bytes, size_t(size));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace

FileBytes ReadWholeFile(const std::string& path, const ProgressFn& progress) {
    return ReadWholeFile(path, kMaxFileSize, progress);
}

FileBytes ReadWholeFile(const std::string& path, uint64_t maxBytes, const ProgressFn& progress) {
    FileBytes result;
    uint64_t size = 0;
    int fd = OpenRegularFile(path, size);
    if (fd < 0) return result;
    if (size > std::min(maxBytes, kMaxFileSize)) {
        result.tooLarge = true;
        close(fd);
        return result;
    }
    if (!Allocate(result.bytes, size)) {
        close(fd);
        return result;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    const size_t slice = progress ? kProgressSlice : kBigSlice;
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        size_t count = std::min<size_t>(slice, size_t(size) - done);
        if (!ReadFully(fd, result.bytes.data() + done, count)) {
            ok = false;
            break;
        }
        done += count;
        if (progress) progress(float(double(done) / double(size)));
    }
    close(fd);
    if (!ok) {
        result.bytes.clear();
        return result;
    }
    result.ok = true;
    return result;
}

FileBytes ReadFilePrefix(const std::string& path, uint64_t maxBytes) {
    FileBytes result;
    uint64_t size = 0;
    int fd = OpenRegularFile(path, size);
    if (fd < 0) return result;
    // Asking for more than the file holds is no error: the count shrinks to its size. The size
    // limit then applies to this count, so a short prefix of a huge file can still be read.
    uint64_t count = std::min(maxBytes, size);
    if (count > kMaxFileSize || !Allocate(result.bytes, count)) {
        close(fd);
        return result;
    }
    result.ok = ReadFully(fd, result.bytes.data(), size_t(count));
    close(fd);
    if (!result.ok) result.bytes.clear();
    return result;
}

}  // namespace pinwall
