#include "media/model/mtl_lines.h"

#include <cstring>

namespace pinwall {

namespace {

bool Blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

void CommentOutUnreadableMtlLines(std::vector<uint8_t>& mtl) {
    const size_t size = mtl.size();
    size_t at = 0;
    while (at < size) {
        while (at < size && Blank(mtl[at])) ++at;
        // The keyword, then anything but more letters: "aniso" and "anisor" both match.
        if (size - at >= 5 && std::memcmp(mtl.data() + at, "aniso", 5) == 0) {
            size_t end = at + 5;
            if (end < size && mtl[end] == 'r') ++end;
            if (end == size || Blank(mtl[end]) || mtl[end] == '\n') mtl[at] = '#';
        }
        while (at < size && mtl[at] != '\n') ++at;
        ++at;
    }
}

}  // namespace pinwall
