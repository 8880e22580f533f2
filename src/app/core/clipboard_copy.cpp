#include "app/core/clipboard_copy.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_set>

#include "formats/board_file.h"
#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/png_encode.h"
#include "media/video/video_asset.h"

namespace pinwall {

CopyPlan PlanCopy(const Board& board, const Selection& selection) {
    CopyPlan plan;
    const std::vector<uint64_t> expanded = ExpandSelection(board, selection, true);
    if (expanded.empty()) return plan;
    std::vector<const Item*> list;
    for (uint64_t id : expanded)
        if (const Item* it = board.Find(id)) list.push_back(it);
    // A palette that belongs to a copied item goes along with it without counting on its own.
    const std::unordered_set<uint64_t> inCopy(expanded.begin(), expanded.end());
    std::vector<const Item*> counted;
    for (const Item* it : list)
        if (!(it->kind == ItemKind::Palette && it->attachedTo != 0 && inCopy.count(it->attachedTo)))
            counted.push_back(it);
    plan.count = static_cast<int>(counted.size());
    for (const Item* it : SelectedItems(board, selection))
        if (it->kind == ItemKind::Group) list.push_back(it);
    std::set<const void*> seen;
    for (const Item* it : list) {
        plan.items.push_back(*it);
        if (it->model && seen.insert(it->model.get()).second) {
            const ModelData& d = it->model->data;
            plan.assetBytes += 32 * d.vertices.size() + 4 * d.indices.size();
            for (const std::string& image : d.images) plan.assetBytes += image.size();
        } else if (!it->model && it->image && seen.insert(it->image.get()).second) {
            plan.assetBytes += it->image->bytes.size();
        } else if (!it->model && !it->image && it->video && seen.insert(it->video.get()).second) {
            plan.assetBytes += it->video->data ? it->video->data->size() : 0;
        }
    }
    plan.heavy = plan.assetBytes > kClipboardHeavyBytes;
    if (!plan.heavy) plan.content.items = SerializeBoard(list);
    if (plan.count == 1) {
        const Item& only = *counted.front();
        if (only.kind == ItemKind::Picture && only.image) plan.picture = only.image;
        if (only.kind == ItemKind::Note) plan.content.text = only.text;
    }
    return plan;
}

std::vector<uint8_t> ClipboardPng(const ImageAsset& picture) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const std::vector<uint8_t>& bytes = picture.bytes;
    if (bytes.size() > 8 && std::memcmp(bytes.data(), kSignature, 8) == 0) return bytes;
    const std::optional<RgbaImage> decoded = DecodePicture(bytes);
    if (!decoded || decoded->Empty()) return {};
    return EncodePngQuickly(*decoded);
}

std::string CopyMessage(const CopyPlan& plan) {
    std::string m = plan.count == 1 ? "Copied" : "Copied " + std::to_string(plan.count) + " items";
    if (plan.heavy) m += "  (too heavy for other windows: paste it here)";
    return m;
}

std::vector<Item> PlacePastedItems(const std::vector<Item>& items, Vec2 p) {
    Rect b;
    bool any = false;
    for (const Item& it : items)
        if (it.kind != ItemKind::Group && it.kind != ItemKind::Table) Unite(b, any, ItemBounds(it));
    if (!any) return {};
    // With bounds from 0 to 100 and p.x at 300, dx is 300 - 50 = 250.
    const float dx = p.x - 0.5f * (b.x0 + b.x1), dy = p.y - 0.5f * (b.y0 + b.y1);
    // All ids are gathered first because a member may stand before its group in the list, as it
    // does in PlanCopy's output.
    std::unordered_set<uint64_t> ids;
    for (const Item& it : items) ids.insert(it.id);
    std::vector<Item> out = items;
    for (Item& it : out) {
        it.x += dx;
        it.y += dy;
        if (it.parent != 0 && !ids.count(it.parent)) {
            it.parent = 0;
            // A cell position means nothing without its table, so it is reset together with the
            // parent.
            it.cellColumn = it.cellRow = -1;
        }
    }
    return out;
}

}  // namespace pinwall
