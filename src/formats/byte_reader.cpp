/*
 * Fixed-width values are copied out by Read and put together from single bytes, while strings,
 * blobs and skips go through Take, which hands back a view. Both compare the request with the
 * bytes left before they move pos, so a failed request leaves pos where it was. A caller can
 * therefore read a run of fields and check ok once at the end, as long as it does not act on a
 * length or count before that.
 */
#include "formats/byte_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pinwall {

namespace {

template <typename T>
T ReadLittle(ByteReader& r) {
    uint8_t raw[sizeof(T)] = {};
    if (!r.Read(raw, sizeof(T))) return T{};
    uint64_t value = 0;
    // Shifting makes the result independent of the host's byte order: 01 02 00 00 gives 0x0201,
    // which is 513.
    for (size_t i = 0; i < sizeof(T); ++i) value |= uint64_t(raw[i]) << (8 * i);
    return static_cast<T>(value);
}

}  // namespace

bool ByteReader::Read(void* out, uint64_t n) {
    // Subtracting pos from the size cannot wrap while pos is within the buffer, whereas pos + n
    // could for a huge stored length.
    if (!ok || n > bytes.size() - pos) {
        ok = false;
        return false;
    }
    // An empty read may come with null pointers, which memcpy does not accept even for zero bytes.
    if (n > 0) std::memcpy(out, bytes.data() + pos, static_cast<size_t>(n));
    pos += static_cast<size_t>(n);
    return true;
}

std::span<const uint8_t> ByteReader::Take(uint64_t n) {
    if (!ok || n > bytes.size() - pos) {
        ok = false;
        return {};
    }
    std::span<const uint8_t> out = bytes.subspan(pos, static_cast<size_t>(n));
    pos += static_cast<size_t>(n);
    return out;
}

// The test of ok comes first because a failed reader's Take(0) is empty too and would otherwise
// count as success.
bool ByteReader::Skip(uint64_t n) { return ok && (Take(n).size() == n); }

bool ByteReader::Holds(uint64_t count, uint64_t elementSize) {
    if (!ok) return false;
    // Dividing avoids the overflow that count * elementSize could have. With 20 bytes left and
    // 8-byte elements 2 fit, so a count of 3 fails; a zero element size accepts any count.
    if (elementSize != 0 && count > (bytes.size() - pos) / elementSize) ok = false;
    return ok;
}

size_t ByteReader::Reservable(uint64_t count, uint64_t minElementSize) const {
    // A minimum size of 0 is treated as 1 to avoid dividing by zero.
    const uint64_t fit = Left() / std::max<uint64_t>(1, minElementSize);
    return static_cast<size_t>(std::min(count, fit));
}

uint8_t ByteReader::U8() { return ReadLittle<uint8_t>(*this); }
uint32_t ByteReader::U32() { return ReadLittle<uint32_t>(*this); }
uint64_t ByteReader::U64() { return ReadLittle<uint64_t>(*this); }
int32_t ByteReader::I32() { return static_cast<int32_t>(ReadLittle<uint32_t>(*this)); }

float ByteReader::RawF32() {
    const uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float ByteReader::F32() {
    const float value = RawF32();
    return std::isfinite(value) ? value : 0.0f;
}

bool ByteReader::Bool() { return U8() != 0; }

Rgba ByteReader::Colour() {
    Rgba c;
    c.r = F32();
    c.g = F32();
    c.b = F32();
    c.a = F32();
    return c;
}

std::string ByteReader::String() {
    const uint32_t length = U32();
    std::span<const uint8_t> view = Take(length);
    if (!ok) return {};
    return std::string(reinterpret_cast<const char*>(view.data()), view.size());
}

std::vector<uint8_t> ByteReader::Blob() {
    const std::span<const uint8_t> view = BlobView();
    return std::vector<uint8_t>(view.begin(), view.end());
}

std::span<const uint8_t> ByteReader::BlobView() {
    const uint64_t length = U64();
    return Take(length);
}

}  // namespace pinwall
