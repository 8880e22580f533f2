// libFuzzer target: text netpbm files and binary bitmaps of any shape must decode or be refused
// without crashing, and a decoded picture must have the size its header declared.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/picture/plain_pnm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!pinwall::IsPlainOrBitmapPnm(data, size)) return 0;
    const auto declared = pinwall::PlainPnmSize(data, size);
    const auto image = pinwall::DecodePlainPnm(data, size);
    if (!image) return 0;
    if (!declared || declared->first != image->width || declared->second != image->height) std::abort();
    if (image->pixels.size() != static_cast<size_t>(image->width) * image->height * 4) std::abort();
    return 0;
}
