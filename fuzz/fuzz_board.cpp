// libFuzzer target: board file bytes of any shape must read without crashing, hanging or
// allocating beyond what they hold; whatever opens must write and read back again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/board_file.h"

static std::vector<uint8_t> Write(const pinwall::BoardLoad& load) {
    std::vector<const pinwall::Item*> items;
    for (const pinwall::Item& item : load.items) items.push_back(&item);
    std::optional<pinwall::Camera> camera;
    if (load.hasCamera) camera = load.camera;
    return pinwall::SerializeBoard(items, camera, load.views, load.thumbnail, load.header);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);

    std::vector<uint8_t> thumbnail;
    pinwall::BoardHeader header;
    pinwall::ReadBoardHeader(bytes, thumbnail, &header);

    pinwall::BoardLoad load;
    std::string message;
    const bool opened = pinwall::ParseBoard(bytes, load, message);
    if (!opened) return 0;

    // What was read is in range: written and read back it keeps every item, and writing that
    // again gives the same bytes.
    const std::vector<uint8_t> again = Write(load);
    pinwall::BoardLoad reread;
    if (!pinwall::ParseBoard(again, reread, message) || reread.items.size() != load.items.size()) std::abort();
    if (Write(reread) != again) std::abort();
    return 0;
}
