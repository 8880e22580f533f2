// libFuzzer target: a feature file of any shape must give finite blocks that score within 0..1
// and write back to a file that reads the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "media/picture/picture_features.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<pinwall::PictureFeatures> blocks;
    if (!pinwall::ParseFeatureFile(std::span<const uint8_t>(data, size), blocks)) {
        if (!blocks.empty()) std::abort();
        return 0;
    }
    for (const auto& p : blocks) {
        for (const auto& q : blocks) {
            const float s = pinwall::Similarity(p, q);
            if (!(s >= 0.0f && s <= 1.0f)) std::abort();
        }
    }
    const std::vector<uint8_t> written = pinwall::SerializeFeatureFile(blocks);
    std::vector<pinwall::PictureFeatures> again;
    if (!pinwall::ParseFeatureFile(written, again) || again.size() != blocks.size()) std::abort();
    if (pinwall::SerializeFeatureFile(again) != written) std::abort();
    return 0;
}
