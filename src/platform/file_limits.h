// How large a file of each kind may be. A read checks the file's size against its kind's limit
// before a byte is read: a larger file (a sparse file of gigabytes named index.txt, a picture
// of several gigabytes) is refused at once instead of being read whole first. Each limit lies
// far above what the program writes or a person keeps and well below what exhausts memory.
#pragma once

#include <cstdint>
#include <string>

namespace pinwall {

inline constexpr uint64_t kFileLimitMiB = uint64_t(1) << 20;

// Any file read whole: 4 GiB.
inline constexpr uint64_t kMaxAnyFileBytes = 4096 * kFileLimitMiB;
// Boards and videos: a board carries its videos, so both may be as large as any file.
inline constexpr uint64_t kMaxBoardFileBytes = kMaxAnyFileBytes;
inline constexpr uint64_t kMaxVideoFileBytes = kMaxAnyFileBytes;
// Model files (the glTF, GLB, FBX or OBJ itself; linked files have their own limit).
inline constexpr uint64_t kMaxModelFileBytes = 1024 * kFileLimitMiB;
// Picture files: a 16384 x 16384 PNG that does not compress at all is 1 GiB of pixels, far past
// the decoder's own pixel limit; real pictures of the largest size are a few hundred MB.
inline constexpr uint64_t kMaxPictureFileBytes = 512 * kFileLimitMiB;
// The board library's index: an entry is a few hundred bytes plus at most 20,000 of search
// text, so 128 MiB hold some 6,000 boards with full search text or 300,000 without.
inline constexpr uint64_t kMaxLibraryIndexBytes = 128 * kFileLimitMiB;
// A library entry's picture features: 976 bytes a picture, some 68,000 pictures.
inline constexpr uint64_t kMaxFeatureFileBytes = 64 * kFileLimitMiB;
// A library thumbnail (written as a 360 x 225 PNG).
inline constexpr uint64_t kMaxThumbnailFileBytes = 16 * kFileLimitMiB;
// settings.ini: a few kilobytes when written.
inline constexpr uint64_t kMaxSettingsFileBytes = 1 * kFileLimitMiB;
// A font file.
inline constexpr uint64_t kMaxFontFileBytes = 64 * kFileLimitMiB;

// " (larger than N MB)" for a message about a file refused by its limit.
inline std::string LargerThanText(uint64_t maxBytes) {
    return " (larger than " + std::to_string(maxBytes / kFileLimitMiB) + " MB)";
}

}  // namespace pinwall
