#include "app/core/recovery_copies.h"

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
}

void RecoveryWriter::Queue(RecoveryRequest request) {
    {
        std::lock_guard lock(mutex);
        const uint64_t tab = request.tab;
        pending.insert_or_assign(tab, std::move(request));
    }
    wake.notify_all();
}

void RecoveryWriter::Remove(uint64_t tab) {
    std::lock_guard write(writing);  // a copy being written for the tab would come back
    std::lock_guard lock(mutex);
    pending.erase(tab);
    written.erase(tab);
    overruled[tab] += 1;
    if (!folder.empty()) DeleteRecoveryCopy(folder, RecoveryStem(owner, tab));
}

void RecoveryWriter::WriteNow(std::vector<RecoveryRequest> requests) {
    std::lock_guard write(writing);
    for (RecoveryRequest& r : requests) {
        {
            std::lock_guard lock(mutex);
            pending.erase(r.tab);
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
    while (!pending.empty() || busy) {
        if (!thread.joinable() || stopping) return pending.empty() && !busy;
        if (wake.wait_until(lock, until) == std::cv_status::timeout) return pending.empty() && !busy;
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
        wake.wait(lock, [this] { return stopping || !pending.empty(); });
        if (stopping) return;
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
