// Recovery copies of unsaved boards: written a few seconds after the changes stop (every 30 s at
// most while they go on), removed once the board is saved or given up, and offered again at the
// next start when the program that wrote them ended without saving.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "app/app.h"
#include "platform/files.h"
#include "platform/recovery_files.h"
#include "ui/x_errors.h"

namespace pinwall {
namespace {

constexpr double kQuietSeconds = 3;  // after the last change
constexpr double kLongestWait = 30;  // while changes go on

RecoveryRequest RequestFor(const BoardTab& t) {
    RecoveryRequest r;
    r.tab = t.id;
    r.edits = t.doc.editCounter;
    r.items.reserve(t.board.items.size());
    for (const auto& p : t.board.items) r.items.push_back(*p);  // the assets are shared
    r.camera = t.board.camera;
    r.views = t.board.views;
    r.header = t.board.header;
    r.info.path = t.doc.path;
    r.info.title = t.doc.title;
    r.info.time = static_cast<int64_t>(std::time(nullptr));
    return r;
}

App* g_rescuedApp = nullptr;
std::thread::id g_mainThread;

// The display is gone. The boards belong to the main thread: it writes their copies when it
// notices; another thread that noticed first waits for it (and ends the process if it never comes).
void RescueBoards() {
    if (!g_rescuedApp) return;
    if (std::this_thread::get_id() != g_mainThread) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return;
    }
    g_rescuedApp->WriteRecoveryCopiesNow();
}

}  // namespace

void App::StartRecovery() {
    if (ScreenshotMode() || options.selftest) return;
    const std::string folder = RecoveryFolder();
    if (folder.empty()) return;
    recovery.Start(folder, ThisProcess());
    g_rescuedApp = this;
    g_mainThread = std::this_thread::get_id();
    OnLostDisplay(RescueBoards);
}

void App::TickRecovery(double now) {
    if (!recovery.thread.joinable()) return;
    for (int i = 0; i < TabCount(); ++i) {
        BoardTab& t = TabAt(i);
        DocumentState& doc = t.doc;
        if (!settings.recoveryCopies || !doc.dirty || doc.editCounter == doc.copyEdits) continue;
        const bool quiet = now - doc.changedAt >= kQuietSeconds;
        const bool waitedLong = doc.uncopiedSince >= 0 && now - doc.uncopiedSince >= kLongestWait;
        if (!quiet && !waitedLong) continue;
        recovery.Queue(RequestFor(t));
        doc.copyEdits = doc.editCounter;
        doc.uncopiedSince = -1;
        recoveryTabs.insert(t.id);
    }
    // Saved, closed, discarded or moved away: the copy has nothing left to keep. A recovered
    // board's copy is what its tab is still loading.
    std::set<uint64_t> loading;
    for (const auto& [batch, tabId] : recoveryLoads) loading.insert(tabId);
    for (auto it = recoveryTabs.begin(); it != recoveryTabs.end();) {
        const int i = TabIndexOf(*it);
        if ((i >= 0 && TabAt(i).doc.dirty && settings.recoveryCopies) || (i >= 0 && loading.count(*it))) {
            ++it;
            continue;
        }
        if (i >= 0) TabAt(i).doc.copyEdits = 0;
        recovery.Remove(*it);
        it = recoveryTabs.erase(it);
    }
    if (const int error = recovery.TakeError())
        ShowStatus("Could not write the recovery copy: " + WriteErrorText(error), true);
}

void App::WriteRecoveryCopiesNow() {
    if (!recovery.thread.joinable() || !settings.recoveryCopies) return;
    std::vector<RecoveryRequest> due;
    for (int i = 0; i < TabCount(); ++i) {
        const BoardTab& t = TabAt(i);
        if (!t.doc.dirty || recovery.WrittenEdits(t.id) == t.doc.editCounter) continue;  // a fresh copy stays
        due.push_back(RequestFor(t));
        recoveryTabs.insert(t.id);
    }
    recovery.WriteNow(due);
}

void App::KeepOrRemoveRecoveryCopiesAtExit() {
    if (!recovery.thread.joinable()) return;
    std::set<uint64_t> loading;
    for (const auto& [batch, tabId] : recoveryLoads) loading.insert(tabId);
    for (uint64_t id : recoveryTabs) {
        const int i = TabIndexOf(id);
        if (loading.count(id) || (i >= 0 && TabAt(i).doc.dirty && settings.recoveryCopies)) continue;
        recovery.Remove(id);
    }
    recovery.Stop();
}

void App::OfferRecovery() {
    if (!recovery.thread.joinable()) return;
    // Copies put off again and again do not pile up without end: the oldest beyond the bound go.
    PruneLeftOverRecoveryCopies(recovery.folder);
    const std::vector<RecoveryCopy> copies = LeftOverRecoveryCopies(recovery.folder);
    if (copies.empty()) return;
    const size_t n = copies.size();
    std::string names;
    for (size_t i = 0; i < n && i < 6; ++i) {
        const std::string& title = copies[i].about.title;
        names += (i ? ", " : "") + (title.empty() ? std::string("Untitled") : title);
    }
    if (n > 6) names += ", \xE2\x80\xA6";
    const std::string title = n == 1 ? "Recover 1 board that was not saved?"
                                     : "Recover " + std::to_string(n) + " boards that were not saved?";
    ShowDialog(title, names + ". Later keeps them for the next start.", {"Recover", "Discard", "Later"},
               [this, copies](int choice) {
                   if (choice == 0) {
                       RecoverBoards(copies);
                   } else if (choice == 1) {
                       for (const RecoveryCopy& c : copies)
                           DeleteRecoveryCopy(recovery.folder, RecoveryStem(c.name.owner, c.name.tab));
                   }
               });
}

void App::RecoverBoards(const std::vector<RecoveryCopy>& copies) {
    for (const RecoveryCopy& c : copies) {
        if (StillRunning(c.name.owner)) continue;
        // Claimed by renaming it to this process's copy of the tab it opens in: another program
        // recovering at the same time finds it gone, and a crash now leaves it to be offered again.
        if (!ActiveBoardEmpty()) NewTab();
        const uint64_t tabId = Active().id;
        const std::string stem = recovery.folder + RecoveryStem(recovery.owner, tabId);
        if (rename(c.board.c_str(), (stem + ".wall").c_str()) != 0) continue;
        const uint64_t batch = QueueBoardForTab(stem + ".wall");  // into the empty tab
        WriteFileAtomic(stem + ".txt", std::string_view(RecoveryInfoText(c.about)));
        DeleteFilePath(c.info);
        recoveryTabs.insert(tabId);
        recoveryLoads[batch] = tabId;
        TabTransfer t;
        t.boardFile = stem + ".wall";
        t.path = c.about.path;
        t.title = c.about.title.empty() ? "Untitled" : c.about.title;
        t.dirty = true;
        adoptions[batch] = t;
        Active().doc.title = t.title;
    }
    UpdateWindowTitle();
}

}  // namespace pinwall
