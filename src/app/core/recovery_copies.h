// Copies of unsaved boards, written in the background into the recovery folder while the user
// works, so that a crash, a kill or a lost display costs nothing that was on the boards.
// The main thread hands over value copies of the items (sharing the assets, which never change
// while shared); a thread of its own serialises and writes them, the newest request per tab only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/item.h"
#include "platform/recovery_files.h"

namespace pinwall {

// One board to keep: what the file holds and what the text beside it says.
struct RecoveryRequest {
    uint64_t tab = 0;
    uint64_t edits = 0;  // the tab's edit counter the copy shows
    std::vector<Item> items;
    Camera camera;
    std::vector<BoardView> views;
    BoardHeader header;
    RecoveryInfo info;
};

// Writes the copy and its text atomically into folder under the owner's name for the tab.
// 0 or why it failed.
int WriteRecoveryCopy(const std::string& folder, const ProcessIdentity& owner, const RecoveryRequest& request);

struct RecoveryWriter {
    std::string folder;  // "" when there is none: nothing is written
    ProcessIdentity owner;

    std::mutex mutex;
    std::condition_variable wake;
    std::map<uint64_t, RecoveryRequest> pending;  // by tab
    std::map<uint64_t, uint64_t> written;         // tab -> edits of the copy on disk
    std::map<uint64_t, uint64_t> overruled;       // tab -> count of removals and direct writes
    std::vector<uint64_t> removals;               // tabs whose copy is to go
    int lastError = 0;                            // of the last failed write, taken by TakeError
    bool busy = false, stopping = false;
    std::mutex writing;  // held while a copy is being written, by the thread or by WriteNow
    std::thread thread;

    RecoveryWriter() = default;
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;
    ~RecoveryWriter() { Stop(); }

    void Start(std::string recoveryFolder, ProcessIdentity process);
    // Ends the thread after the copy it is writing; requests not yet written are dropped, removals
    // still waiting are done.
    void Stop();
    // Replaces any request of the same tab not yet written.
    void Queue(RecoveryRequest request);
    // Drops the tab's request; the thread removes its copy (after the one it may be writing).
    void Remove(uint64_t tab);
    // Writes on this thread at once (the requests still queued for the same tabs are dropped),
    // after the copy being written, if any. For the end of the program.
    void WriteNow(const std::vector<RecoveryRequest>& requests);
    // Waits until nothing is queued, written or removed (at most the time given). True when idle.
    bool WaitIdle(int milliseconds);
    // The edits of the tab's copy on disk; none (UINT64_MAX) when it has none.
    uint64_t WrittenEdits(uint64_t tab);
    int TakeError();

private:
    void Loop();
    void DeleteCopies(const std::vector<uint64_t>& tabs);
};

}  // namespace pinwall
