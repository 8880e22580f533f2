// The faster decoders for the two commonest formats: JPEG through libjpeg-turbo and PNG through
// libspng. Each decodes to the same 8-bit RGBA as the general decoder behind DecodePicture, or
// gives nothing when it refuses the file (a format it does not handle, a file it finds damaged,
// a colour interpretation that would differ from the general decoder's). DecodePicture then hands
// a refused PNG to the general decoder, and a refused JPEG to DecodeJpegAsLibjpegReadsIt: the
// general decoder's JPEG reader trusts damaged Huffman tables and can read past them or stop the
// program on an assertion.
//
// These run no checks of their own besides those that bound their memory: DecodePicture runs the
// header probe, the pixel limits and the PNG chunk and stream checks first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "media/picture/picture_decode.h"
#include "media/picture/rgba_image.h"

namespace pinwall {

bool LooksLikeJpeg(const uint8_t* data, size_t size);
bool LooksLikePng(const uint8_t* data, size_t size);

// The size in a JPEG's frame header as libjpeg-turbo reads it (it also reads the arithmetic-coded
// and lossless frames the general decoder's probe does not know). Nothing when it cannot.
std::optional<PixelSize> FastJpegSize(const uint8_t* data, size_t size);

// Grey, YCbCr, RGB, and Adobe CMYK and YCCK JPEGs, baseline, progressive or arithmetic-coded.
// A CMYK picture is taken as Adobe writes it (inks stored inverted) and each colour is multiplied
// by the black, as the general decoder does; a four-channel file without Adobe's marker, or one
// whose three channels the two decoders would read differently (RGB against YCbCr), is refused.
// Any warning (a cut or damaged file, more than 500 scans) is a refusal. EXIF orientation is not
// applied, as the general decoder does not apply it either.
std::optional<RgbaImage> FastDecodeJpeg(const uint8_t* data, size_t size);

// Any JPEG libjpeg-turbo reads, in its own colour interpretation (four channels are inks, Adobe's
// inverted way, multiplied by the black). A cut or damaged file gives what could be decoded with
// the rest grey; only what libjpeg-turbo cannot read at all (a broken header, more than 500 scans)
// gives nothing.
std::optional<RgbaImage> DecodeJpegAsLibjpegReadsIt(const uint8_t* data, size_t size);

// Every PNG colour type and depth, interlaced or not, with its transparency chunk applied and
// 16-bit samples reduced to their high byte. Gamma and significant-bits chunks are ignored and
// checksums are not verified, as in the general decoder. No stored chunk may be longer than the
// file and the image data is read only as far as the rows it fills.
std::optional<RgbaImage> FastDecodePng(const uint8_t* data, size_t size);

// A PNG of grey samples of 8 bits or fewer and no transparency chunk, decoded as grey; nothing for
// any other PNG or one the decoder refuses.
std::optional<GreyImage> FastDecodeGreyPng(const uint8_t* data, size_t size);
// From the header alone: a PNG of grey samples of 8 bits or fewer, or a one-component JPEG.
bool HeaderSaysGrey(const uint8_t* data, size_t size);
// A one-component (grey) JPEG that decodes without a warning, as grey; nothing for any other.
std::optional<GreyImage> FastDecodeGreyJpeg(const uint8_t* data, size_t size);

}  // namespace pinwall
