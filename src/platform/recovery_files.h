// The folder where copies of unsaved boards wait while the program runs, so that a crash, a kill
// or a lost display loses no work, and the small text beside each copy that says what it was.
//
// A copy is "<pid>-<start>-<tab>.wall" with "<pid>-<start>-<tab>.txt" beside it: the process id
// and the start time of the process that wrote it (together they name one process even after its
// id is reused) and the tab's key. Copies whose process is no longer running are left over from a
// run that ended without saving.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pinwall {

// ${XDG_STATE_HOME:-$HOME/.local/state}/Pinwall/recovery/ with a trailing "/", created when
// create is set; "" when there is no home.
std::string RecoveryFolder(bool create = true);

// One running process: its id and its start time (clock ticks after boot, as /proc gives it).
struct ProcessIdentity {
    long pid = 0;
    uint64_t start = 0;
    bool operator==(const ProcessIdentity&) const = default;
};
ProcessIdentity ThisProcess();
// The start time of a running process; 0 when there is no such process.
uint64_t ProcessStartTime(long pid);
// Whether that very process (not a later one with the same id) is still running.
bool StillRunning(const ProcessIdentity& process);

// "<pid>-<start>-<tab>" and the two file names made from it.
std::string RecoveryStem(const ProcessIdentity& owner, uint64_t tab);
// The owner and tab of a file name "<pid>-<start>-<tab>.wall"; none for any other name.
struct RecoveryName {
    ProcessIdentity owner;
    uint64_t tab = 0;
};
std::optional<RecoveryName> ParseRecoveryName(std::string_view fileName);

// What the text beside a copy says: where the board lives ("" for one never saved), its title
// and when the copy was written (Unix seconds).
struct RecoveryInfo {
    std::string path, title;
    int64_t time = 0;
};
// Four lines, each ended by "\n": "PWALL-RECOVERY", the path, the title, the time. A path with a
// line break is left out (the board is then recovered as never saved); a title's line breaks
// become spaces.
std::string RecoveryInfoText(const RecoveryInfo& info);
// None unless the text has that shape. The text is read from disk: nothing in it is trusted.
std::optional<RecoveryInfo> ParseRecoveryInfo(std::string_view text);
inline constexpr size_t kMaxRecoveryInfoText = 64 * 1024;

// A copy found in the folder.
struct RecoveryCopy {
    std::string board, info;  // full paths
    RecoveryName name;
    RecoveryInfo about;  // a copy without a readable text keeps the defaults
};
// Every copy in the folder (sorted by file name), or only those left by processes that are no
// longer running.
std::vector<RecoveryCopy> ListRecoveryCopies(const std::string& folder);
std::vector<RecoveryCopy> LeftOverRecoveryCopies(const std::string& folder);

// Removes a copy and its text.
void DeleteRecoveryCopy(const std::string& folder, const std::string& stem);

// Copies left over that are kept for a later start at the most: the oldest go first.
inline constexpr size_t kMaxLeftOverRecoveryCopies = 50;

// Keeps the folder within bounds: of the copies left by processes no longer running, only the
// newest keep (by the time their text gives, then by name) stay. Returns how many were removed.
size_t PruneLeftOverRecoveryCopies(const std::string& folder, size_t keep = kMaxLeftOverRecoveryCopies);

}  // namespace pinwall
