#include "app/core/recovery_copies.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>

#include "formats/board_file.h"
#include "platform/files.h"

namespace pinwall {

int WriteRecoveryCopy(const std::string& folder, const ProcessIdentity& owner, const RecoveryRequest& request) {
    if (folder.empty()) return ENOENT;
    const std::string stem = folder + RecoveryStem(owner, request.tab);
    std::vector<const Item*> refs;
    refs.reserve(request.items.size());
    for (const Item& it : request.items) refs.push_back(&it);
    const BoardFilePieces file = SerializeBoardPieces(refs, request.camera, request.views, {}, request.header);
    RemoveStrayTemporaryFiles(stem + ".wall");
    const WriteResult board =
        WriteFileAtomicStreamed(stem + ".wall", [&](ByteSink& sink) { return WriteBoardFilePieces(file, sink); });
    if (!board) return board.error;
    return WriteFileAtomic(stem + ".txt", std::string_view(RecoveryInfoText(request.info))).error;
}

void RecoveryWriter::Start(std::string recoveryFolder, ProcessIdentity process) {
    Stop();
    folder = std::move(recoveryFolder);
    owner = process;
    stopping = false;
    thread = std::thread([this] { Loop(); });
}

void RecoveryWriter::Stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        pending.clear();
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
    std::vector<uint64_t> left;
    {
        std::lock_guard lock(mutex);
        left.swap(removals);
    }
    DeleteCopies(left);
}

void RecoveryWriter::DeleteCopies(const std::vector<uint64_t>& tabs) {
    if (folder.empty()) return;
    std::lock_guard write(writing);
    for (uint64_t tab : tabs) DeleteRecoveryCopy(folder, RecoveryStem(owner, tab));
}

void RecoveryWriter::Queue(RecoveryRequest request) {
    {
        std::lock_guard lock(mutex);
        const uint64_t tab = request.tab;
        std::erase(removals, tab);  // the new copy takes the old one's place
        pending.insert_or_assign(tab, std::move(request));
    }
    wake.notify_all();
}

void RecoveryWriter::Remove(uint64_t tab) {
    {
        std::lock_guard lock(mutex);
        pending.erase(tab);
        written.erase(tab);
        overruled[tab] += 1;
        if (std::find(removals.begin(), removals.end(), tab) == removals.end()) removals.push_back(tab);
    }
    wake.notify_all();
}

void RecoveryWriter::WriteNow(const std::vector<RecoveryRequest>& requests) {
    std::lock_guard write(writing);
    for (const RecoveryRequest& r : requests) {
        {
            std::lock_guard lock(mutex);
            pending.erase(r.tab);
            std::erase(removals, r.tab);
            overruled[r.tab] += 1;
        }
        const int error = WriteRecoveryCopy(folder, owner, r);
        std::lock_guard lock(mutex);
        if (error)
            lastError = error;
        else
            written[r.tab] = r.edits;
    }
}

bool RecoveryWriter::WaitIdle(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock lock(mutex);
    auto idle = [this] { return pending.empty() && removals.empty() && !busy; };
    while (!idle()) {
        if (!thread.joinable() || stopping) return idle();
        if (wake.wait_until(lock, until) == std::cv_status::timeout) return idle();
    }
    return true;
}

uint64_t RecoveryWriter::WrittenEdits(uint64_t tab) {
    std::lock_guard lock(mutex);
    const auto found = written.find(tab);
    return found == written.end() ? std::numeric_limits<uint64_t>::max() : found->second;
}

int RecoveryWriter::TakeError() {
    std::lock_guard lock(mutex);
    const int error = lastError;
    lastError = 0;
    return error;
}

void RecoveryWriter::Loop() {
    std::unique_lock lock(mutex);
    while (true) {
        wake.wait(lock, [this] { return stopping || !pending.empty() || !removals.empty(); });
        if (stopping) return;
        if (!removals.empty()) {
            std::vector<uint64_t> tabs;
            tabs.swap(removals);
            busy = true;
            lock.unlock();
            DeleteCopies(tabs);
            lock.lock();
            busy = false;
            wake.notify_all();
            continue;
        }
        RecoveryRequest request = std::move(pending.begin()->second);
        pending.erase(pending.begin());
        const uint64_t turn = overruled[request.tab];
        busy = true;
        lock.unlock();
        int error = 0;
        bool wrote = false;
        {
            std::lock_guard write(writing);
            // A Remove or WriteNow may have come in between: a removed tab's copy stays removed,
            // and an older copy never replaces a newer one.
            std::unique_lock check(mutex);
            const bool dropped = stopping || overruled[request.tab] != turn;
            check.unlock();
            if (!dropped) {
                error = WriteRecoveryCopy(folder, owner, request);
                wrote = true;
            }
        }
        lock.lock();
        busy = false;
        if (wrote) {
            if (error)
                lastError = error;
            else
                written[request.tab] = request.edits;
        }
        wake.notify_all();
    }
}

}  // namespace pinwall
