// Existence checks and deletion of single files.
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

namespace pinwall {

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DeleteFilePath(const std::string& path) { return !path.empty() && unlink(path.c_str()) == 0; }

}  // namespace pinwall
