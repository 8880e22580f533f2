// Device-independent bitmaps as other programs put them on the clipboard: a bitmap information
// header (40, 108 or 124 bytes), optional colour masks and table, then the pixel rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/clipboard_content.h"

namespace pinwall {

// Decodes a 24- or 32-bit uncompressed or bit-field bitmap into RGBA pixels (rows top to bottom).
// Nothing for any other kind, an impossible size or a block too short for its rows. Never reads
// outside the block.
std::optional<ClipboardPicture> DecodeClipboardDib(std::span<const uint8_t> block);

// The same for a whole .bmp file: checks and skips the 14-byte file header.
std::optional<ClipboardPicture> DecodeClipboardBmp(std::span<const uint8_t> file);

}  // namespace pinwall
