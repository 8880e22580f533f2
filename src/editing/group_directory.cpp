#include "editing/group_directory.h"

#include <algorithm>
#include <unordered_map>

#include "board/camera.h"

namespace pinwall {

std::vector<std::pair<uint64_t, int>> CountGroupMembers(const Board& board) {
    std::unordered_map<uint64_t, int> counts;
    for (const auto& item : board.items)
        if (item->parent != 0 && !IsCommentNote(*item) && item->kind != ItemKind::Palette) ++counts[item->parent];
    std::vector<std::pair<uint64_t, int>> out(counts.begin(), counts.end());
    std::sort(out.begin(), out.end());
    return out;
}

int DirectoryMemberCount(const GroupDirectory& directory, uint64_t id) {
    auto m = std::lower_bound(directory.members.begin(), directory.members.end(), std::pair<uint64_t, int>{id, 0});
    return m != directory.members.end() && m->first == id ? m->second : 0;
}

bool RefreshGroupDirectory(GroupDirectory& directory, const Board& board, const GroupDirectoryKey& key) {
    if (directory.valid && directory.key == key) return false;
    directory.valid = true;
    directory.key = key;
    directory.groups.clear();
    directory.members = CountGroupMembers(board);
    const std::vector<uint64_t> order = GroupReadingOrder(board);
    directory.groups.reserve(order.size());
    for (uint64_t id : order) {
        const Item* g = board.Find(id);
        if (!g) continue;
        directory.groups.push_back({id, g->name, g->fill, DirectoryMemberCount(directory, id)});
    }
    return true;
}

}  // namespace pinwall
