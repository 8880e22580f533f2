// Handing a tab to another board window: the small text that names the board file written for it,
// and the temporary files the hand-over leaves behind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pinwall {

struct TabTransfer {
    std::string boardFile;     // the board written for the hand-over
    std::string transferFile;  // this text's own file
    std::string path;          // where the board lives on disk; "" when never saved
    std::string title;
    bool dirty = false;
    std::string libraryPath;
};

// Seven lines, each ended by "\n", starting with "PWALL-TAB".
std::string TabTransferText(const TabTransfer& transfer);

// None when the text has fewer than seven lines or does not start with "PWALL-TAB".
// The text comes from another process: nothing in it is trusted beyond its shape.
std::optional<TabTransfer> ParseTabTransfer(std::string_view text);

// Fresh names for a hand-over's two files in the temporary folder: "Pinwall-tab-" + the process
// id, a counter and the time in milliseconds, with ".wall" and ".tab". No two calls, in this or any
// other process, give the same names.
struct TabTransferFiles {
    std::string board, transfer;
};
TabTransferFiles NewTabTransferFiles(const std::string& tempFolder);

// Whether the path names a file a hand-over made: directly in the temporary folder, named
// "Pinwall-tab-" + digits and dashes + ".wall" or ".tab". Only such files are ever deleted for a
// transfer text, whatever else the text names.
bool IsTabTransferFile(std::string_view path, std::string_view tempFolder);

// Deletes the hand-over's board file and transfer file, each only when IsTabTransferFile.
void DeleteTabTransferFiles(const TabTransfer& transfer, const std::string& tempFolder);

// Upper bound on a transfer text; longer ones are not read.
inline constexpr size_t kMaxTabTransferText = 64 * 1024;

}  // namespace pinwall
