// The board file (.wall): one little-endian byte stream holding the camera, a thumbnail, the
// header, every picture, model and video file once, the items in z-order and the saved views.
// The same bytes serve saved boards, moved tabs and copied items.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/item.h"
#include "formats/model_record.h"

namespace pinwall {

inline constexpr uint32_t kBoardFileVersion = 10;
// The thumbnail blob starts right after magic, version, hasCamera and the camera.
inline constexpr size_t kBoardThumbnailOffset = 21;

inline constexpr const char* kNotABoardMessage = "Not a Pinwall board";
// In a picture entry's flags byte (bit 0: optimised): the items showing the picture were laid out
// on its upright pixels (EXIF orientation applied). Boards written before pictures were turned
// upright lack it; reading them fits such items to the upright picture (their crop is carried
// over, and a quarter-turned picture's item trades width for height). Readers that only know
// bit 0 ignore it.
inline constexpr uint8_t kPictureUprightFlag = 2;
inline constexpr const char* kNewerBoardMessage = "This board was made with a newer Pinwall version";
inline constexpr const char* kDamagedBoardMessage = "The board file is damaged; loaded what could be read";
inline constexpr const char* kItemsNotLoadedSuffix = " item(s) could not be loaded";
inline constexpr const char* kImagesNotLoadedSuffix = " image(s) could not be loaded";
// A board holding more items than the reader takes: "The board has too many items: only the
// first 500000 items were read; 12 left out" (see ItemCapMessage).
inline constexpr const char* kItemCapMessagePrefix = "The board has too many items: only the first ";

// What one board file may claim. Each cap lies far above what a person makes and far below what
// exhausts memory; the writer never exceeds them for boards made in this program. A board over
// a cap opens with what lies within it and the damaged-board message: lists are cut at the cap
// (the rest is stepped over, so the record goes on reading from the right place), an item list
// ends at the cap, a stroke over the cap is thinned evenly to it and a text is cut at the cap.
//
// Items per board: a busy board holds a few thousand; half a million items take some 300 MB.
// A board cut at this cap says so in its message (ItemCapMessage) instead of calling itself
// damaged.
inline constexpr uint32_t kMaxStoredItems = 500000;
// Points per drawing or comment stroke: the pen adds a point every 1.5 window units, so a
// million points is 1.5 million units of unbroken pen travel (some thousand screen widths).
inline constexpr uint32_t kMaxStrokePoints = 1000000;
// Swatches per palette.
inline constexpr uint32_t kMaxStoredColours = 4096;
// Bytes of one note's text: 1 MiB, some 300 printed pages.
inline constexpr uint32_t kMaxNoteTextBytes = 1u << 20;
// Bytes of an item's name, a note's font name and a view's name (the longest file path).
inline constexpr uint32_t kMaxNameBytes = 4096;
// Strokes on one model comment.
inline constexpr uint32_t kMaxStoredCommentStrokes = 100000;
// Saved views per board.
inline constexpr uint32_t kMaxStoredViews = 1000;
// Model geometry is capped by kMaxModelGeometryBytes (formats/model_record.h). Positions and
// sizes are clamped to kBoardCoordinateLimit (board/board_limits.h).

// The caps ParseBoard applies; the defaults are the ones above (tests lower them).
struct BoardLimits {
    uint32_t items = kMaxStoredItems;
    uint32_t strokePoints = kMaxStrokePoints;
    uint32_t colours = kMaxStoredColours;
    uint32_t noteTextBytes = kMaxNoteTextBytes;
    uint32_t nameBytes = kMaxNameBytes;
    uint32_t commentStrokes = kMaxStoredCommentStrokes;
    uint32_t views = kMaxStoredViews;
    uint64_t modelGeometryBytes = kMaxModelGeometryBytes;
};

// What ParseBoard fills: the items as full values in file order (ids 1, 2, 3 ... by their
// position in the file, references already turned into those ids), the views, the camera when
// the file has one (only x, y and zoom are meaningful), the header and the thumbnail bytes.
struct BoardLoad {
    bool hasCamera = false;
    Camera camera;
    BoardHeader header;
    std::vector<uint8_t> thumbnail;
    std::vector<Item> items;
    std::vector<BoardView> views;
};

// A board file as pieces in file order: bytes the writer made (owned here), the large asset bytes
// the items hold, pointed at where they lie, and the models whose records are packed only as
// the file is written, so that saving never holds the file, or a model's packed geometry, in
// memory. The pieces are valid while this record and the items' assets live.
struct BoardFilePieces {
    struct Piece {
        std::span<const uint8_t> bytes;
        const ModelData* model = nullptr;  // when set, the piece is this model's record
    };
    std::deque<std::vector<uint8_t>> owned;
    std::vector<Piece> pieces;
    uint64_t size = 0;  // of the byte pieces and the models' raw geometry, for progress
    void Own(std::vector<uint8_t> bytes);
    void Borrow(std::span<const uint8_t> bytes);
    void Model(const ModelData& model);
    // The most bytes the file can take once written (the models' packing is not yet known).
    uint64_t MostBytes() const;
};

// Writes the pieces into the sink, each model record as it is packed. progress (may be empty)
// receives 0..1. False when the sink fails.
bool WriteBoardFilePieces(const BoardFilePieces& file, ByteSink& sink, const std::function<void(float)>& progress = {});

// The same file as SerializeBoard, byte for byte once written, as pieces.
BoardFilePieces SerializeBoardPieces(const std::vector<const Item*>& items,
                                     const std::optional<Camera>& camera = std::nullopt,
                                     const std::vector<BoardView>& views = {}, std::span<const uint8_t> thumbnail = {},
                                     const std::optional<BoardHeader>& header = std::nullopt,
                                     const std::function<void(float)>& progress = {});

// Writes version 10. Items without content are left out; references to items not written
// become -1. Each distinct picture, model and video is stored once. An absent camera is written
// as 0, 0, 1, an absent header as two empty strings and two zero times. progress (may be empty)
// receives 0..1. Never fails.
std::vector<uint8_t> SerializeBoard(const std::vector<const Item*>& items,
                                    const std::optional<Camera>& camera = std::nullopt,
                                    const std::vector<BoardView>& views = {}, std::span<const uint8_t> thumbnail = {},
                                    const std::optional<BoardHeader>& header = std::nullopt,
                                    const std::function<void(float)>& progress = {});

// The message of a board cut at the item cap: read items were read, leftOut records were not.
std::string ItemCapMessage(uint32_t read, uint64_t leftOut);

// Reads versions 1 to 10. True when the board is to be opened: everything was read, or the
// file was damaged but at least one item survived. message is empty, a warning (result true) or
// the reason for refusing (result false). Pictures, models and videos are decoded here; animated
// pictures start playing. progress (may be empty) receives 0..1.
// Nothing the file claims is taken beyond limits (see BoardLimits above).
bool ParseBoard(std::span<const uint8_t> bytes, BoardLoad& out, std::string& message,
                const std::function<void(float)>& progress = {}, const BoardLimits& limits = {});

// Reads the thumbnail and, when header is given and the file has one (version 4 on), the header,
// touching nothing after them: a prefix of the file that reaches past the header is enough.
// True only when the magic matches, the version is 3 or later, the reads succeeded and the
// thumbnail is not empty.
bool ReadBoardHeader(std::span<const uint8_t> bytes, std::vector<uint8_t>& thumbnail, BoardHeader* header = nullptr);

}  // namespace pinwall
