// The compressed image data of a PNG measured against the rows its header declares. The decoder
// inflates the whole stream into memory before it looks at a row, so a small file whose stream
// inflates far beyond its picture costs as much memory and time as the stream claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pinwall {

enum class PngStreamCheck {
    Fits,     // not a PNG, a header this check cannot read, or a stream no longer than the rows
    Trimmed,  // the stream holds more than the rows: trimmed holds the same PNG with only the rows
    Broken,   // the stream ends before the rows are filled
};

// Inflates the image data (stopping as soon as it passes the declared rows, filters bytes and
// interlacing included) without keeping it. For a stream that goes on past the rows, builds in
// trimmed a copy of the file whose image data holds exactly the rows; the decoder then never sees
// the rest.
PngStreamCheck CheckPngStream(const uint8_t* data, size_t size, std::vector<uint8_t>& trimmed);

}  // namespace pinwall
