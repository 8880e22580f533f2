// Picture features for the similar-picture search: a fixed-size block describing a picture's
// layout, colours and shapes, a score between two blocks, and the byte form shared by the
// library's ".feat" files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pinwall {

inline constexpr size_t kFeatureBlockBytes = 976;

struct PictureFeatures {
    bool valid = false;               // false: the picture gave no features
    uint64_t shapeBits = 0;           // gradient-sign hash of the luminance, bit 0 least significant
    std::array<float, 64> colours{};  // 4 x 4 x 4 RGB cube, summing to 1 (or all 0)
    std::array<float, 48> layout{};   // 4 x 4 cells row by row, each L/100, a/128, b/128
    std::array<float, 128> edges{};   // 4 x 4 cells x 8 orientation bins, L2-normalised
};

// The features of 8-bit straight-alpha RGBA pixels, rows top first. Transparent pixels are laid
// over middle grey. Only about 90000 pixels are sampled whatever the size. An empty picture or a
// buffer shorter than width x height x 4 bytes gives an invalid block.
PictureFeatures ExtractFeatures(int width, int height, std::span<const uint8_t> rgba);
// The same for 4 bytes a pixel (RGBA) or 1 (opaque grey).
PictureFeatures ExtractFeatures(int width, int height, std::span<const uint8_t> pixels, int bytesPerPixel);

// 0..1; 0 when either block is invalid. Blocks read from files may hold any finite values: the
// result still stays within 0..1.
float Similarity(const PictureFeatures& p, const PictureFeatures& q);

// The 976-byte little-endian form: valid byte, 7 zero bytes, the u64 shape bits, then the
// colour, layout and edge floats.
std::array<uint8_t, kFeatureBlockBytes> EncodeFeatures(const PictureFeatures& features);

// Reads one block of exactly kFeatureBlockBytes bytes. False (and out untouched) when the size
// is wrong, the valid byte is neither 0 nor 1, or a float is not finite.
bool DecodeFeatures(std::span<const uint8_t> bytes, PictureFeatures& out);

// A ".feat" file: u32 count (little-endian), then the blocks.
std::vector<uint8_t> SerializeFeatureFile(std::span<const PictureFeatures> blocks);

// The blocks of a ".feat" file. A file shorter than its count claims gives nothing (false);
// bytes after the claimed blocks are ignored; a block that does not decode is skipped.
bool ParseFeatureFile(std::span<const uint8_t> bytes, std::vector<PictureFeatures>& out);

}  // namespace pinwall
