// Everything placed on a board is an Item: one plain record for all kinds, with shared
// references to its assets. Items refer to each other only by id.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

struct ImageAsset;
struct VideoAsset;
struct ModelAsset;
struct ModelMark;
struct StrokeData;

namespace ItemKind {
inline constexpr uint8_t Picture = 1;
inline constexpr uint8_t Model = 2;
inline constexpr uint8_t Note = 3;
inline constexpr uint8_t Drawing = 4;
inline constexpr uint8_t Group = 5;
inline constexpr uint8_t Table = 6;
inline constexpr uint8_t Video = 7;
inline constexpr uint8_t Palette = 8;
}  // namespace ItemKind

// Crop rectangle in texture space.
struct UvRect {
    float uMin = 0, vMin = 0, uMax = 1, vMax = 1;
    bool operator==(const UvRect&) const = default;
};

struct Item {
    uint64_t id = 0;  // 0 means none in every reference field
    uint8_t kind = ItemKind::Picture;
    float x = 0, y = 0;  // top-left corner
    float w = 0, h = 0;
    float rotation = 0;  // radians about the centre, clockwise on screen
    bool flipX = false, flipY = false;
    float opacity = 1.0f;
    std::string name;
    uint64_t parent = 0;                    // the Group or Table the item belongs to
    int32_t cellColumn = -1, cellRow = -1;  // table cell when parent is a Table
    bool hidden = false;
    bool pulse = false;
    bool pinned = false;
    bool greyscale = false;     // shown as grey values; the files keep their colours
    bool playing = false;       // runtime only
    std::vector<Rgba> colours;  // palette swatches
    uint64_t attachedTo = 0;    // Palette: followed item; comment Note: its Model
    float attachU = 1.03f, attachV = 0;
    float swatchSize = 40.0f;
    float paletteScale = 1.0f;
    int32_t paletteRows = 1;  // computed by the palette layout, not saved
    std::shared_ptr<ImageAsset> image;
    std::shared_ptr<VideoAsset> video;
    UvRect uv;
    std::shared_ptr<ModelAsset> model;
    float yaw = 0.6f, pitch = 0.35f;
    float viewZoom = 1.0f;
    float panX = 0, panY = 0;
    int32_t shading = 0;  // 0 lit, 1 clay, 2 normals
    bool wireframe = false;
    bool turntable = false;
    bool viewLocked = false;
    std::shared_ptr<const ModelMark> mark;
    std::string text;
    Rgba fill{0.16f, 0.17f, 0.19f, 0.96f};
    Rgba ink{0.92f, 0.92f, 0.94f, 1.0f};
    float fontSize = 18.0f;
    std::string font;
    uint8_t align = 0;           // 0 left, 1 centre, 2 right
    uint8_t noteStyle = 0;       // 0 normal, 1 compact
    std::vector<float> columns;  // inner vertical splits, fractions of w, ascending
    std::vector<float> rows;     // inner horizontal splits, fractions of h, ascending
    Rgba lineColour{0.92f, 0.36f, 0.34f, 0.9f};
    float lineWidth = 3.0f;
    float cornerRadius = 0;
    bool dashedInner = false;
    std::shared_ptr<const StrokeData> strokes;
};

struct TableCell {
    int32_t column = -1, row = -1;
    bool operator==(const TableCell&) const = default;
};

// Constructors; every other field keeps its default.
Item MakeNote(std::string text, Vec2 position, float fontSize);
Item MakePalette(uint64_t targetId, std::vector<Rgba> colours);
Item MakeTable(Rect rect, int rowCount, int columnCount, Rgba colour, float lineWidth);

inline Vec2 ItemCentre(const Item& item) { return {item.x + item.w * 0.5f, item.y + item.h * 0.5f}; }

// Item-local normalised space: (0, 0) the top-left and (1, 1) the bottom-right corner of the
// unrotated rectangle.
Vec2 LocalToBoard(const Item& item, Vec2 local);
Vec2 BoardToLocal(const Item& item, Vec2 p);

// The axis-aligned box around the item's four rotated corners.
Rect ItemBounds(const Item& item);

// The crop rectangle the renderer samples: uv with the ends swapped on each flipped axis.
UvRect VisibleUv(const Item& item);

// A crop rectangle made fit to use, for values read from files or the clipboard: put in order on
// each axis and clamped into 0..1. One with a non-finite value, or with no width or height left
// (1e-6 or less), becomes the whole picture.
UvRect RepairCrop(UvRect uv);

// The factor by which a Drawing's stroke width has grown with the item: the geometric mean of
// the two size ratios against the stroke's reference size; 1 without strokes.
float StrokeWidthScale(const Item& item);
// Drawn width of a Drawing's stroke at the item's current size (board units); 1 without strokes.
float StrokeScale(const Item& item);
// The board point of a stored stroke point (u, v), with the item's rotation.
inline Vec2 StrokePointToBoard(const Item& item, Vec2 uv) { return LocalToBoard(item, uv); }

// The table cell under a board point, or nothing when the point is outside the table.
std::optional<TableCell> TableCellAt(const Item& table, Vec2 p);

// Swatch i (from 0) of a laid-out palette, for the board's gap fraction: squares of the swatch
// edge filling column by column, top to bottom.
Rect PaletteSwatch(const Item& palette, int index, float gapFraction);

// Whether a click at p with the given tolerance (board units) touches the item.
bool HitTest(const Item& item, Vec2 p, float tolerance);

// Whether a board point lies on the group's title band (its top 2.05 title heights, within its frame).
bool InGroupTitleBand(const Item& group, Vec2 boardPoint);

// A comment note: a Note that holds a mark (it follows the model named by attachedTo).
bool IsCommentNote(const Item& item);

}  // namespace pinwall
