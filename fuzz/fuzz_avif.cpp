// libFuzzer target: AVIF pictures through their library and Pinwall's checks
// (picture_format_fuzzing.h).
#include "picture_format_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzPictureFormat(pinwall::PictureFormat::Avif, data, size);
}
