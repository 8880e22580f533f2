// Work on many independent pieces (the pictures of a board being opened) spread over the cores.
#pragma once

#include <cstddef>
#include <functional>

namespace pinwall {

// Threads worth starting for decoding on this machine: its cores, at most 8, at least 1.
unsigned DecodeThreads();

// Runs work(i) once for every i below count on up to `threads` threads, the caller's among them;
// indices are taken in order as threads come free. afterEach runs on the calling thread after
// each piece it finished. What work throws stops the taking of new pieces and is thrown again
// on the calling thread once every thread has stopped (the first of several).
void ForEachSideBySide(size_t count, unsigned threads, const std::function<void(size_t)>& work,
                       const std::function<void()>& afterEach = {});

}  // namespace pinwall
