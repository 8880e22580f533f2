// libFuzzer target: the FBX nesting check walks untrusted binary records and text; it must never
// read past the end or fail to stop, whatever the lengths and connections claim.
#include <cstddef>
#include <cstdint>

#include "media/model/fbx_check.h"
#include "media/model/obj_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)pinwall::CheckFbx(data, size);
    (void)pinwall::FbxFileVersion(data, size);
    (void)pinwall::FbxNamesNurbs(data, size);
    (void)pinwall::CheckObj(data, size);
    return 0;
}
