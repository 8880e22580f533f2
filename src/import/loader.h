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
    float displaySize = 420;    // edge of a new 3D model card, board units
    bool pagePictures = false;  // path is a web page whose pictures all come, not its main one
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
    uint64_t bytesSaved = 0;    // by optimising the picture or the model's pictures on import
    bool pagePictures = false;  // the board holds a web page's pictures, laid out like a drop
};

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

// Finished results waiting for the main thread beyond which the loader takes no further job: a
// paste or drop of thousands of pictures holds a few dozen decoded pictures at a time, not all of
// them, however slowly the main thread places them.
inline constexpr size_t kMaxWaitingLoadResults = 32;

struct Loader {
    std::thread thread;
    std::shared_ptr<LoaderWorker> worker;
    int32_t running = 0;  // jobs the thread is running (under lock)
    std::mutex lock;
    std::condition_variable wake;
    std::deque<LoadJob> queue;
    std::vector<LoadResult> results;
    bool stop = false;
    uint64_t nextBatch = 1;
    uint64_t cancelThreshold = 0;
    std::atomic<int32_t> pending{0};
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
    // Queues one job that brings the pictures of the web page at the address, in one result.
    uint64_t AddWebPage(const std::string& address, float displaySize);
    // Queues one job as a batch of its own; its batch number is set here and returned.
    uint64_t AddOneJob(LoadJob job);
    std::vector<LoadResult> TakeResults();
    // Takes the finished results and, in the same step, how many jobs are still queued or running:
    // a job that finishes just after the call is counted as pending, never lost between the two.
    std::vector<LoadResult> TakeResults(int32_t& pendingAfter);
    // The same for at most `most` results, the oldest first; pendingAfter then also counts the
    // results left waiting.
    std::vector<LoadResult> TakeResults(int32_t& pendingAfter, size_t most);
    // Jobs queued or running plus finished results not yet taken.
    int32_t Unfinished();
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
