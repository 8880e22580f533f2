/*
 * Checks crop mode end to end on a small board: a test starts a crop, changes its rectangle
 * directly or by dragging handles in window pixels, then applies or cancels it and inspects the
 * item, selection and undo history. The rectangle being edited lives in the crop state in texture
 * coordinates, and the item keeps its old uv and size until the crop is applied. Starting clears
 * the selection; applying and cancelling both end the mode and select the item again. Other tests
 * cover hit testing, uncropping, the pixel size text and the repair of unusable rectangles, with
 * expected numbers mostly worked out by hand.
 */
#include "editing/crop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "board/camera.h"
#include "media/picture/image_asset.h"
#include "media/video/video_asset.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using test::Box;

// Meant for rectangles that went through drag arithmetic. Where a rectangle is only copied, the
// tests compare with EXPECT_EQ instead, so that even a tiny change shows.
void ExpectUv(const UvRect& got, const UvRect& want, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.uMin, want.uMin, tolerance);
    EXPECT_NEAR(got.vMin, want.vMin, tolerance);
    EXPECT_NEAR(got.uMax, want.uMax, tolerance);
    EXPECT_NEAR(got.vMax, want.vMax, tolerance);
}

// The tolerance is in board units, which is why it is coarser than the one for texture
// coordinates.
void ExpectNear(Vec2 got, Vec2 want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

// Where a texture point shows on the board (through the item's visible uv).
Vec2 TextureToBoard(const Item& item, Vec2 t) {
    // Turns the texture point into a fraction of the visible span before placing it. With uv {0.5,
    // 0, 1, 1}, the point (0.75, 0.5) becomes (0.5, 0.5), the item's middle. The span is a
    // divisor, so the item must show some texture on both axes.
    const UvRect v = VisibleUv(item);
    return LocalToBoard(item, {(t.x - v.uMin) / (v.uMax - v.uMin), (t.y - v.vMin) / (v.vMax - v.vMin)});
}

// A board holding one 100 x 50 picture at the origin, seen at zoom 2 in a 1000 x 1000 window
// centred on the picture.
struct CropBoard {
    // The camera puts board point (50, 25) at window point (500, 500) and doubles distances, so
    // the unrotated picture covers (400, 450) to (600, 550) in the window. The handle tests rely
    // on these numbers.
    Board board;
    UndoHistory history;
    Selection selection;
    CropState crop;
    // Kept instead of a pointer, so that Pic() looks the picture up afresh after edits, undo and
    // additions to the board.
    uint64_t id = 0;

    explicit CropBoard(float rotation = 0, bool flipX = false, bool flipY = false) {
        Item pic = Box(ItemKind::Picture, 0, 0, 100, 50);
        pic.rotation = rotation;
        pic.flipX = flipX;
        pic.flipY = flipY;
        auto image = std::make_shared<ImageAsset>();
        // Ten pixels for each board unit, with the same 2:1 shape as the item. The size text test
        // depends on these values.
        image->width = 1000;
        image->height = 500;
        pic.image = image;
        id = board.Add(pic)->id;
        board.camera = Camera{50, 25, 2, 1000, 1000};
    }
    // Dereferences the lookup directly, so it may be called only while the picture is on the
    // board.
    Item& Pic() { return *board.Find(id); }
    Vec2 Window(Vec2 boardPoint) const { return CameraToWindow(board.camera, boardPoint); }
    // Window point of a handle of the current frame: a corner, an edge's middle or the centre.
    Vec2 HandlePoint(int handle) {
        // Built from the rectangle being edited, not from the item's applied uv, so handle points
        // move along with a drag.
        const SelectionBox box = CropBoxFor(Pic(), crop.rect);
        // Must come before the edge case: the inside handle is numbered above the edges and would
        // otherwise be taken for one.
        if (handle == kCropInside) return Window(box.centre);
        if (handle < kCropFirstEdge) return Window(SelectionBoxCorner(box, handle));
        // Edge j runs from corner j to corner j + 1. The left edge is j = 3 and asks for corner 4,
        // which has to wrap round to corner 0.
        const int j = handle - kCropFirstEdge;
        return Window((SelectionBoxCorner(box, j) + SelectionBoxCorner(box, j + 1)) * 0.5f);
    }
    // ASSERT_TRUE works only in a function returning void, and a failure leaves this helper, not
    // the test that called it.
    void Start() { ASSERT_TRUE(StartCrop(board, history, selection, crop, id, false).started); }
    // Drags a handle by a board-unit delta and releases it.
    void Drag(int handle, Vec2 boardDelta) {
        // Taken once before the drag begins, because the handle point shifts as soon as the
        // rectangle changes.
        const Vec2 from = HandlePoint(handle);
        BeginCropDrag(board, crop, handle, from);
        // The drag functions take window points, so the board delta is scaled by the zoom: 10
        // units become 20 pixels.
        UpdateCropDrag(board, crop, from + boardDelta * board.camera.zoom);
        EndCropDrag(crop);
    }
};

// ---- Apply and undo crop ----------------------------------------------------------------------

TEST(CropApplyTest, RightHalfKeepsItsPlaceAndScaleInOneUndoStep) {
    CropBoard b;
    b.Start();
    // Set directly rather than dragged, so the applied uv can be compared exactly. Half of the 100
    // units remain, from x = 50 to 100, which gives width 50 and centre x = 75.
    b.crop.rect = {0.5f, 0, 1, 1};
    const EditResult applied = ApplyCrop(b.board, b.history, b.selection, b.crop);

    EXPECT_TRUE(applied.changed);
    EXPECT_FALSE(Cropping(b.crop));
    EXPECT_EQ(b.selection, Selection{b.id});
    EXPECT_EQ(b.history.undo.size(), 1u);
    const Item& p = b.Pic();
    EXPECT_EQ(p.uv, (UvRect{0.5f, 0, 1, 1}));
    EXPECT_FLOAT_EQ(p.w, 50);
    EXPECT_FLOAT_EQ(p.h, 50);
    ExpectNear(ItemCentre(p), {75, 25});  // 25 units to the right of where the centre was

    ASSERT_TRUE(Undo(b.history, b.board).changed);
    EXPECT_EQ(b.Pic().uv, UvRect{});
    EXPECT_FLOAT_EQ(b.Pic().w, 100);
    EXPECT_FLOAT_EQ(b.Pic().x, 0);
}

// Every texture point of the kept part shows at the same board point after applying, whatever
// the flips and the rotation; cropping the cropped item again keeps it so too.
TEST(CropApplyTest, KeptPartStaysInPlaceWithFlipsAndRotation) {
    struct Case {
        float rotation;
        bool flipX, flipY;
    };
    const Case cases[] = {{0, false, false},    {0, true, false},       {0, false, true},
                          {0.7f, false, false}, {kPi / 2, true, false}, {-2.0f, true, true}};
    // The second crop lies inside the first, and the probes lie inside both, so the same three
    // points stay visible throughout.
    const UvRect crops[] = {{0.1f, 0.3f, 0.6f, 0.9f}, {0.2f, 0.4f, 0.5f, 0.6f}};
    const Vec2 probes[] = {{0.25f, 0.45f}, {0.45f, 0.55f}, {0.3f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " flipX " << c.flipX << " flipY " << c.flipY);
        CropBoard b(c.rotation, c.flipX, c.flipY);
        Vec2 before[3];
        // Measured once, before either crop, so an error that builds up over two crops shows as
        // well.
        for (int i = 0; i < 3; ++i) before[i] = TextureToBoard(b.Pic(), probes[i]);
        for (const UvRect& r : crops) {
            b.Start();
            b.crop.rect = r;
            ASSERT_TRUE(ApplyCrop(b.board, b.history, b.selection, b.crop).changed);
            EXPECT_EQ(b.Pic().uv, r);
            // Rectangles refer to the whole texture, not to the part left by the previous crop.
            // The second one therefore gives 0.3 * 100 = 30 wide and 0.2 * 50 = 10 high, whatever
            // the first left.
            EXPECT_NEAR(b.Pic().w, (r.uMax - r.uMin) * 100, 1e-3f) << "the scale stays";
            EXPECT_NEAR(b.Pic().h, (r.vMax - r.vMin) * 50, 1e-3f);
            EXPECT_FLOAT_EQ(b.Pic().rotation, c.rotation);
            for (int i = 0; i < 3; ++i) ExpectNear(TextureToBoard(b.Pic(), probes[i]), before[i]);
        }
        EXPECT_EQ(b.history.undo.size(), 2u);
    }
}

TEST(CropApplyTest, UnchangedRectangleAndCancelLeaveTheBoardAlone) {
    CropBoard b;
    // Starts from an already cropped picture, so leaving the board alone differs from falling back
    // to the whole texture.
    b.Pic().uv = {0.25f, 0, 1, 1};
    const Item before = b.Pic();

    b.Start();
    // The nudge is large enough to make the float differ from the stored uv, so this fails if
    // applying compares for plain equality.
    b.crop.rect.uMin += 0.000002f;  // below the change threshold
    EXPECT_FALSE(ApplyCrop(b.board, b.history, b.selection, b.crop).changed);
    EXPECT_TRUE(b.history.undo.empty());
    EXPECT_EQ(b.selection, Selection{b.id});
    EXPECT_FALSE(Cropping(b.crop));

    b.Start();
    b.Drag(2, {-30, -20});
    // Makes sure the drag really edited the rectangle; otherwise cancelling would have nothing to
    // discard and the checks below would prove little.
    ASSERT_NE(b.crop.rect, before.uv);
    CancelCrop(b.board, b.selection, b.crop);
    EXPECT_FALSE(Cropping(b.crop));
    EXPECT_EQ(b.selection, Selection{b.id});
    EXPECT_TRUE(b.history.undo.empty());
    const Item& after = b.Pic();
    EXPECT_EQ(after.uv, before.uv);
    // Compared without tolerance, because cancelling must not recompute the geometry at all.
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.h, before.h);
}

TEST(CropApplyTest, UncropBringsBackTheWholePictureAroundTheKeptPart) {
    // Rotation and a flip together make the kept part's offset from the centre depend on both, so
    // the original position returns only if both are reversed properly.
    CropBoard b(0.4f, true, false);
    const Item original = b.Pic();
    b.Start();
    // Leaves 0.4 * 100 = 40 by 0.8 * 50 = 40 units. Uncropping divides by the same spans to get
    // 100 by 50 back.
    b.crop.rect = {0.5f, 0.2f, 0.9f, 1};
    ASSERT_TRUE(ApplyCrop(b.board, b.history, b.selection, b.crop).changed);
    ASSERT_TRUE(ShowsCrop(b.Pic()));

    EXPECT_TRUE(UncropItem(b.board, b.history, b.id).changed);
    EXPECT_EQ(b.history.undo.size(), 2u);
    const Item& p = b.Pic();
    EXPECT_EQ(p.uv, UvRect{});
    EXPECT_NEAR(p.w, 100, 1e-3f);
    EXPECT_NEAR(p.h, 50, 1e-3f);
    EXPECT_NEAR(p.x, original.x, 1e-3f);
    EXPECT_NEAR(p.y, original.y, 1e-3f);
    EXPECT_FALSE(ShowsCrop(p));

    // Nothing to uncrop, and nothing that can be cropped, take no undo step.
    EXPECT_FALSE(UncropItem(b.board, b.history, b.id).changed);
    Item note = Box(ItemKind::Note, 0, 0, 10, 10);
    // The note has a partial uv, so it is its kind, not a full uv, that makes the uncrop refuse
    // it.
    note.uv = {0, 0, 0.5f, 0.5f};
    const uint64_t noteId = b.board.Add(note)->id;
    EXPECT_FALSE(UncropItem(b.board, b.history, noteId).changed);
    EXPECT_FALSE(UncropItem(b.board, b.history, 999).changed);
    EXPECT_EQ(b.history.undo.size(), 2u);
}

TEST(CropApplyTest, WholePictureThenApplyEqualsUncrop) {
    CropBoard viaBar(0.3f, false, true), viaMenu(0.3f, false, true);
    for (CropBoard* b : {&viaBar, &viaMenu}) {
        // Shows half of the texture on each axis at 50 x 25, the same scale as a whole picture of
        // 100 x 50.
        b->Pic().uv = {0.2f, 0.1f, 0.7f, 0.6f};
        b->Pic().w = 50;
        b->Pic().h = 25;
    }
    viaBar.Start();
    // Resets only the rectangle being edited; the item itself changes when the crop is applied.
    CropWholePicture(viaBar.crop);
    EXPECT_TRUE(Cropping(viaBar.crop)) << "the mode stays on";
    EXPECT_EQ(viaBar.crop.rect, UvRect{});
    ASSERT_TRUE(ApplyCrop(viaBar.board, viaBar.history, viaBar.selection, viaBar.crop).changed);
    ASSERT_TRUE(UncropItem(viaMenu.board, viaMenu.history, viaMenu.id).changed);

    const Item &a = viaBar.Pic(), &m = viaMenu.Pic();
    EXPECT_EQ(a.uv, m.uv);
    EXPECT_FLOAT_EQ(a.x, m.x);
    EXPECT_FLOAT_EQ(a.y, m.y);
    EXPECT_FLOAT_EQ(a.w, m.w);
    EXPECT_FLOAT_EQ(a.h, m.h);
    // The two routes could agree on a wrong size, so one width is also checked against a known
    // value.
    EXPECT_NEAR(a.w, 100, 1e-3f);
}

// ---- Starting and ending ------------------------------------------------------------------------

TEST(CropStartTest, OnlyPicturesAndVideosAndNotWhilePinnedOnTop) {
    CropBoard b;
    b.Pic().uv = {0.1f, 0.1f, 0.9f, 0.9f};
    const uint64_t note = b.board.Add(Box(ItemKind::Note, 200, 0))->id;
    Item clip = Box(ItemKind::Video, 300, 0, 64, 36);
    clip.video = std::make_shared<VideoAsset>();
    const uint64_t video = b.board.Add(clip)->id;
    // Gives the refused starts a selection they could wrongly clear.
    b.selection = {note};

    // Each of these three calls has one reason to be refused: the item's kind, the pinned flag
    // passed as true, and an id that is not on the board.
    EXPECT_FALSE(StartCrop(b.board, b.history, b.selection, b.crop, note, false).started);
    EXPECT_FALSE(StartCrop(b.board, b.history, b.selection, b.crop, b.id, true).started);
    EXPECT_FALSE(StartCrop(b.board, b.history, b.selection, b.crop, 999, false).started);
    EXPECT_FALSE(Cropping(b.crop));
    EXPECT_EQ(b.selection, Selection{note});

    const CropStartResult started = StartCrop(b.board, b.history, b.selection, b.crop, b.id, false);
    EXPECT_TRUE(started.started);
    // Reports whether an earlier crop was applied on the way in, not whether the mode began. No
    // crop was open here, so it is false.
    EXPECT_FALSE(started.changed);
    EXPECT_EQ(started.message, kCropStartMessage);
    EXPECT_EQ(b.crop.item, b.id);
    EXPECT_EQ(b.crop.rect, (UvRect{0.1f, 0.1f, 0.9f, 0.9f}));
    EXPECT_EQ(b.crop.handle, kCropNoHandle);
    EXPECT_TRUE(b.selection.empty());

    // Starting on another item applies the crop being edited first.
    b.crop.rect = {0.1f, 0.1f, 0.5f, 0.9f};
    const CropStartResult next = StartCrop(b.board, b.history, b.selection, b.crop, video, false);
    EXPECT_TRUE(next.started);
    EXPECT_TRUE(next.changed);
    EXPECT_EQ(b.Pic().uv, (UvRect{0.1f, 0.1f, 0.5f, 0.9f}));
    EXPECT_EQ(b.history.undo.size(), 1u);
    EXPECT_EQ(b.crop.item, video);
    // Applying the first crop selects the picture, so the selection has to be cleared after that
    // step, not before it.
    EXPECT_TRUE(b.selection.empty());
}

TEST(CropStartTest, ModeEndsWhenTheItemIsGone) {
    CropBoard b;
    b.Start();
    EXPECT_FALSE(EndCropIfGone(b.board, b.crop));
    // Removes the item behind the crop state's back; the state still names it until EndCropIfGone
    // is called.
    b.board.Erase(b.id);
    EXPECT_TRUE(EndCropIfGone(b.board, b.crop));
    EXPECT_FALSE(Cropping(b.crop));
    // This is the middle of the former frame, where a live crop would report the inside handle.
    EXPECT_EQ(CropHandleAt(b.board, b.crop, {500, 500}, 1), kCropNoHandle);
    EXPECT_FALSE(ApplyCrop(b.board, b.history, b.selection, b.crop).changed);
}

// ---- Handles ------------------------------------------------------------------------------------

// Window points are worked out by hand here (zoom 2, the picture's centre at the window's
// centre) so that a wrong corner order or rotation direction shows.
TEST(CropHandleTest, HitOrderReachAndRotation) {
    CropBoard b;
    b.Start();
    struct Case {
        Vec2 window;
        float uiScale;
        int handle;
    };
    // Distances are in window pixels. The point (389, 450) is 11 from corner 0 and hits, while
    // (385, 450) is 15 away and needs scale 2, where the reach is 24. Likewise (500, 442) is 8
    // above the top edge, beyond 7 but within 14. Corner points also lie on two edges, so corners
    // have to be tested before edges.
    const Case cases[] = {
        {{400, 450}, 1, 0},  {{600, 450}, 1, 1},  {{600, 550}, 1, 2},  {{400, 550}, 1, 3},
        {{389, 450}, 1, 0},  {{385, 450}, 1, -1}, {{385, 450}, 2, 0},  // corner reach 12 s
        {{500, 444}, 1, 4},  {{606, 500}, 1, 5},  {{500, 556}, 1, 6},  {{394, 500}, 1, 7},
        {{500, 442}, 1, -1}, {{500, 442}, 2, 4},  // edge reach 7 s
        {{500, 500}, 1, 8},  {{450, 480}, 1, 8},  {{700, 500}, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CropHandleAt(b.board, b.crop, c.window, c.uiScale), c.handle)
            << c.window.x << ", " << c.window.y << " at scale " << c.uiScale;

    // Turned a quarter clockwise the item's top-left corner sits at the top right on screen.
    CropBoard turned(kPi / 2);
    // Corner 0 is (-100, -50) pixels from the centre; a quarter turn makes that (50, -100), hence
    // (550, 400). The frame now spans x 450 to 550 and y 400 to 600, so (500, 580) is inside while
    // (600, 500), the right edge's middle before turning, misses.
    turned.Start();
    EXPECT_EQ(CropHandleAt(turned.board, turned.crop, {550, 400}, 1), 0);
    EXPECT_EQ(CropHandleAt(turned.board, turned.crop, {550, 600}, 1), 1);
    EXPECT_EQ(CropHandleAt(turned.board, turned.crop, {556, 500}, 1), 4);
    EXPECT_EQ(CropHandleAt(turned.board, turned.crop, {500, 580}, 1), 8);
    EXPECT_EQ(CropHandleAt(turned.board, turned.crop, {600, 500}, 1), -1);

    EXPECT_EQ(CropCursorFor(b.board, b.crop, 0), CropCursor::ResizeNwSe);
    EXPECT_EQ(CropCursorFor(b.board, b.crop, 1), CropCursor::ResizeNeSw);
    EXPECT_EQ(CropCursorFor(b.board, b.crop, 4), CropCursor::ResizeVertical);
    EXPECT_EQ(CropCursorFor(b.board, b.crop, 5), CropCursor::ResizeHorizontal);
    EXPECT_EQ(CropCursorFor(b.board, b.crop, 8), CropCursor::Move);
    EXPECT_EQ(CropCursorFor(b.board, b.crop, -1), CropCursor::Arrow);
    // The cursor follows the direction seen on screen: corner 0 is now at the top right and the
    // top edge on the right side, so both cursors differ from the unturned ones.
    EXPECT_EQ(CropCursorFor(turned.board, turned.crop, 0), CropCursor::ResizeNeSw);
    EXPECT_EQ(CropCursorFor(turned.board, turned.crop, 4), CropCursor::ResizeHorizontal);
}

// Which ends a handle moves: through the flips, corner 0 of the frame is not always uMin.
TEST(CropHandleTest, HandlesMoveTheEndsUnderThem) {
    struct Case {
        bool flipX, flipY;
        int handle;
        bool uMin, uMax, vMin, vMax;
    };
    // Handles are numbered by their place on the item, before rotation. With flipX the left edge
    // shows the high end of u, so handle 7 moves uMax; with both flips the bottom edge, 6, moves
    // vMin. The inside handle sets no flag, since it shifts the frame as a whole.
    const Case cases[] = {
        {false, false, 0, true, false, true, false},   {false, false, 2, false, true, false, true},
        {false, false, 4, false, false, true, false},  {false, false, 5, false, true, false, false},
        {true, false, 0, false, true, true, false},    {true, false, 7, false, true, false, false},
        {false, true, 1, false, true, false, true},    {true, true, 6, false, false, true, false},
        {false, false, 8, false, false, false, false},
    };
    for (const Case& c : cases) {
        CropBoard b(0.5f, c.flipX, c.flipY);
        b.Start();
        b.crop.rect = {0.2f, 0.3f, 0.6f, 0.9f};
        BeginCropDrag(b.board, b.crop, c.handle, b.HandlePoint(c.handle));
        EXPECT_EQ(b.crop.handle, c.handle);
        EXPECT_EQ(b.crop.moveUMin, c.uMin) << c.handle << " flips " << c.flipX << c.flipY;
        EXPECT_EQ(b.crop.moveUMax, c.uMax) << c.handle << " flips " << c.flipX << c.flipY;
        EXPECT_EQ(b.crop.moveVMin, c.vMin) << c.handle << " flips " << c.flipX << c.flipY;
        EXPECT_EQ(b.crop.moveVMax, c.vMax) << c.handle << " flips " << c.flipX << c.flipY;
    }
}

// Drags on the 100 x 50 picture: board-unit deltas of 10 are 0.1 across and 0.2 down the texture.
TEST(CropHandleTest, DragsFollowThePointerWithinLimits) {
    struct Case {
        const char* what;
        float rotation;
        bool flipX;
        UvRect start;
        int handle;
        Vec2 delta;  // board units, in the item's own frame
        UvRect want;
    };
    const UvRect whole{};
    const UvRect middle{0.25f, 0.25f, 0.75f, 0.75f};
    // An edge stops 0.02 short of the opposite one, which gives 0.75 - 0.02 = 0.73 and 0.25 + 0.02
    // = 0.27. An edge handle ignores movement along itself, as with the 30 in the top edge case.
    // The moved frame keeps its 0.5 by 0.5 size even when pushed against the texture's border,
    // while a resized corner is simply cut off there.
    const Case cases[] = {
        {"bottom-right corner in", 0, false, whole, 2, {-25, -10}, {0, 0, 0.75f, 0.8f}},
        {"top edge down", 0, false, whole, 4, {30, 10}, {0, 0.2f, 1, 1}},
        {"left edge past the right one", 0, false, middle, 7, {500, 0}, {0.73f, 0.25f, 0.75f, 0.75f}},
        {"bottom edge past the top one", 0, false, middle, 6, {0, -400}, {0.25f, 0.25f, 0.75f, 0.27f}},
        {"corner out past the texture", 0, false, middle, 0, {-400, -400}, {0, 0, 0.75f, 0.75f}},
        {"frame into a corner", 0, false, middle, 8, {1000, 1000}, {0.5f, 0.5f, 1, 1}},
        {"frame moved a little", 0, false, middle, 8, {-10, 5}, {0.15f, 0.35f, 0.65f, 0.85f}},
        {"flipped: the left edge is uMax", 0, true, whole, 7, {25, 0}, {0, 0, 0.75f, 1}},
        {"flipped: left edge past the right", 0, true, middle, 7, {500, 0}, {0.25f, 0.25f, 0.27f, 0.75f}},
        {"turned: right edge pulled in", kPi / 2, false, whole, 5, {-25, 0}, {0, 0, 0.75f, 1}},
        {"turned and flipped: corner", 1.1f, true, whole, 3, {20, -10}, {0, 0, 0.8f, 0.8f}},
    };
    for (const Case& c : cases) {
        CropBoard b(c.rotation, c.flipX);
        b.Start();
        b.crop.rect = c.start;
        // Turns the delta from the item's own frame into board directions. For the quarter turn,
        // (-25, 0) becomes (0, -25): pulling the right edge in means moving up the board.
        const float cs = std::cos(c.rotation), sn = std::sin(c.rotation);
        b.Drag(c.handle, {cs * c.delta.x - sn * c.delta.y, sn * c.delta.x + cs * c.delta.y});
        SCOPED_TRACE(c.what);
        // Looser than the default, because the values pass through rotation and window coordinates
        // and back.
        ExpectUv(b.crop.rect, c.want, 1e-4f);
        EXPECT_EQ(b.crop.handle, kCropNoHandle);
    }
}

TEST(CropHandleTest, PressesDragApplyOrDoubleClickApply) {
    CropBoard b;
    b.Start();
    b.crop.rect = {0.25f, 0.25f, 0.75f, 0.75f};

    // On a handle a press starts a drag and the drag follows the pointer.
    const Vec2 corner = b.HandlePoint(2);
    CropPressResult press = PressCrop(b.board, b.history, b.selection, b.crop, corner, 1, false);
    EXPECT_TRUE(press.dragging);
    EXPECT_FALSE(press.applied);
    // 20 pixels at zoom 2 are 10 board units, or 0.1 of the texture's width, so uMax goes from
    // 0.75 to 0.85.
    UpdateCropDrag(b.board, b.crop, corner + Vec2{20, 0});
    EXPECT_NEAR(b.crop.rect.uMax, 0.85f, 1e-5f);
    EXPECT_TRUE(b.history.undo.empty()) << "dragging records nothing until applied";
    EndCropDrag(b.crop);

    // A double-click inside the frame applies.
    press = PressCrop(b.board, b.history, b.selection, b.crop, b.HandlePoint(kCropInside), 1, true);
    EXPECT_TRUE(press.applied);
    EXPECT_TRUE(press.changed);
    EXPECT_FALSE(Cropping(b.crop));
    ExpectUv(b.Pic().uv, {0.25f, 0.25f, 0.85f, 0.75f});

    // A press outside the frame applies; unchanged, nothing is recorded.
    b.Start();
    press = PressCrop(b.board, b.history, b.selection, b.crop, {10, 10}, 1, false);
    EXPECT_TRUE(press.applied);
    EXPECT_FALSE(press.changed);
    EXPECT_FALSE(Cropping(b.crop));
    EXPECT_EQ(b.selection, Selection{b.id});
    // The one step comes from the double-click; the press outside added none.
    EXPECT_EQ(b.history.undo.size(), 1u);
}

// ---- Size text and repair -----------------------------------------------------------------------

TEST(CropTextTest, SizeOfTheKeptPartInPixels) {
    CropBoard b;
    EXPECT_EQ(CropSizeText({0.25f, 0, 0.75f, 0.5f}, TexturePixelSize(b.Pic())), "500 \xC3\x97 250 px");
    // 0.999 * 1001 is 999.999 and must read 1000, so sizes are rounded, not cut down to 999.
    EXPECT_EQ(CropSizeText({0, 0, 1.0f / 3, 0.999f}, {3, 1001}), "1 \xC3\x97 1000 px");
    EXPECT_EQ(CropSizeText(UvRect{}, {}), "0 \xC3\x97 0 px");
    Item clip = Box(ItemKind::Video);
    clip.video = std::make_shared<VideoAsset>();
    clip.video->width = 640;
    clip.video->height = 360;
    EXPECT_EQ(CropSizeText({0, 0, 0.5f, 0.5f}, TexturePixelSize(clip)), "320 \xC3\x97 180 px");
    EXPECT_EQ(TexturePixelSize(Box(ItemKind::Picture)).width, 0) << "no asset, no size";
}

TEST(RepairCropTest, HostileValuesBecomeAUsableRectangle) {
    struct Case {
        UvRect in, out;
    };
    const UvRect whole{};
    // Swapped ends are put in order and ends outside 0 to 1 are pulled in. What remains must still
    // have usable width and height: {1.2, 0, 1.5, 1} collapses to zero width at u = 1 and so
    // becomes the whole texture. Rows with a NaN or infinite end give the whole texture too.
    const Case cases[] = {
        {{0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
        {{0.3f, 0.4f, 0.1f, 0.2f}, {0.1f, 0.2f, 0.3f, 0.4f}},  // inverted
        {{0.6f, 0.1f, 0.2f, 0.9f}, {0.2f, 0.1f, 0.6f, 0.9f}},  // inverted on one axis
        {{-0.5f, -2, 1.5f, 3}, whole},
        {{-0.5f, 0.5f, 0.5f, 7}, {0, 0.5f, 0.5f, 1}},
        {{1.2f, 0, 1.5f, 1}, whole},  // nothing of the texture left
        {{-1, 0, -0.5f, 1}, whole},
        {{0.5f, 0.2f, 0.5f, 0.8f}, whole},  // zero width
        {{0.2f, 0.7f, 0.8f, 0.7f}, whole},  // zero height
        {{0, 0, 0, 0}, whole},
        {{kNaN, 0, 1, 1}, whole},
        {{0, 0, kInf, 1}, whole},
        {{0, -kInf, 1, 1}, whole},
        {{kNaN, kNaN, kNaN, kNaN}, whole},
        {{0.25f, 0.25f, 0.2500001f, 0.75f}, whole},  // too narrow to use
    };
    for (const Case& c : cases) {
        const UvRect r = RepairCrop(c.in);
        EXPECT_EQ(r, c.out) << c.in.uMin << " " << c.in.vMin << " " << c.in.uMax << " " << c.in.vMax;
        // Checks the order of the ends apart from the table, so a mistaken expected row cannot
        // hide an inverted result.
        EXPECT_LE(r.uMin, r.uMax);
        EXPECT_LE(r.vMin, r.vMax);
    }
}

// A degenerate visible span must not make a zero-sized or non-finite item.
TEST(CropApplyTest, ItemShowingNoTextureWidthKeepsItsSize) {
    CropBoard b;
    // The visible width is zero, so the scale across the texture cannot be found by dividing by
    // it.
    b.Pic().uv = {0.5f, 0, 0.5f, 1};
    b.Start();
    EXPECT_EQ(b.crop.rect, UvRect{}) << "the unusable crop starts as the whole picture";
    b.crop.rect = {0.2f, 0.2f, 0.8f, 0.6f};
    ASSERT_TRUE(ApplyCrop(b.board, b.history, b.selection, b.crop).changed);
    const Item& p = b.Pic();
    // With no scale to work from, the width stays at 100. The height still has one: 0.4 of the
    // texture at 50 units for the full span gives 20.
    EXPECT_FLOAT_EQ(p.w, 100);
    EXPECT_NEAR(p.h, 20, 1e-3f);
    for (float v : {p.x, p.y, p.w, p.h}) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace pinwall
