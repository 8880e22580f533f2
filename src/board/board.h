// The board of one tab: its items in z-order, its saved views, its camera and document fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/geometry.h"
#include "board/item.h"

namespace pinwall {

// A saved camera position.
struct BoardView {
    std::string name;
    float x = 0, y = 0;  // the board point at the window centre
    float zoom = 1;      // 0.01..64
};

// Who created the board and who saved it last, and when (Unix seconds).
struct BoardHeader {
    std::string createdBy;
    std::string savedBy;
    uint64_t createdAt = 0;
    uint64_t savedAt = 0;
};

struct Camera {
    float x = 0, y = 0;          // the board point at the window centre
    float zoom = 1;              // window pixels per board unit, 0.01..64
    float viewW = 1, viewH = 1;  // viewport size in pixels
};

struct Board {
    // z-order: first = bottom, last = top. Each item is allocated on its own, so pointers to
    // items stay valid while the list changes.
    std::vector<std::unique_ptr<Item>> items;
    std::vector<BoardView> views;
    Camera camera;
    float paletteSize = 0.16f;   // swatch edge as a fraction of the picture
    float paletteGap = 0.12f;    // gap as a fraction of the swatch edge
    int32_t paletteColumns = 0;  // fixed column count, 0 = automatic
    BoardHeader header;
    // Items taking part in the current drag; the table layout leaves them alone.
    std::vector<uint64_t> heldTables;
    uint64_t nextId = 1;

    // Ids of the items stored by Add, InsertBatch and undo since the windowed layer last took
    // them: their textures and meshes wait to be uploaded and their videos to start.
    std::vector<uint64_t> arrivals;

    // Stores the item on top with a fresh id and returns it.
    Item* Add(Item item);
    // Inserts copies on top with fresh ids, remapping references between them; runs Normalize.
    // Returns the new ids in input order.
    std::vector<uint64_t> InsertBatch(std::vector<Item> batch, bool keepOutsideReferences);
    Item* Find(uint64_t id);
    const Item* Find(uint64_t id) const;
    // Deletes the item; members lose their parent, attached items are set free and comments on
    // it are deleted too.
    void Erase(uint64_t id);
    // Erase for many items at once, in one pass over the list per cascade step.
    void EraseAll(std::unordered_set<uint64_t> ids);
    void BringToFront(uint64_t id);
    void SendToBack(uint64_t id);
    // Union of the rotated bounds of the visible items; all zero when there is none.
    Rect Bounds() const;
    // The item a click at p addresses, or null.
    Item* Pick(Vec2 p, float tolerance);
    std::vector<uint64_t> MembersOf(uint64_t containerId) const;
    std::vector<Item*> PalettesOf(uint64_t itemId) const;
    // Comment notes on a model, by comment number.
    std::vector<Item*> CommentsOf(uint64_t modelId) const;
    // Re-derives palettes, tables, comment stacks and group frames and repairs references.
    void Normalize();
    // Deletes all items and views.
    void Clear();
    // Hands over the ids stored since the last call (some may be gone again).
    std::vector<uint64_t> TakeArrivals();

    // The passes of Normalize, in its order.
    void LayOutPalettes();
    void LayOutTables();
    void LayOutComments();
    void FitGroupFrames();
    // Groups leave any container, tables leave tables, a parent must name a Group or Table,
    // and only table members keep a cell.
    void RepairMembership();

    // Where Find last saw each id: a hint checked on every use (the list may have changed in
    // any way since) and rebuilt when an item is found away from its hint. Main thread only,
    // like the rest of the board.
    mutable std::unordered_map<uint64_t, size_t> findHints;
};

}  // namespace pinwall
