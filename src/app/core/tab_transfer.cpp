/*
 * Writes and reads the line-based text that describes a handed-over tab, and names, recognises and
 * deletes its two temporary files. The line order in TabTransferText and the indexes in
 * ParseTabTransfer must change together. So must the names NewTabTransferFiles builds and the
 * pattern IsTabTransferFile accepts, because DeleteTabTransferFiles leaves a file that does not
 * match on disk.
 */
#include "app/core/tab_transfer.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "platform/files.h"

namespace pinwall {
namespace {

constexpr std::string_view kMagic = "PWALL-TAB";
constexpr std::string_view kPrefix = "Pinwall-tab-";

}  // namespace

std::string TabTransferText(const TabTransfer& t) {
    // One value per line: a line break inside a value would shift every later line. A title loses
    // its breaks; a path holding one cannot be named here and travels as none.
    auto title = [](std::string value) {
        for (char& c : value)
            if (c == '\n' || c == '\r') c = ' ';
        return value + "\n";
    };
    auto path = [](const std::string& value) {
        return (value.find_first_of("\r\n") == std::string::npos ? value : std::string()) + "\n";
    };
    return std::string(kMagic) + "\n" + path(t.boardFile) + path(t.transferFile) + path(t.path) + title(t.title) +
           (t.dirty ? "1\n" : "0\n") + path(t.libraryPath);
}

std::optional<TabTransfer> ParseTabTransfer(std::string_view text) {
    if (text.size() > kMaxTabTransferText) return std::nullopt;
    std::vector<std::string_view> lines;
    size_t start = 0;
    // With <=, a text ending in a line break gives one more, empty piece: for "a\n" start reaches
    // 2, the size, and "" is added. Seven ended lines thus arrive as eight pieces, which is why
    // only fewer than seven is refused.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 7 || lines[0] != kMagic) return std::nullopt;
    // A zero byte would end a path early in a call that takes a C string, which would then see
    // another name than the one held here.
    for (const std::string_view& line : lines)
        if (line.find('\0') != std::string_view::npos) return std::nullopt;
    TabTransfer t;
    t.boardFile = lines[1];
    t.transferFile = lines[2];
    t.path = lines[3];
    t.title = lines[4];
    t.dirty = lines[5] == "1";
    t.libraryPath = lines[6];
    return t;
}

TabTransferFiles NewTabTransferFiles(const std::string& tempFolder) {
    static std::atomic<uint64_t> counter{0};
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The folder is joined as it is, so it must end with a slash; IsTabTransferFile expects the
    // same form. The counter tells apart calls within one millisecond.
    const std::string stem = tempFolder + std::string(kPrefix) + std::to_string(getpid()) + "-" +
                             std::to_string(++counter) + "-" + std::to_string(ms);
    return {stem + ".wall", stem + ".tab"};
}

bool IsTabTransferFile(std::string_view path, std::string_view tempFolder) {
    if (tempFolder.empty() || path.size() <= tempFolder.size() || path.substr(0, tempFolder.size()) != tempFolder)
        return false;
    std::string_view name = path.substr(tempFolder.size());
    if (name.substr(0, kPrefix.size()) != kPrefix) return false;
    name.remove_prefix(kPrefix.size());
    std::string_view stem;
    if (name.size() > 5 && name.substr(name.size() - 5) == ".wall")
        stem = name.substr(0, name.size() - 5);
    else if (name.size() > 4 && name.substr(name.size() - 4) == ".tab")
        stem = name.substr(0, name.size() - 4);
    else
        return false;
    if (stem.empty()) return false;
    // With no slash allowed, the name cannot lead into another folder: "12/3" is refused,
    // "12-1-1700" passes.
    for (char c : stem)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.')) return false;
    return stem.find("..") == std::string_view::npos;
}

void DeleteTabTransferFiles(const TabTransfer& t, const std::string& tempFolder) {
    if (IsTabTransferFile(t.boardFile, tempFolder)) DeleteFilePath(t.boardFile);
    if (IsTabTransferFile(t.transferFile, tempFolder)) DeleteFilePath(t.transferFile);
}

}  // namespace pinwall
