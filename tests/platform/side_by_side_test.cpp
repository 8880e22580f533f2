#include "platform/side_by_side.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pinwall {
namespace {

TEST(SideBySide, EveryPieceRunsOnceWhateverTheThreads) {
    for (size_t count : {size_t(0), size_t(1), size_t(3), size_t(200)}) {
        for (unsigned threads : {0u, 1u, 2u, 8u}) {
            std::vector<std::atomic<int>> runs(count);
            std::atomic<int> afterEach{0};
            ForEachSideBySide(
                count, threads, [&](size_t i) { ++runs[i]; }, [&] { ++afterEach; });
            for (size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << count << " " << threads << " " << i;
            EXPECT_LE(afterEach.load(), static_cast<int>(count));
            if (threads <= 1) EXPECT_EQ(afterEach.load(), static_cast<int>(count)) << "the caller did all";
        }
    }
}

TEST(SideBySide, PiecesRunOnSeveralThreadsAndAThrowReachesTheCaller) {
    std::mutex lock;
    std::set<std::thread::id> seen;
    std::atomic<int> waiting{0};
    // Each of the first two pieces waits until the other has started: only two threads get there.
    ForEachSideBySide(2, 2, [&](size_t) {
        {
            // The lock must be released before the spin below, or the second piece could never get
            // in to raise waiting to 2.
            std::lock_guard<std::mutex> g(lock);
            seen.insert(std::this_thread::get_id());
        }
        ++waiting;
        while (waiting.load() < 2) std::this_thread::yield();
    });
    EXPECT_EQ(seen.size(), 2u);

    std::atomic<int> ran{0};
    EXPECT_THROW(ForEachSideBySide(100, 4,
                                   [&](size_t i) {
                                       // Counted before the throw, so piece 10 is itself among the
                                       // 11 pieces, 0 to 10, expected below.
                                       ++ran;
                                       if (i == 10) throw std::runtime_error("piece 10");
                                   }),
                 std::runtime_error);
    EXPECT_GE(ran.load(), 11);
}

}  // namespace
}  // namespace pinwall
