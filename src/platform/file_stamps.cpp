// The state of a file on disk, to notice that another program changed it.
#include <sys/stat.h>

#include "platform/files.h"

namespace pinwall {

FileStamp StampOf(const std::string& path) {
    FileStamp stamp;
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return stamp;
    stamp.exists = true;
    stamp.size = uint64_t(st.st_size);
    stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.device = uint64_t(st.st_dev);
    stamp.inode = uint64_t(st.st_ino);
    return stamp;
}

}  // namespace pinwall
