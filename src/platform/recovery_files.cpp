#include "platform/recovery_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "platform/files.h"

namespace pinwall {
namespace {

bool MakeFolders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    if (text.empty() || text.size() > 20) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string RecoveryFolder(bool create) {
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/') {
        state = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        state = std::string(home) + "/.local/state";
    } else {
        return "";
    }
    while (state.size() > 1 && state.back() == '/') state.pop_back();
    std::string folder = state + "/Pinwall/recovery/";
    if (create && !MakeFolders(folder.substr(0, folder.size() - 1))) return "";
    return folder;
}

uint64_t ProcessStartTime(long pid) {
    if (pid <= 0) return 0;
    // A /proc file tells no size: read what one read gives.
    const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buffer[4096];
    ssize_t n;
    do n = read(fd, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0) return 0;
    const std::string_view text(buffer, size_t(n));
    // The command name in parentheses may hold anything: count fields from its closing one.
    const size_t close = text.rfind(')');
    if (close == std::string_view::npos) return 0;
    size_t at = close + 1;
    for (int field = 3; field <= 22; ++field) {
        while (at < text.size() && text[at] == ' ') ++at;
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        if (field == 22) {
            uint64_t start = 0;
            return ParseNumber(text.substr(at, end - at), start) ? start : 0;
        }
        at = end;
    }
    return 0;
}

ProcessIdentity ThisProcess() {
    static const ProcessIdentity self{long(getpid()), ProcessStartTime(long(getpid()))};
    return self;
}

bool StillRunning(const ProcessIdentity& process) {
    return process.pid > 0 && ProcessAlive(process.pid) && ProcessStartTime(process.pid) == process.start;
}

std::string RecoveryStem(const ProcessIdentity& owner, uint64_t tab) {
    return std::to_string(owner.pid) + "-" + std::to_string(owner.start) + "-" + std::to_string(tab);
}

std::optional<RecoveryName> ParseRecoveryName(std::string_view fileName) {
    constexpr std::string_view kExtension = ".wall";
    if (!fileName.ends_with(kExtension)) return std::nullopt;
    fileName.remove_suffix(kExtension.size());
    const size_t first = fileName.find('-');
    const size_t second = first == std::string_view::npos ? first : fileName.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    RecoveryName name;
    if (!ParseNumber(fileName.substr(0, first), name.owner.pid) ||
        !ParseNumber(fileName.substr(first + 1, second - first - 1), name.owner.start) ||
        !ParseNumber(fileName.substr(second + 1), name.tab) || name.owner.pid <= 0)
        return std::nullopt;
    return name;
}

std::string RecoveryInfoText(const RecoveryInfo& info) {
    std::string title = info.title;
    std::replace(title.begin(), title.end(), '\n', ' ');
    std::replace(title.begin(), title.end(), '\r', ' ');
    const bool pathFits = info.path.find_first_of("\r\n") == std::string::npos;
    return "PWALL-RECOVERY\n" + (pathFits ? info.path : std::string()) + "\n" + title + "\n" +
           std::to_string(info.time) + "\n";
}

std::optional<RecoveryInfo> ParseRecoveryInfo(std::string_view text) {
    if (text.size() > kMaxRecoveryInfoText) return std::nullopt;
    std::string_view lines[4];
    for (std::string_view& line : lines) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        line = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    if (lines[0] != "PWALL-RECOVERY") return std::nullopt;
    RecoveryInfo info;
    info.path = lines[1];
    info.title = lines[2];
    if (!ParseNumber(lines[3], info.time)) return std::nullopt;
    return info;
}

std::vector<RecoveryCopy> ListRecoveryCopies(const std::string& folder) {
    std::vector<RecoveryCopy> copies;
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir) return copies;
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    while (dirent* entry = readdir(dir)) {
        const std::optional<RecoveryName> name = ParseRecoveryName(entry->d_name);
        if (!name) continue;
        RecoveryCopy copy;
        copy.board = base + entry->d_name;
        struct stat st;
        if (lstat(copy.board.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        copy.info = base + RecoveryStem(name->owner, name->tab) + ".txt";
        copy.name = *name;
        const FileBytes text = ReadFilePrefix(copy.info, kMaxRecoveryInfoText);
        if (text.ok) {
            if (auto about = ParseRecoveryInfo({reinterpret_cast<const char*>(text.bytes.data()), text.bytes.size()}))
                copy.about = *about;
        }
        copies.push_back(std::move(copy));
        if (copies.size() >= 1000) break;
    }
    closedir(dir);
    std::sort(copies.begin(), copies.end(),
              [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.board < b.board; });
    return copies;
}

std::vector<RecoveryCopy> LeftOverRecoveryCopies(const std::string& folder) {
    std::vector<RecoveryCopy> copies = ListRecoveryCopies(folder);
    std::erase_if(copies, [](const RecoveryCopy& c) { return StillRunning(c.name.owner); });
    return copies;
}

size_t PruneLeftOverRecoveryCopies(const std::string& folder, size_t keep) {
    std::vector<RecoveryCopy> copies = LeftOverRecoveryCopies(folder);
    if (copies.size() <= keep) return 0;
    std::stable_sort(copies.begin(), copies.end(),
                     [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.about.time > b.about.time; });
    for (size_t i = keep; i < copies.size(); ++i)
        DeleteRecoveryCopy(folder, RecoveryStem(copies[i].name.owner, copies[i].name.tab));
    return copies.size() - keep;
}

void DeleteRecoveryCopy(const std::string& folder, const std::string& stem) {
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    unlink((base + stem + ".wall").c_str());
    unlink((base + stem + ".txt").c_str());
}

}  // namespace pinwall
