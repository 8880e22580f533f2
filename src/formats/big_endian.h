// Bounds-checked big-endian reading and writing, for the Qt data streams inside PureRef boards.
// A read past the end clears the sticky ok flag and yields zero; later reads yield zero too.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace pinwall {

struct BigReader {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
    bool ok = true;

    explicit BigReader(std::span<const uint8_t> data) : bytes(data) {}

    size_t Left() const { return ok ? bytes.size() - pos : 0; }
    bool Skip(size_t n) {
        if (!ok || bytes.size() - pos < n) return ok = false;
        pos += n;
        return true;
    }
    std::span<const uint8_t> Take(size_t n) {
        if (!Skip(n)) return {};
        return bytes.subspan(pos - n, n);
    }
    uint64_t Number(int size) {
        if (!Skip(static_cast<size_t>(size))) return 0;
        uint64_t v = 0;
        for (int i = 0; i < size; ++i) v = (v << 8) | bytes[pos - size + i];
        return v;
    }
    uint8_t U8() { return static_cast<uint8_t>(Number(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Number(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Number(4)); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() { return Number(8); }
    // An infinite or NaN double reads as 0.
    double Double() {
        const uint64_t bits = U64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return std::isfinite(v) ? v : 0.0;
    }
};

struct BigWriter {
    std::vector<uint8_t> out;

    void Number(uint64_t v, int size) {
        for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) { Number(v, 2); }
    void U32(uint32_t v) { Number(v, 4); }
    void I32(int32_t v) { Number(static_cast<uint32_t>(v), 4); }
    void U64(uint64_t v) { Number(v, 8); }
    void Double(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Number(bits, 8);
    }
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        out.insert(out.end(), p, p + size);
    }
};

}  // namespace pinwall
