// Where a file's bytes go as it is written from its start: appended, rewritten in place where a
// length written ahead of its data is known only later, or cut back to an earlier size.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace pinwall {

struct ByteSink {
    virtual ~ByteSink() = default;
    virtual bool Write(std::span<const uint8_t> bytes) = 0;
    // Rewrites bytes already written, from offset at; false past what was written.
    virtual bool Patch(uint64_t at, std::span<const uint8_t> bytes) = 0;
    // Drops everything written from offset size on; false past what was written.
    virtual bool CutTo(uint64_t size) = 0;
    virtual uint64_t Size() const = 0;
};

// A sink that keeps the bytes in memory.
struct MemorySink final : ByteSink {
    std::vector<uint8_t> out;

    bool Write(std::span<const uint8_t> bytes) override {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return true;
    }
    bool Patch(uint64_t at, std::span<const uint8_t> bytes) override {
        if (at > out.size() || bytes.size() > out.size() - at) return false;
        if (!bytes.empty()) std::memcpy(out.data() + at, bytes.data(), bytes.size());
        return true;
    }
    bool CutTo(uint64_t size) override {
        if (size > out.size()) return false;
        out.resize(size);
        return true;
    }
    uint64_t Size() const override { return out.size(); }
};

}  // namespace pinwall
