/*
 * Spreads indexed work over the calling thread and short-lived helper threads. All of them run the
 * same loop, drawing indices from one shared counter until it passes count or a failure sets the
 * stop flag. Helpers are joined before a stored exception is rethrown, so the locals they capture
 * by reference outlive them.
 */
#include "platform/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pinwall {

// hardware_concurrency may give 0 when the number is unknown; the clamp turns that into 1.
unsigned DecodeThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

void ForEachSideBySide(size_t count, unsigned threads, const std::function<void(size_t)>& work,
                       const std::function<void()>& afterEach) {
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex failureLock;
    std::exception_ptr failure;
    auto run = [&](bool caller) {
        while (!stop.load()) {
            const size_t i = next.fetch_add(1);
            if (i >= count) return;
            try {
                work(i);
            } catch (...) {
                std::lock_guard<std::mutex> g(failureLock);
                if (!failure) failure = std::current_exception();
                stop = true;
                return;
            }
            if (caller && afterEach) afterEach();
        }
    };
    // The caller takes one share itself: count 3 with threads 8 starts 2 helpers, count 0 starts
    // none.
    const size_t helpers = std::min<size_t>(count, std::max(1u, threads)) - (count > 0 ? 1 : 0);
    std::vector<std::thread> started;
    started.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t) {
        try {
            started.emplace_back(run, false);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running share the work
        }
    }
    run(true);
    for (std::thread& t : started) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace pinwall
