/*
 * Large buffers are advised onto huge pages before their memory is first touched, since pages
 * already faulted in gain little; the results of madvise are ignored because the advice only
 * affects speed.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace pinwall {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}

uint8_t* AllocateOnHugePages(size_t size) {
    if (size < kHugePageWorthy) return static_cast<uint8_t*>(std::malloc(size));
    // aligned_alloc wants a multiple of the alignment, so 9 MiB is rounded up to 10 MiB.
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block) madvise(block, rounded, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(block);
}

void AdviseHugePages(void* data, size_t size) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start; rounding start up and end down keeps the advice off
    // neighbouring memory.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) / page * page;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void ResizeOnHugePages(std::vector<uint8_t>& bytes, size_t size) {
    if (size >= kHugePageWorthy && bytes.empty()) {
        // reserve obtains storage without writing to it; the resize below then zero-fills it in
        // place.
        bytes.reserve(size);
        AdviseHugePages(bytes.data(), bytes.capacity());
    }
    bytes.resize(size);
}

}  // namespace pinwall
