#include "media/picture/gif_scan.h"

namespace pinwall {

namespace {

struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    size_t Left() const { return size - pos; }
    bool Skip(size_t n) {
        if (Left() < n) return false;
        pos += n;
        return true;
    }
    bool Byte(uint8_t& out) {
        if (Left() < 1) return false;
        out = data[pos++];
        return true;
    }
    int Le16(size_t at) const { return data[at] | (data[at + 1] << 8); }

    // A chain of sub-blocks, each a length byte and that many bytes, ended by a zero length.
    bool SkipSubBlocks() {
        uint8_t length = 0;
        while (Byte(length)) {
            if (length == 0) return true;
            if (!Skip(length)) return false;
        }
        return false;
    }
};

size_t ColourTableBytes(uint8_t flags) { return (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0u; }

}  // namespace

std::optional<GifStructure> ScanGif(const uint8_t* data, size_t size) {
    if (!data || size < 13) return std::nullopt;
    if (data[0] != 'G' || data[1] != 'I' || data[2] != 'F' || data[3] != '8' || (data[4] != '7' && data[4] != '9') ||
        data[5] != 'a')
        return std::nullopt;
    Cursor in{data, size};
    GifStructure gif;
    gif.width = in.Le16(6);
    gif.height = in.Le16(8);
    const uint8_t screenFlags = data[10];
    in.pos = 13;
    if (!in.Skip(ColourTableBytes(screenFlags))) return gif;

    int32_t pendingDelay = -1;
    uint8_t tag = 0;
    while (in.Byte(tag)) {
        if (tag == 0x2C) {  // image descriptor
            gif.delays.push_back(pendingDelay);
            pendingDelay = -1;
            if (in.Left() < 9) break;
            const uint8_t frameFlags = data[in.pos + 8];
            in.pos += 9;
            if (!in.Skip(ColourTableBytes(frameFlags))) break;
            uint8_t minimumCodeSize = 0;
            if (!in.Byte(minimumCodeSize) || minimumCodeSize > 12) break;  // the decoder stops there too
            if (!in.SkipSubBlocks()) break;
        } else if (tag == 0x21) {  // extension
            uint8_t label = 0;
            if (!in.Byte(label)) break;
            if (label == 0xF9) {  // graphic control
                uint8_t length = 0;
                if (!in.Byte(length)) break;
                if (length == 4) {
                    if (in.Left() < 4) break;
                    pendingDelay = 10 * in.Le16(in.pos + 1);  // hundredths of a second
                    in.pos += 4;
                    if (!in.SkipSubBlocks()) break;
                } else {
                    // The decoder skips a control block of another length and takes the next
                    // byte as a block tag; follow it the same way.
                    if (!in.Skip(length)) break;
                }
            } else if (!in.SkipSubBlocks()) {
                break;
            }
        } else {
            break;  // trailer (0x3B) or an unknown block
        }
    }
    return gif;
}

}  // namespace pinwall
