// libFuzzer target: the GIF block walk must never read past the end, and never count fewer frames
// than the decoder then produces (the frame budget is checked against the walk's count).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/picture/gif_decode.h"
#include "media/picture/gif_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto scan = pinwall::ScanGif(data, size);
    // Decoding costs far more than the walk: only small pictures are decoded to compare counts.
    if (!scan || size > 4096 || static_cast<int64_t>(scan->width) * scan->height > 256 * 256) return 0;
    const auto animation = pinwall::DecodeGif(data, size);
    if (animation && animation->frames.size() > scan->delays.size()) std::abort();
    return 0;
}
