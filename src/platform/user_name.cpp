// The account name of the user running the process.
#include "platform/files.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pinwall {

std::string UserName() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 4096);
    for (;;) {
        passwd entry;
        passwd* found = nullptr;
        int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the buffer was too small for the entry, so it doubles, 4096 to 8192 and so
        // on, until it has reached 1 MiB.
        if (error == ERANGE && buffer.size() < (size_t(1) << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A user id without an entry gives error 0 with found null, which falls through to USER.
        if (error == 0 && found && found->pw_name && *found->pw_name) return found->pw_name;
        break;
    }
    const char* user = std::getenv("USER");
    return user ? user : "";
}

}  // namespace pinwall
