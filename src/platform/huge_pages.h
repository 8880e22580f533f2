// Large buffers laid on huge pages. Touching fresh memory one 4 KiB page at a time costs a fault
// a page; on virtual machines such faults are slow enough that filling a buffer of hundreds of
// megabytes costs as much as reading it from disk. Asking for 2 MiB pages cuts the faults 512-fold.
// Where huge pages are off the advice is ignored and everything works as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pinwall {

// Buffers at least this large are worth the advice; smaller ones rarely span a whole huge page.
inline constexpr size_t kHugePageWorthy = size_t(8) << 20;

// A block from malloc (freed with free) of size bytes; a large one starts on a huge-page boundary,
// spans whole huge pages and is advised to be backed by them. Null when memory runs out.
uint8_t* AllocateOnHugePages(size_t size);

// Advises the whole pages inside [data, data + size) to be backed by huge pages once touched.
void AdviseHugePages(void* data, size_t size);

// Resizes an empty vector to size zero bytes, its storage advised onto huge pages before the
// bytes are first touched when it is large. Throws like vector::resize when memory runs out.
void ResizeOnHugePages(std::vector<uint8_t>& bytes, size_t size);

}  // namespace pinwall
