// Still-picture decoding and header probing (PNG, JPEG, BMP, TGA, PSD composite, HDR, PIC, PNM and
// the first frame of a GIF; WebP, TIFF, AVIF, HEIC, OpenEXR and SVG through picture_formats.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/picture/rgba_image.h"

namespace pinwall {

struct PixelSize {
    int width = 0, height = 0;
};

// The pixel size read from the file header, without decoding the pixels. Nothing when the header
// is not one of a known format or the bytes are empty or 2 GiB or longer. JPEG frames only the
// faster decoder reads (arithmetic-coded ones) are sized too.
std::optional<PixelSize> PictureSize(const uint8_t* data, size_t size);
inline std::optional<PixelSize> PictureSize(const std::vector<uint8_t>& bytes) {
    return PictureSize(bytes.data(), bytes.size());
}

// Decodes to 8-bit RGBA (16-bit channels reduced to 8 bits, HDR mapped to 8 bits). Nothing for
// empty input, input of 2^31 bytes or more, pixels whose RGBA size does not fit in 2^31 - 1 bytes,
// or bytes the decoder cannot read. JPEG and PNG go through faster decoders (fast_decode.h) once
// the checks have passed; what those refuse goes to the general decoder. A JPEG or PNG is shown as
// it was taken: its embedded colour profile is converted to sRGB and its EXIF orientation applied
// (picture_metadata.h), so width and height are those of the upright picture.
std::optional<RgbaImage> DecodePicture(const uint8_t* data, size_t size);
inline std::optional<RgbaImage> DecodePicture(const std::vector<uint8_t>& bytes) {
    return DecodePicture(bytes.data(), bytes.size());
}

// The same pixels as stored in the file: no orientation applied, no colour profile converted. For
// the textures of 3D models, whose formats ask for the stored pixels.
std::optional<RgbaImage> DecodePictureAsStored(const uint8_t* data, size_t size);

// Why a picture of this kind is not shown, when its kind is one a reader knows and does not read
// ("16-bit multichannel PSD is not supported"); empty for every other picture, readable or not.
std::string UnsupportedPictureReason(const uint8_t* data, size_t size);
inline std::string UnsupportedPictureReason(const std::vector<uint8_t>& bytes) {
    return UnsupportedPictureReason(bytes.data(), bytes.size());
}

// A PNG of 8-bit (or fewer) grey samples without transparency, or a grey JPEG that decodes
// cleanly, decoded as grey after the same checks as DecodePicture, with its EXIF orientation
// applied (a grey colour profile is not converted). Nothing for every other
// picture: DecodePicture reads those.
std::optional<GreyImage> DecodeGreyPicture(const uint8_t* data, size_t size);
inline std::optional<GreyImage> DecodeGreyPicture(const std::vector<uint8_t>& bytes) {
    return DecodeGreyPicture(bytes.data(), bytes.size());
}

// A still picture as the board keeps it until its upload: in grey when DecodeGreyPicture reads it,
// else in colour. False when neither reads it.
bool DecodeForBoard(const std::vector<uint8_t>& bytes, RgbaImage& colour, GreyImage& grey);

// Each grey sample as an opaque RGBA pixel.
RgbaImage GreyToRgba(const GreyImage& grey);

}  // namespace pinwall
