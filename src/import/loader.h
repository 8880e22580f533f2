// The background loader: one thread reads and decodes every file that enters a board and hands
// the results back to the main thread through a queue. Pictures queued one behind another are
// decoded side by side, on as many cores as the machine has (up to eight), when their headers
// say they are of a modest size.
//
// A cancel (or quitting) never waits for the file being read: a model parse cannot be stopped
// half-way, so the thread running it is left to finish on its own and its result is dropped,
// while a fresh thread takes the jobs queued from then on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "formats/board_file.h"

namespace pinwall {

struct LoadJob {
    uint64_t batch = 0;
    int32_t index = 0;
    std::string path;           // file path, or the display name of an in-memory job
    std::vector<uint8_t> data;  // contents of an in-memory job
    bool inMemory = false;
    bool openAsBoard = false;
    float displaySize = 420;  // edge of a new 3D model card, board units
};

enum class LoadKind { Item, Board, Error };

struct LoadResult {
    LoadKind kind = LoadKind::Error;
    uint64_t batch = 0;
    int32_t index = 0;
    std::string path;
    std::string name;
    Item item;
    BoardLoad board;
    bool openAsBoard = false;
    std::string error;
    std::string warning;
    uint64_t bytesSaved = 0;  // by optimising the picture or the model's pictures on import
};

// The memory a finished result holds until the main thread takes it: decoded pixels (the
// first frame and any further GIF frames) and the file bytes, of its item or its board's items.
uint64_t ResultBytes(const LoadResult& result);

// Results held for the main thread beyond which the decoding threads wait before starting more
// jobs, so that a big drop or a big board loads within bounded memory however slowly the main
// thread takes them; and what the main thread takes in one frame.
inline constexpr uint64_t kResultBudgetBytes = uint64_t(512) << 20;
inline constexpr uint64_t kFrameTakeBytes = uint64_t(96) << 20;

// Turns one job into one result; the loader thread's work, also callable directly. progress
// receives 0..1 for the job.
LoadResult ProcessLoadJob(const LoadJob& job, int optimiseSide, const std::function<void(float)>& progress);

using LoadJobProcessor = std::function<LoadResult(const LoadJob&, int, const std::function<void(float)>&)>;

// What one loader thread shares with its loader. It outlives the loader when the thread is left
// running: the thread touches the loader only while it holds `gate` and `abandoned` is false.
struct LoaderWorker {
    std::mutex gate;
    bool abandoned = false;
};

// How many loader threads left running by a cancel or a stop have not finished yet; the process
// ends without running static destructors under such a thread.
int32_t AbandonedLoadsRunning();

struct Loader {
    std::thread thread;
    std::shared_ptr<LoaderWorker> worker;
    int32_t running = 0;  // jobs the thread is running (under lock)
    std::mutex lock;
    std::condition_variable wake;
    std::deque<LoadJob> queue;
    std::deque<LoadResult> results;
    uint64_t resultBytes = 0;  // ResultBytes of the results waiting (under lock)
    // Results waiting beyond which no further job starts; 0 = no limit.
    uint64_t resultBudget = kResultBudgetBytes;
    bool stop = false;
    uint64_t nextBatch = 1;
    uint64_t cancelThreshold = 0;
    std::atomic<int32_t> pending{0};  // jobs queued or running
    std::atomic<int32_t> waiting{0};  // results finished and not yet taken
    std::atomic<int32_t> total{0};
    std::atomic<int32_t> done{0};
    std::atomic<float> progress{0};
    std::string currentName;
    // Largest picture side for optimising on import, 0 = off; the main thread publishes it and
    // each job reads it once.
    std::atomic<int32_t> optimiseSide{0};
    // Called on a loader thread after each job so that the main loop wakes up.
    std::function<void()> notify;
    // The work of one job; ProcessLoadJob unless a test puts something else here before Start.
    LoadJobProcessor process;

    Loader() = default;
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;
    ~Loader() { Stop(); }

    void Start();
    void Stop();
    uint64_t AddFiles(const std::vector<std::string>& paths, bool openAsBoard, float displaySize);
    uint64_t AddData(std::vector<uint8_t> bytes, const std::string& name);
    std::vector<LoadResult> TakeResults();
    // Takes finished results, in order, and, in the same step, how many jobs are still queued,
    // running or finished and left for later: a job that finishes just after the call is counted,
    // never lost between the two. With a budget the results taken stop once their ResultBytes
    // reach it (at least one is taken); 0 takes all.
    std::vector<LoadResult> TakeResults(int32_t& pendingAfter, uint64_t budgetBytes = 0);
    // Drops every queued job and the one running: the loader is free at once.
    void Cancel();
    std::string CurrentName();

private:
    void StartWorker();
    // Leaves the running jobs' thread to finish on its own; called with the worker's gate and
    // the lock held.
    void AbandonRunningJob();
    // Runs jobs until the loader stops (false) or leaves this thread running jobs (true).
    bool ThreadMain(std::shared_ptr<LoaderWorker> self, LoadJobProcessor work);
};

// The lower-cased extension of a path's file name, from its last "." ("" when it has none).
std::string LoadExtension(const std::string& path);

}  // namespace pinwall
