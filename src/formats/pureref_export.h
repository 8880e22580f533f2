// Writing a board as a PureRef board: a fresh in-memory SQLite database with PureRef's schema,
// serialised and wrapped in PureRef's file header.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/item.h"

namespace pinwall {

inline constexpr const char* kSqliteFailedMessage = "SQLite failed";
inline constexpr const char* kCouldNotWritePureRefMessage = "Could not write the PureRef board";

// The view the board is seen in: the board point at the window centre, the zoom and the
// viewport's size in pixels.
struct PureRefCamera {
    float x = 0, y = 0, zoom = 1;
    float viewW = 0, viewH = 0;
};

struct PureRefBuild {
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::string error;
    std::string warning;
};

// items: the board's items in z-order (bottom first); snapshots: PNG pictures of Model and Video
// items by item id; thumbnail: the file's preview picture (may be empty); path: the file the
// board is exported to, kept as its last save path.
PureRefBuild BuildPureRef(const std::vector<const Item*>& items,
                          const std::unordered_map<uint64_t, std::vector<uint8_t>>& snapshots,
                          const PureRefCamera& camera, std::span<const uint8_t> thumbnail, const std::string& path);

}  // namespace pinwall
