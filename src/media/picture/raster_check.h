// A picture's header promises a number of pixels, and the decoder allocates the whole picture
// first and fills what is missing, so a header that lies makes a tiny file cost a gigabyte. Raw
// pixels (binary PNM, BMP, TGA, PSD) take a known number of bytes; run-length coded ones (TGA,
// PSD, Radiance HDR, Softimage PIC) at least the bytes of their longest runs, and Huffman-coded
// JPEG at least a bit for each 8 x 8 block. These checks compare that least with the bytes present
// before any pixel is decoded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pinwall {

// False when the bytes are a binary PNM (P5, P6), BMP, TGA, PSD, HDR, PIC or JPEG whose header asks for
// more pixels than the bytes after it could hold. True for every other format and for headers these
// checks cannot read (the decoder refuses those).
bool RasterBytesPresent(const uint8_t* data, size_t size);

}  // namespace pinwall
