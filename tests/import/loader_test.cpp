// The loader thread: results come back for every queued file, in one batch, with the errors
// worded for the user, and a cancel drops what is queued without losing count.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <filesystem>

#include "formats/board_file.h"
#include "import/loader.h"
#include "media/picture/image_asset.h"
#include "media/picture/png_encode.h"
#include "platform/side_by_side.h"
#include "support/run_program.h"

namespace pinwall {
namespace {

using test::TempDir;

std::string PngBytes(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
    const std::vector<uint8_t> png = EncodePng(rgba.data(), width, height);
    return std::string(png.begin(), png.end());
}

// Collects results until `count` arrived or the deadline passed, waking on the loader's notify.
struct Collector {
    std::mutex lock;
    std::condition_variable woken;
    int notified = 0;

    std::vector<LoadResult> Wait(Loader& loader, size_t count) {
        std::vector<LoadResult> all;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (all.size() < count && std::chrono::steady_clock::now() < deadline) {
            {
                std::unique_lock<std::mutex> g(lock);
                woken.wait_until(g,
                                 std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(200)));
            }
            for (LoadResult& r : loader.TakeResults()) all.push_back(std::move(r));
        }
        return all;
    }
};

TEST(LoaderTest, EveryFileOfABatchComesBackWithItsIndexAndError) {
    TempDir dir;
    ASSERT_TRUE(test::WriteBytes(dir / "a.png", PngBytes(30, 20)));
    ASSERT_TRUE(test::WriteBytes(dir / "b.png", "not a picture"));
    ASSERT_TRUE(test::WriteBytes(dir / "c.txt", "text"));
    ASSERT_TRUE(test::WriteBytes(dir / "d.png", PngBytes(8, 9)));

    Loader loader;
    Collector collector;
    loader.notify = [&] {
        std::lock_guard<std::mutex> g(collector.lock);
        ++collector.notified;
        collector.woken.notify_all();
    };
    loader.Start();
    const uint64_t batch = loader.AddFiles({dir / "a.png", dir / "b.png", dir / "c.txt", dir / "d.png"}, false, 420);
    std::vector<LoadResult> results = collector.Wait(loader, 4);
    loader.Stop();

    ASSERT_EQ(results.size(), 4u);
    std::sort(results.begin(), results.end(),
              [](const LoadResult& x, const LoadResult& y) { return x.index < y.index; });
    for (const LoadResult& r : results) EXPECT_EQ(r.batch, batch);
    EXPECT_EQ(results[0].kind, LoadKind::Item);
    ASSERT_NE(results[0].item.image, nullptr);
    EXPECT_EQ(results[0].item.image->width, 30);
    EXPECT_EQ(results[0].item.h, 20.0f);
    EXPECT_EQ(results[1].kind, LoadKind::Error);
    EXPECT_EQ(results[1].error.rfind("b.png: ", 0), 0u) << results[1].error;
    EXPECT_EQ(results[2].kind, LoadKind::Error);
    EXPECT_EQ(results[2].error, "c.txt: unsupported file type");
    EXPECT_EQ(results[3].kind, LoadKind::Item);
    EXPECT_EQ(loader.pending.load(), 0);
    EXPECT_EQ(loader.done.load(), 4);
    EXPECT_GE(collector.notified, 4);
}

TEST(LoaderTest, CancelDropsQueuedJobsAndKeepsTheCountsRight) {
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        paths.push_back(dir / ("p" + std::to_string(i) + ".png"));
        ASSERT_TRUE(test::WriteBytes(paths.back(), PngBytes(64, 64)));
    }
    Loader loader;
    loader.Start();
    loader.AddFiles(paths, false, 420);
    loader.Cancel();
    // A job already running when the cancel came finishes, but its result is dropped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (loader.pending.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(loader.pending.load(), 0);
    EXPECT_TRUE(loader.TakeResults().empty());

    // The loader goes on with what is queued after the cancel.
    const uint64_t batch = loader.AddFiles({paths[0]}, false, 420);
    Collector collector;
    std::vector<LoadResult> results = collector.Wait(loader, 1);
    loader.Stop();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].batch, batch);
    EXPECT_EQ(results[0].kind, LoadKind::Item);
}

TEST(LoaderTest, ABoardsPicturesAreKnownByTheirSourcesTakenFromTheBoardsFolder) {
    TempDir dir;
    ASSERT_TRUE(test::WriteBytes(dir / "a.png", PngBytes(12, 10)));
    ASSERT_TRUE(test::WriteBytes(dir / "c.png", PngBytes(7, 5)));
    std::filesystem::create_directories(dir / "boards");
    Loader loader;
    loader.Start();
    Collector collector;
    loader.AddFiles({dir / "a.png", dir / "c.png"}, false, 420);
    std::vector<LoadResult> pictures = collector.Wait(loader, 2);
    ASSERT_EQ(pictures.size(), 2u);
    std::sort(pictures.begin(), pictures.end(),
              [](const LoadResult& x, const LoadResult& y) { return x.index < y.index; });
    for (const LoadResult& r : pictures) ASSERT_EQ(r.kind, LoadKind::Item) << r.error;
    EXPECT_EQ(pictures[0].item.image->sourcePath, dir / "a.png");

    // A board that keeps a picture's source relative to itself (as an older one may) has it taken
    // from its own folder; an absolute one is only tidied.
    Item relative = pictures[0].item, absolute = pictures[1].item;
    relative.image->sourcePath = "../a.png";
    absolute.image->sourcePath = dir.path + "//boards/../c.png";
    const std::vector<uint8_t> board = SerializeBoard({&relative, &absolute});
    ASSERT_TRUE(test::WriteBytes(dir / "boards/b.wall", std::string(board.begin(), board.end())));
    loader.AddFiles({dir / "boards/b.wall"}, true, 420);
    std::vector<LoadResult> opened = collector.Wait(loader, 1);
    loader.Stop();
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(opened[0].kind, LoadKind::Board) << opened[0].error;
    ASSERT_EQ(opened[0].board.items.size(), 2u);
    ASSERT_TRUE(opened[0].board.items[0].image && opened[0].board.items[1].image);
    EXPECT_EQ(opened[0].board.items[0].image->sourcePath, dir / "a.png");
    EXPECT_EQ(opened[0].board.items[1].image->sourcePath, dir / "c.png");
}

// A job that holds its thread until the test lets it go, the way a long model parse does.
struct HeldJob {
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
    bool finished = false;

    template <typename Predicate>
    bool WaitFor(Predicate predicate) {
        std::unique_lock<std::mutex> g(lock);
        return changed.wait_for(g, std::chrono::seconds(30), predicate);
    }
    void Set(bool HeldJob::*flag) {
        std::lock_guard<std::mutex> g(lock);
        this->*flag = true;
        changed.notify_all();
    }
};

LoadJobProcessor HoldingJobsNamedSlow(std::shared_ptr<HeldJob> held) {
    return [held](const LoadJob& job, int, const std::function<void(float)>& progress) {
        LoadResult r;
        r.kind = LoadKind::Error;
        r.batch = job.batch;
        r.path = job.path;
        r.error = job.path;
        if (job.path == "slow") {
            held->Set(&HeldJob::started);
            held->WaitFor([&] { return held->released; });
            // Reports progress after the loader left it behind (and may be gone).
            progress(0.5f);
            held->Set(&HeldJob::finished);
        }
        return r;
    };
}

bool NoAbandonedLoadWithin30s() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (AbandonedLoadsRunning() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return AbandonedLoadsRunning() == 0;
}

TEST(LoaderTest, ACancelOrAStopNeverWaitsForTheJobRunning) {
    auto held = std::make_shared<HeldJob>();
    {
        Loader loader;
        loader.process = HoldingJobsNamedSlow(held);
        loader.Start();
        loader.AddFiles({"slow", "queued"}, false, 420);
        ASSERT_TRUE(held->WaitFor([&] { return held->started; }));
        loader.Cancel();
        EXPECT_EQ(loader.pending.load(), 0) << "the running job still counts after the cancel";
        EXPECT_EQ(loader.CurrentName(), "");

        // The next file loads while the cancelled one is still being read.
        const uint64_t batch = loader.AddFiles({"next"}, false, 420);
        Collector collector;
        std::vector<LoadResult> results = collector.Wait(loader, 1);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].batch, batch);
        EXPECT_EQ(results[0].path, "next");
        EXPECT_FALSE(held->finished);
        EXPECT_EQ(AbandonedLoadsRunning(), 1);

        held->Set(&HeldJob::released);
        EXPECT_TRUE(held->WaitFor([&] { return held->finished; }));
        EXPECT_TRUE(NoAbandonedLoadWithin30s());
        EXPECT_TRUE(loader.TakeResults().empty()) << "a cancelled job's result came back";
        loader.Stop();
    }

    // Stopping (quitting) does not wait for the job either, and the job may end after the
    // loader itself is gone.
    held = std::make_shared<HeldJob>();
    auto loader = std::make_unique<Loader>();
    loader->process = HoldingJobsNamedSlow(held);
    loader->Start();
    loader->AddFiles({"slow"}, false, 420);
    ASSERT_TRUE(held->WaitFor([&] { return held->started; }));
    loader->Stop();
    EXPECT_EQ(loader->pending.load(), 0);
    loader.reset();
    EXPECT_FALSE(held->finished) << "the stop waited for the job";
    held->Set(&HeldJob::released);
    EXPECT_TRUE(held->WaitFor([&] { return held->finished; }));
    EXPECT_TRUE(NoAbandonedLoadWithin30s());
}

// Counts the jobs running at once. Each job waits up to two seconds for a second one to join it,
// then, when the test holds the jobs, until the test lets them go. When two ran together the
// first job of the batch finishes last.
struct Overlap {
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    int most = 0;
    int ended = 0;
    bool hold = false;
    bool released = false;

    LoadJobProcessor Processor() {
        return [this](const LoadJob& job, int, const std::function<void(float)>& progress) {
            {
                std::unique_lock<std::mutex> g(lock);
                most = std::max(most, ++running);
                changed.notify_all();
                changed.wait_for(g, std::chrono::seconds(2), [this] { return running >= 2; });
                if (hold) changed.wait_for(g, std::chrono::seconds(30), [this] { return released; });
                if (job.index == 0 && most >= 2)
                    changed.wait_for(g, std::chrono::seconds(2), [this] { return ended >= 1; });
            }
            progress(0.5f);
            {
                std::lock_guard<std::mutex> g(lock);
                --running;
                ++ended;
                changed.notify_all();
            }
            LoadResult r;
            r.batch = job.batch;
            r.index = job.index;
            r.path = job.path;
            return r;
        };
    }
};

TEST(LoaderTest, PicturesQueuedTogetherRunSideBySideUnlessOneClaimsAHugeSizeAndComeBackInOrder) {
    if (DecodeThreads() < 2) GTEST_SKIP() << "one core";
    TempDir dir;
    ASSERT_TRUE(test::WriteBytes(dir / "a.png", PngBytes(30, 20)));
    ASSERT_TRUE(test::WriteBytes(dir / "b.png", PngBytes(8, 9)));
    // A header claiming 16384 x 16384: a gigabyte of pixels once decoded.
    ASSERT_TRUE(test::WriteBytes(dir / "huge.ppm", "P6\n16384 16384\n255\n"));

    struct Case {
        std::vector<std::string> files;
        int most;
    };
    const Case cases[] = {
        {{"a.png", "b.png"}, 2},
        {{"a.png", "huge.ppm"}, 1},
        {{"a.png", "notes.txt"}, 1},  // only pictures go side by side
    };
    for (const Case& c : cases) {
        Overlap overlap;
        Loader loader;
        loader.process = overlap.Processor();
        loader.Start();
        std::vector<std::string> paths;
        for (const std::string& f : c.files) paths.push_back(dir / f);
        loader.AddFiles(paths, false, 420);
        Collector collector;
        const std::vector<LoadResult> results = collector.Wait(loader, paths.size());
        loader.Stop();
        ASSERT_EQ(results.size(), paths.size()) << c.files[1];
        // Whichever finished first, the results come back in the order the files were given.
        for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].index, static_cast<int32_t>(i));
        EXPECT_EQ(overlap.most, c.most) << c.files[1];
        EXPECT_EQ(loader.pending.load(), 0) << c.files[1];
        EXPECT_EQ(loader.done.load(), static_cast<int32_t>(paths.size())) << c.files[1];
    }

    // A cancel while pictures run side by side drops them all at once (with three cores or more
    // the third may have started too by the time the test looks).
    Overlap overlap;
    overlap.hold = true;
    {
        Loader loader;
        loader.process = overlap.Processor();
        loader.Start();
        loader.AddFiles({dir / "a.png", dir / "b.png", dir / "a.png"}, false, 420);
        {
            std::unique_lock<std::mutex> g(overlap.lock);
            ASSERT_TRUE(overlap.changed.wait_for(g, std::chrono::seconds(30), [&] { return overlap.running >= 2; }));
        }
        loader.Cancel();
        EXPECT_EQ(loader.pending.load(), 0);
        EXPECT_EQ(loader.CurrentName(), "");
        {
            std::lock_guard<std::mutex> g(overlap.lock);
            overlap.released = true;
            overlap.changed.notify_all();
        }
        loader.Stop();
        EXPECT_TRUE(loader.TakeResults().empty());
    }
    EXPECT_TRUE(NoAbandonedLoadWithin30s());
}

}  // namespace
}  // namespace pinwall

namespace pinwall {
namespace {

// Results the main thread has not taken hold the decoding back: with room for four results of
// 1 MiB the thread stops after four, a frame's take of 2 MiB gets two (in order) and counts the
// rest as still to come, and taking makes room for the next jobs until all fifty came back.
TEST(LoaderTest, UntakenResultsHoldTheDecodingBack) {
    constexpr uint64_t kMiB = uint64_t(1) << 20;
    std::atomic<int> processed{0};
    Loader loader;
    loader.resultBudget = 4 * kMiB;
    loader.process = [&](const LoadJob& job, int, const std::function<void(float)>&) {
        ++processed;
        LoadResult r;
        r.kind = LoadKind::Item;
        r.batch = job.batch;
        r.index = job.index;
        r.item.image = std::make_shared<ImageAsset>();
        r.item.image->bytes.resize(kMiB);
        return r;
    };
    loader.Start();
    std::vector<std::string> paths;
    for (int i = 0; i < 50; ++i) paths.push_back("/nonexistent/f" + std::to_string(i) + ".txt");
    loader.AddFiles(paths, false, 420);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (loader.waiting.load() < 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(loader.waiting.load(), 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // time enough to run away, were it free to
    EXPECT_EQ(processed.load(), 4) << "jobs ran while the results filled their budget";
    EXPECT_EQ(ResultBytes(LoadResult{}), 0u);

    int32_t pendingAfter = 0;
    std::vector<LoadResult> first = loader.TakeResults(pendingAfter, 2 * kMiB);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].index, 0);
    EXPECT_EQ(first[1].index, 1);
    EXPECT_EQ(pendingAfter, 48) << "results left for a later frame are still to come";

    std::vector<LoadResult> all = std::move(first);
    while (all.size() < 50 && std::chrono::steady_clock::now() < deadline) {
        for (LoadResult& r : loader.TakeResults(pendingAfter, 2 * kMiB)) all.push_back(std::move(r));
        EXPECT_LE(loader.waiting.load(), 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(all.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(all[i].index, i);
    EXPECT_EQ(pendingAfter, 0);
    EXPECT_EQ(loader.waiting.load(), 0);
    loader.Stop();
}

}  // namespace
}  // namespace pinwall
