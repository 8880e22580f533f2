#include "import/loader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "formats/pureref_import.h"
#include "import/file_types.h"
#include "import/picture_import.h"
#include "import/web_import.h"
#include "media/media_items.h"
#include "media/model/model_asset.h"
#include "media/model/model_load.h"
#include "media/picture/picture_decode.h"
#include "media/video/make_video_asset.h"
#include "platform/file_limits.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/side_by_side.h"
#include "platform/web_address.h"
#include "platform/web_download.h"

namespace pinwall {

// Taking the file name first keeps a dot in a folder name from being read as the start of an
// extension.
std::string LoadExtension(const std::string& path) { return FileExtension(FileName(path)); }

namespace {

// Lives outside Loader because an abandoned thread may lower it after its loader is gone.
std::atomic<int32_t> abandonedRunning{0};

// A board keeps the files its pictures came from so that their originals can be restored; a
// relative one is taken from the board's own folder, never from wherever the program runs.
void ResolveSourcePaths(BoardLoad& board, const std::string& boardPath) {
    const std::string folder = FolderOf(boardPath);
    for (Item& item : board.items)
        if (item.image && !item.image->sourcePath.empty() && !IsWebAddress(item.image->sourcePath))
            item.image->sourcePath = AbsolutePathIn(item.image->sourcePath, folder);  // an address stays one
}

// A picture whose header claims at most this many bytes of RGBA pixels (64 megapixels) is decoded
// beside the pictures queued with it. A larger one, or one whose size its first bytes do not
// tell, runs alone: a drop of huge pictures never holds two of them in memory at once.
constexpr uint64_t kSideBySidePixelBytes = uint64_t(256) << 20;
constexpr uint64_t kHeaderBytes = uint64_t(256) << 10;

bool PictureFileJob(const LoadJob& job) {
    return !job.inMemory && !IsWebAddress(job.path) && FileTypeOf(LoadExtension(job.path)) == FileType::Picture;
}

// Reads only the start of the file. The sizes are widened to 64 bits before multiplying, so a huge
// claimed size cannot wrap into a small one. 8000 x 8000 needs 256,000,000 bytes and passes the
// limit of 268,435,456; 10000 x 8000 does not.
bool ModestPicture(const std::string& path) {
    const FileBytes head = ReadFilePrefix(path, kHeaderBytes);
    if (!head.ok) return false;
    const std::optional<PixelSize> size = PictureSize(head.bytes);
    return size && 4 * uint64_t(size->width) * uint64_t(size->height) <= kSideBySidePixelBytes;
}

// What the loading card shows: a download shows the host it comes from.
std::string JobName(const LoadJob& job) {
    if (!job.inMemory && IsWebAddress(job.path)) return WebAddressHost(CleanWebAddress(job.path));
    return job.inMemory ? job.path : FileName(job.path);
}

}  // namespace

int32_t AbandonedLoadsRunning() { return abandonedRunning.load(); }

// Does nothing while a thread is attached. Clearing stop lets the loader run again after Stop.
void Loader::Start() {
    if (thread.joinable()) return;
    {
        std::lock_guard<std::mutex> g(lock);
        stop = false;
    }
    StartWorker();
}

void Loader::StartWorker() {
    // Each thread gets its own LoaderWorker, so the abandoned flag of an earlier thread stays set
    // while the new one starts clean. Cancel calls this while holding the old gate, which stays
    // alive through the reference the abandoned thread holds.
    worker = std::make_shared<LoaderWorker>();
    // Copied into the thread, so an abandoned thread does not read process from a loader that may
    // no longer exist.
    LoadJobProcessor work = process ? process : LoadJobProcessor(ProcessLoadJob);
    thread = std::thread([this, self = worker, work = std::move(work)] {
        // ThreadMain returns true just when the thread was abandoned, which pairs this with the
        // increment in AbandonRunningJob.
        if (ThreadMain(self, work)) abandonedRunning -= 1;
    });
}

void Loader::AbandonRunningJob() {
    worker->abandoned = true;
    abandonedRunning += 1;
    thread.detach();
    // The abandoned thread will not do its own counting any more, so its share is removed here.
    // running excludes jobs already handed over: with four taken and one delivered, pending drops
    // by three.
    pending -= running;
    running = 0;
    progress = 0;
    currentName.clear();
}

void Loader::Stop() {
    {
        std::unique_lock<std::mutex> gate;
        if (worker) gate = std::unique_lock<std::mutex>(worker->gate);
        std::lock_guard<std::mutex> g(lock);
        stop = true;
        pending -= static_cast<int32_t>(queue.size());
        queue.clear();
        if (running > 0) AbandonRunningJob();
    }
    CancelRunningDownloads();
    wake.notify_all();
    if (thread.joinable()) thread.join();
    std::lock_guard<std::mutex> g(lock);
    results.clear();
}

// Queues one job per path under a new batch number, with index giving its position in the list. An
// empty list still uses up a number. Jobs added before Start wait in the queue.
uint64_t Loader::AddFiles(const std::vector<std::string>& paths, bool openAsBoard, float displaySize) {
    uint64_t batch = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        batch = nextBatch++;
        // With nothing pending a new round of counting begins; otherwise the new files join the
        // running totals.
        if (pending.load() == 0) {
            total = 0;
            done = 0;
        }
        int32_t index = 0;
        for (const std::string& p : paths) {
            LoadJob job;
            job.batch = batch;
            job.index = index++;
            job.path = p;
            job.openAsBoard = openAsBoard;
            job.displaySize = displaySize;
            queue.push_back(std::move(job));
        }
        pending += static_cast<int32_t>(paths.size());
        total += static_cast<int32_t>(paths.size());
    }
    wake.notify_one();
    return batch;
}

uint64_t Loader::AddOneJob(LoadJob job) {
    uint64_t batch = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        batch = nextBatch++;
        if (pending.load() == 0) {
            total = 0;
            done = 0;
        }
        job.batch = batch;
        queue.push_back(std::move(job));
        pending += 1;
        total += 1;
    }
    wake.notify_one();
    return batch;
}

uint64_t Loader::AddData(std::vector<uint8_t> bytes, const std::string& name) {
    LoadJob job;
    job.path = name;
    job.data = std::move(bytes);
    job.inMemory = true;
    job.displaySize = 0;
    return AddOneJob(std::move(job));
}

uint64_t Loader::AddWebPage(const std::string& address, float displaySize) {
    LoadJob job;
    job.path = address;
    job.displaySize = displaySize;
    job.pagePictures = true;
    return AddOneJob(std::move(job));
}

std::vector<LoadResult> Loader::TakeResults() {
    int32_t pendingAfter = 0;
    return TakeResults(pendingAfter, SIZE_MAX);
}

std::vector<LoadResult> Loader::TakeResults(int32_t& pendingAfter) { return TakeResults(pendingAfter, SIZE_MAX); }

std::vector<LoadResult> Loader::TakeResults(int32_t& pendingAfter, size_t most) {
    std::vector<LoadResult> out;
    {
        std::lock_guard<std::mutex> g(lock);
        if (most >= results.size()) {
            out = std::move(results);
            results.clear();
        } else {
            out.assign(std::make_move_iterator(results.begin()), std::make_move_iterator(results.begin() + most));
            results.erase(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(most));
        }
        pendingAfter = pending.load() + static_cast<int32_t>(results.size());
    }
    // Room was made: a loader held back by waiting results goes on.
    if (!out.empty()) wake.notify_all();
    return out;
}

int32_t Loader::Unfinished() {
    std::lock_guard<std::mutex> g(lock);
    return pending.load() + static_cast<int32_t>(results.size());
}

void Loader::Cancel() {
    std::unique_lock<std::mutex> gate;
    if (worker) gate = std::unique_lock<std::mutex>(worker->gate);
    std::lock_guard<std::mutex> g(lock);
    cancelThreshold = nextBatch;
    pending -= static_cast<int32_t>(queue.size());
    queue.clear();
    results.clear();
    if (running > 0) {
        AbandonRunningJob();
        if (!stop) StartWorker();
    }
    CancelRunningDownloads();  // the abandoned job's download stops instead of running on
}

std::string Loader::CurrentName() {
    std::lock_guard<std::mutex> g(lock);
    return currentName;
}

bool Loader::ThreadMain(std::shared_ptr<LoaderWorker> self, LoadJobProcessor work) {
    const unsigned threads = DecodeThreads();
    while (true) {
        // The next job, and the picture files queued right behind a picture file, taken together.
        std::vector<LoadJob> jobs;
        int side = 0;
        {
            std::unique_lock<std::mutex> g(lock);
            wake.wait(g, [this] { return stop || (!queue.empty() && results.size() < kMaxWaitingLoadResults); });
            if (stop) return false;
            do {
                jobs.push_back(std::move(queue.front()));
                queue.pop_front();
            } while (jobs.size() < threads && PictureFileJob(jobs.front()) && !queue.empty() &&
                     PictureFileJob(queue.front()));
            currentName = JobName(jobs.front());
            progress = 0;
            running = static_cast<int32_t>(jobs.size());
            side = optimiseSide.load();
        }
        const bool sideBySide = jobs.size() > 1 && std::all_of(jobs.begin(), jobs.end(),
                                                               [](const LoadJob& j) { return ModestPicture(j.path); });
        // From here until the gate is taken again this thread may be abandoned, and the loader
        // may be gone: it is reached only through the gate. The jobs' progress and their finished
        // results are shared under it; results are handed over in the order the jobs were queued,
        // so that a drop's items arrive, and are laid out, in the order they were dropped.
        std::vector<float> parts(jobs.size(), 0.0f);
        std::vector<std::optional<LoadResult>> finished(jobs.size());
        size_t handedOver = 0;
        ForEachSideBySide(jobs.size(), sideBySide ? threads : 1, [&](size_t i) {
            {
                std::lock_guard<std::mutex> gate(self->gate);
                if (self->abandoned) return;
            }
            const auto report = [this, &self, &parts, i](float p) {
                std::lock_guard<std::mutex> gate(self->gate);
                if (self->abandoned) return;
                parts[i] = p;
                float sum = 0;
                for (float part : parts) sum += part;
                progress = sum / static_cast<float>(parts.size());
            };
            LoadResult result = work(jobs[i], side, report);
            std::lock_guard<std::mutex> gate(self->gate);
            if (self->abandoned) return;
            finished[i] = std::move(result);
            parts[i] = 1;
            if (handedOver != i) return;  // an earlier job is still running
            {
                std::lock_guard<std::mutex> g(lock);
                for (; handedOver < jobs.size() && finished[handedOver]; ++handedOver) {
                    if (jobs[handedOver].batch >= cancelThreshold) results.push_back(std::move(*finished[handedOver]));
                    // The job ends while the lock is held, so a reader of pending that then takes
                    // the results always finds this job's result among them.
                    pending -= 1;
                    done += 1;
                    running -= 1;
                }
                if (handedOver < jobs.size())
                    currentName = JobName(jobs[handedOver]);
                else if (queue.empty())
                    currentName.clear();
            }
            if (notify) notify();
        });
        std::lock_guard<std::mutex> gate(self->gate);
        if (self->abandoned) return true;
    }
}

namespace {

// Maps a stage's own progress into the slice [lo, hi] of the job's progress.
std::function<void(float)> Slice(const std::function<void(float)>& progress, float lo, float hi) {
    return [progress, lo, hi](float p) {
        // A stage that overshoots stays within its slice. For the slice 0.25 to 1, half-way is
        // reported as 0.625.
        if (progress) progress(lo + (hi - lo) * std::clamp(p, 0.0f, 1.0f));
    };
}

}  // namespace

LoadResult ProcessLoadJob(const LoadJob& job, int optimiseSide, const std::function<void(float)>& progress) {
    LoadResult r;
    r.kind = LoadKind::Error;
    r.batch = job.batch;
    r.index = job.index;
    r.path = job.path;
    r.name = job.inMemory ? job.path : FileName(job.path);
    if (progress) progress(0);

    if (!job.inMemory && IsWebAddress(job.path)) return ProcessWebJob(job, optimiseSide, progress);
    if (job.inMemory) {
        std::string message;
        if (!ParseBoard(job.data, r.board, message, progress)) {
            r.error = message.empty() ? "Cannot open " + r.name : message;
            return r;
        }
        r.kind = LoadKind::Board;
        r.warning = message;
        return r;
    }
    const std::string ext = LoadExtension(job.path);
    const FileType type = FileTypeOf(ext);
    if (type == FileType::Board || type == FileType::PureRef) {
        FileBytes file = ReadWholeFile(job.path, kMaxBoardFileBytes, Slice(progress, 0.0f, 0.25f));
        if (!file.ok) {
            r.error = "Cannot read " + r.name + (file.tooLarge ? LargerThanText(kMaxBoardFileBytes) : "");
            return r;
        }
        if (type == FileType::PureRef) {
            std::string error, warning;
            if (!ImportPureRef(file.bytes, r.board, error, warning)) {
                r.error = error.empty() ? "Cannot open " + r.name : error;
                return r;
            }
            if (progress) progress(1);
            r.kind = LoadKind::Board;
            r.openAsBoard = job.openAsBoard;
            r.warning = warning;
            return r;
        }
        std::string message;
        if (!ParseBoard(file.bytes, r.board, message, Slice(progress, 0.25f, 1.0f))) {
            r.error = message.empty() ? "Cannot open " + r.name : message;
            return r;
        }
        ResolveSourcePaths(r.board, job.path);
        r.kind = LoadKind::Board;
        r.openAsBoard = job.openAsBoard;
        r.warning = message;
        return r;
    }
    if (type == FileType::Picture) {
        FileBytes file = ReadWholeFile(job.path, kMaxPictureFileBytes, Slice(progress, 0.0f, 0.3f));
        if (!file.ok) {
            r.error = "Cannot read " + r.name + (file.tooLarge ? LargerThanText(kMaxPictureFileBytes) : "");
            return r;
        }
        std::string message;
        Item item;
        if (!ImportPicture(std::move(file.bytes), job.path, optimiseSide, item, r.bytesSaved, message)) {
            r.error = r.name + ": " + message;
            return r;
        }
        if (progress) progress(1);
        r.kind = LoadKind::Item;
        r.item = std::move(item);
        if (!message.empty()) r.warning = r.name + ": " + message;
        return r;
    }
    if (type == FileType::Video) {
        FileBytes file = ReadWholeFile(job.path, kMaxVideoFileBytes, Slice(progress, 0.0f, 0.9f));
        if (!file.ok) {
            r.error = "Cannot read " + r.name + (file.tooLarge ? LargerThanText(kMaxVideoFileBytes) : "");
            return r;
        }
        std::string message;
        std::shared_ptr<VideoAsset> asset = MakeVideoAsset(std::move(file.bytes), ext, message);
        if (!asset) {
            r.error = r.name + ": " + message;
            return r;
        }
        r.kind = LoadKind::Item;
        r.item = MakeVideoItem(asset, r.name);
        if (progress) progress(1);
        return r;
    }
    if (type == FileType::Model) {
        ModelData data;
        std::string message;
        if (!LoadModel(job.path, data, message, Slice(progress, 0.0f, 0.8f))) {
            r.error = r.name + ": " + message;
            return r;
        }
        if (optimiseSide >= 1) r.bytesSaved = OptimiseModelImages(data, optimiseSide, Slice(progress, 0.8f, 0.95f));
        r.kind = LoadKind::Item;
        r.item = MakeModelItem(MakeModelAsset(std::move(data)), r.name, job.displaySize);
        if (progress) progress(1);
        return r;
    }
    r.error = r.name + ": unsupported file type";
    return r;
}

}  // namespace pinwall
