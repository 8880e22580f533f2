// Photoshop files (.psd, and .psb large documents): the merged picture every saved file carries,
// read here in every colour mode Photoshop saves it in (bitmap, grey, indexed, RGB, CMYK, duotone
// as grey, Lab) at 1, 8, 16 and 32 bits a sample, raw or run-length (PackBits) coded. Only the
// colour channels are shown; the next channel is the picture's transparency only when the file
// says so (a negative layer count), as further channels are usually saved selections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/picture/rgba_image.h"

namespace pinwall {

// The file starts with the Photoshop signature.
bool LooksLikePsd(const uint8_t* data, size_t size);

// The merged picture as 8-bit RGBA: 16-bit samples keep their high byte, 32-bit ones (linear
// light, as Photoshop keeps them) are encoded as sRGB, CMYK inks are multiplied out and Lab is
// converted to sRGB. Nothing when the file is not a Photoshop file, is of a kind named by
// PsdUnsupportedReason, or holds fewer bytes than its header, row table or runs need.
std::optional<RgbaImage> DecodePsd(const uint8_t* data, size_t size);

// The ICC profile among the image resources (id 1039), or empty (none, or one past
// kMaxIccProfileBytes). It describes the colour mode's colours: only an RGB one is converted.
std::vector<uint8_t> PsdIccProfile(const uint8_t* data, size_t size);

// Why a Photoshop file of this kind cannot be shown ("16-bit multichannel PSD is not supported"),
// or empty when its kind is read (it may still be damaged).
std::string PsdUnsupportedReason(const uint8_t* data, size_t size);

}  // namespace pinwall
