// For formats that store their pixels uncompressed (binary PNM, BMP and TGA without run-length
// coding) a header promises a number of pixel bytes; the decoder allocates the whole picture
// first and fills what is missing with zeros, so a header that lies makes a tiny file cost a
// gigabyte. These checks compare the promise with the bytes present before any pixel is decoded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pinwall {

// False when the bytes are a binary PNM (P5, P6), BMP or TGA whose header asks for more pixel
// bytes than follow it (for run-length coded TGA: more than its packets could cover). True for
// every other format and for headers these checks cannot read (the decoder refuses those).
bool RasterBytesPresent(const uint8_t* data, size_t size);

}  // namespace pinwall
