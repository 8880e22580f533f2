// Recognising a picture format by its first bytes, whatever the file is called.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pinwall {

// ".png", ".jpg", ".gif", ".bmp", ".psd", ".hdr", ".pnm", ".tga", ".webp", ".tif", ".avif",
// ".heic", ".exr", ".svg", or empty when none matches.
std::string PictureKindOf(const uint8_t* data, size_t size);
inline std::string PictureKindOf(const std::vector<uint8_t>& bytes) {
    return PictureKindOf(bytes.data(), bytes.size());
}

}  // namespace pinwall
