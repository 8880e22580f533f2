// The list of groups the navigator shows, in reading order with their member counts, kept until
// the board changes instead of being gathered again on every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"

namespace pinwall {

struct GroupDirectoryEntry {
    uint64_t id = 0;
    std::string name;  // the group's own name, possibly empty
    Rgba colour;
    int members = 0;  // members that are neither comments nor palettes
};

// What the directory was made from: a board (the tab), its edit counter and its item count. Any
// edit moves the counter and any load or removal the count, so a stale list is never shown.
struct GroupDirectoryKey {
    uint64_t board = 0;
    uint64_t editCounter = 0;
    size_t items = 0;
    bool operator==(const GroupDirectoryKey&) const = default;
};

struct GroupDirectory {
    bool valid = false;
    GroupDirectoryKey key;
    std::vector<GroupDirectoryEntry> groups;        // in GroupReadingOrder
    std::vector<std::pair<uint64_t, int>> members;  // every container's member count, by id
};

// Member counts of every group and table, in one pass over the board.
std::vector<std::pair<uint64_t, int>> CountGroupMembers(const Board& board);

// A container's member count from the directory's table (0 for none).
int DirectoryMemberCount(const GroupDirectory& directory, uint64_t id);

// Rebuilds the directory when the key differs from the one it was made from; returns whether it
// did. One pass over the items and a sort of the groups, whatever the number of groups.
bool RefreshGroupDirectory(GroupDirectory& directory, const Board& board, const GroupDirectoryKey& key);

}  // namespace pinwall
