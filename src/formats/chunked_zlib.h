// ChunkedZlib: a byte run packed in slices of 32 MiB, each a zlib stream, so that neither the
// packer's nor the unpacker's buffers grow without bound. Layout: u32 chunk count, then per
// chunk u32 raw length, u32 packed length and the zlib stream (with header and Adler-32).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/byte_sink.h"

namespace pinwall {

inline constexpr uint64_t kZlibChunkBytes = 33554432;  // 32 MiB of raw bytes per chunk
inline constexpr int kZlibLevel = 5;

// Packs the concatenation of the parts. Empty when a slice fails to compress.
std::vector<uint8_t> PackChunkedZlib(std::span<const std::span<const uint8_t>> parts);
// The same, written into the sink as it is made: the parts are read where they lie and only a
// small buffer is held; each chunk's packed length is patched in once its stream ends. False
// when a slice fails to compress or the sink fails; what was written then stays for the caller
// to cut back.
bool PackChunkedZlib(std::span<const std::span<const uint8_t>> parts, ByteSink& sink);

// The most bytes packing rawBytes can take, headers included, when nothing compresses.
uint64_t ChunkedZlibMostBytes(uint64_t rawBytes);

// Unpacks a stored run that must hold exactly rawSize bytes: every chunk must inflate to
// exactly its raw length and the raw lengths must add up to rawSize. The bytes are handed to
// sink piece by piece as they are inflated (never more than are really there), so a damaged
// length claim costs no memory. False on any inconsistency or when sink returns false.
bool UnpackChunkedZlib(std::span<const uint8_t> stored, uint64_t rawSize,
                       const std::function<bool(std::span<const uint8_t>)>& sink);

}  // namespace pinwall
