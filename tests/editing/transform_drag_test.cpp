/*
 * Drives pointer drags on a small in-memory board and checks where the items end up. A press or
 * Begin call records the starting state in a DragState, Update calls take the current pointer
 * position in window units, and EndDrag closes the drag, reports whether something moved and adds
 * an undo step only in that case. All calls of one drag have to share the same DragState. Many
 * expected values stand in tables whose rows can be worked out by hand. Rubber-band selection and
 * the hit test for handles are checked in the same way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "board/camera.h"
#include "editing/transform_drag.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegree = kPi / 180;

using test::Box;

// A 1000 x 800 window; at zoom 1 window and board units coincide.
Board MakeBoard(float zoom = 1) {
    // The camera centre is half the view size, so at zoom 1 a board point and its window point are
    // the same numbers. At another zoom pointer positions have to go through Window().
    Board board;
    board.camera.viewW = 1000;
    board.camera.viewH = 800;
    board.camera.x = 500;
    board.camera.y = 400;
    board.camera.zoom = zoom;
    return board;
}

Vec2 Window(const Board& board, Vec2 boardPoint) { return CameraToWindow(board.camera, boardPoint); }

// ---- Click and move -------------------------------------------------------------------------

TEST(MoveDragTest, ClickWithoutMovementSelectsAndLeavesNoUndoStep) {
    Board board = MakeBoard();
    const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
    const uint64_t b = board.Add(Box(ItemKind::Picture, 50, 50, 100, 100))->id;
    UndoHistory history;
    Selection selection{b};
    DragState drag;

    // b is selected at this moment. pressedWasOnlySelected, checked below, describes the selection
    // before the press, not the one the press made.
    ASSERT_TRUE(PressOnItem(board, history, selection, drag, a, {20, 20}, false));
    EXPECT_EQ(selection, (Selection{a}));
    EXPECT_EQ(drag.kind, DragKind::Move);
    EXPECT_EQ(board.items.back()->id, a);  // brought to the front
    UpdateMove(board, drag, {20, 20}, true, false, 1);
    const DragEnd end = EndDrag(board, history, drag);
    EXPECT_FALSE(end.moved);
    EXPECT_EQ(end.pressedId, a);
    EXPECT_FALSE(end.pressedWasOnlySelected);
    // Bringing a to the front has changed the board order, but a click alone still leaves no undo
    // step.
    EXPECT_TRUE(history.undo.empty());
    EXPECT_EQ(drag.kind, DragKind::None);
    EXPECT_EQ(board.Find(a)->x, 0);
}

TEST(MoveDragTest, ModifierClickTogglesAndPlainClickKeepsAMultipleSelection) {
    Board board = MakeBoard();
    const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
    const uint64_t b = board.Add(Box(ItemKind::Picture, 300, 0, 100, 100))->id;
    UndoHistory history;
    Selection selection{a};
    DragState drag;

    // Adding moves both; taking one out starts no drag and pushes nothing.
    ASSERT_TRUE(PressOnItem(board, history, selection, drag, b, {350, 50}, true));
    EXPECT_EQ(selection, (Selection{a, b}));
    EndDrag(board, history, drag);
    // The last argument is the modifier key. With it held, a press on a selected item takes that
    // item out and returns false, so there is no drag to end.
    EXPECT_FALSE(PressOnItem(board, history, selection, drag, a, {50, 50}, true));
    EXPECT_EQ(selection, (Selection{b}));
    EXPECT_EQ(drag.kind, DragKind::None);
    EXPECT_TRUE(history.undo.empty());

    // A plain press on one of several selected items drags them all.
    selection = {a, b};
    // A plain press on an unselected item replaces the selection, as in the test above. On one of
    // several selected items it has to leave the selection whole.
    ASSERT_TRUE(PressOnItem(board, history, selection, drag, a, {50, 50}, false));
    EXPECT_EQ(selection, (Selection{a, b}));
    UpdateMove(board, drag, {80, 60}, false, false, 1);
    EXPECT_EQ(board.Find(a)->x, 30);
    EXPECT_EQ(board.Find(b)->x, 330);
    EXPECT_EQ(board.Find(b)->y, 10);
    const DragEnd end = EndDrag(board, history, drag);
    EXPECT_TRUE(end.moved);
    EXPECT_EQ(end.movedIds, (std::vector<uint64_t>{a, b}));
    EXPECT_EQ(history.undo.size(), 1u);
}

TEST(MoveDragTest, NothingMovesUntilThePointerLeavesFourWindowUnits) {
    struct Case {
        float zoom;
        Vec2 travel;  // window units
        bool moves;
    };
    // The distance is taken in window units at every zoom: (2.8, 2.8) is 3.96 long and stays put,
    // while 6 window units at zoom 4 are only 1.5 board units and do move the item.
    const Case cases[] = {
        {1, {3, 0}, false}, {1, {2.8f, 2.8f}, false}, {4, {0, -3.9f}, false}, {1, {4.5f, 0}, true}, {4, {0, -6}, true}};
    for (const Case& c : cases) {
        Board board = MakeBoard(c.zoom);
        const uint64_t a = board.Add(Box(ItemKind::Note, 0, 0, 100, 100))->id;
        UndoHistory history;
        Selection selection;
        DragState drag;
        const Vec2 press = Window(board, {50, 50});
        PressOnItem(board, history, selection, drag, a, press, false);
        UpdateMove(board, drag, press + c.travel, false, false, 1);
        const Item* item = board.Find(a);
        EXPECT_EQ(item->x != 0 || item->y != 0, c.moves) << c.zoom << " " << c.travel.x << "," << c.travel.y;
        if (c.moves) {
            // Past the threshold the full travel counts, without taking off the first four units:
            // 4.5 at zoom 1 moves the item by 4.5, and -6 at zoom 4 by -1.5.
            EXPECT_FLOAT_EQ(item->x, c.travel.x / c.zoom);
            EXPECT_FLOAT_EQ(item->y, c.travel.y / c.zoom);
        }
        EXPECT_EQ(EndDrag(board, history, drag).moved, c.moves);
        EXPECT_EQ(history.undo.size(), c.moves ? 1u : 0u);
    }
}

TEST(MoveDragTest, SnapsToEdgesAndCentresWithinSevenWindowUnits) {
    // The moving item is 100 x 100 at the origin; the other spans x 200..260, y 300..400.
    struct Case {
        const char* what;
        float zoom;
        bool snapOn, alt;
        Vec2 travel;   // window units
        Vec2 landing;  // top-left of the moving item, board units
        int guides;    // vertical, horizontal
        float guideX;
    };
    // With a travel of 95 the right edge is at 195, 5 from 200, so x becomes 100; with 92 it is 8
    // away and stays. With 176 the centre is at 226 and goes to 230. At zoom 2 a travel of 195 is
    // 97.5 board units, which leaves 2.5 board or 5 window units to close, while 192 leaves 4
    // board or 8 window units.
    const Case cases[] = {
        {"right edge 5 from left edge", 1, true, false, {95, 0}, {100, 0}, 1, 200},
        {"8 away stays", 1, true, false, {92, 0}, {92, 0}, 0, 0},
        {"Alt moves freely", 1, true, true, {95, 0}, {95, 0}, 0, 0},
        {"snap switch off", 1, false, false, {95, 0}, {95, 0}, 0, 0},
        {"centre 4 from centre", 1, true, false, {176, 0}, {180, 0}, 1, 230},
        {"at zoom 2, 5 window units", 2, true, false, {195, 0}, {100, 0}, 1, 200},
        {"at zoom 2, 8 window units", 2, true, false, {192, 0}, {96, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        Board board = MakeBoard(c.zoom);
        // Centred here, the window at zoom 2 shows x -100..400 and y 0..400 and so holds both
        // pictures. Items far outside the view do not attract.
        board.camera.x = 150;
        board.camera.y = 200;
        const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
        board.Add(Box(ItemKind::Picture, 200, 300, 60, 100));
        UndoHistory history;
        Selection selection;
        DragState drag;
        const Vec2 press = Window(board, {50, 50});
        PressOnItem(board, history, selection, drag, a, press, false);
        UpdateMove(board, drag, press + c.travel, c.snapOn, c.alt, 1);
        EXPECT_FLOAT_EQ(board.Find(a)->x, c.landing.x) << c.what;
        // The other picture starts 200 units below the moving one, so y has nothing to snap to and
        // no horizontal guide appears.
        EXPECT_FLOAT_EQ(board.Find(a)->y, c.landing.y) << c.what;
        ASSERT_EQ(static_cast<int>(drag.guides.size()), c.guides) << c.what;
        if (c.guides == 1) {
            // Along the line, over both items.
            const GuideLine& g = drag.guides[0];
            EXPECT_FLOAT_EQ(g.x0, c.guideX) << c.what;
            EXPECT_FLOAT_EQ(g.x1, c.guideX) << c.what;
            EXPECT_FLOAT_EQ(g.y0, 0) << c.what;
            EXPECT_FLOAT_EQ(g.y1, 400) << c.what;
        }
    }
}

TEST(MoveDragTest, SnapsEachAxisOnItsOwnAndIgnoresSelectedDrawingsAndFarItems) {
    Board board = MakeBoard();
    const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
    board.Add(Box(ItemKind::Picture, 200, 300, 60, 100));
    // None of these may attract the box: a drawing, a selected pinned item and one far off screen.
    board.Add(Box(ItemKind::Drawing, 197, 0, 50, 50));
    Item pinned = Box(ItemKind::Note, 0, 203, 50, 50);
    pinned.pinned = true;
    const uint64_t p = board.Add(pinned)->id;
    board.Add(Box(ItemKind::Note, 3000, 0, 50, 50));
    UndoHistory history;
    Selection selection{a, p};
    DragState drag;
    PressOnItem(board, history, selection, drag, a, {50, 50}, false);
    // Right edge 195 -> 200 (left of the other), top 296 -> 300 (its top).
    UpdateMove(board, drag, {145, 346}, true, false, 1);
    // The drawing's left edge at 197 is only 2 from the moving right edge at 195, nearer than the
    // picture's at 200. If drawings counted, x would be 97.
    EXPECT_FLOAT_EQ(board.Find(a)->x, 100);
    EXPECT_FLOAT_EQ(board.Find(a)->y, 300);
    EXPECT_FLOAT_EQ(board.Find(p)->x, 0);  // pinned: stays
    EXPECT_FLOAT_EQ(board.Find(p)->y, 203);
    // Far from the box nothing snaps, even near the ignored items.
    UpdateMove(board, drag, {50 + 2900 + 3, 50}, true, false, 1);
    // The right edge is now at 3003, 3 from the far note, which lies outside the visible 0..1000.
    EXPECT_FLOAT_EQ(board.Find(a)->x, 2903);
    // y is still 0, level with the tops of the drawing and the far note, so an empty list also
    // shows that neither of them is compared in y.
    EXPECT_TRUE(drag.guides.empty());
}

TEST(MoveDragTest, PaletteMovedAloneFollowsItsPictureFromTheNewPlace) {
    Board board = MakeBoard();
    const uint64_t picture = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
    const uint64_t palette = board.Add(MakePalette(picture, {Rgba{}, Rgba{}}))->id;
    board.Normalize();
    const Item* pal = board.Find(palette);
    UndoHistory history;
    Selection selection;
    DragState drag;
    PressOnItem(board, history, selection, drag, palette, Window(board, {pal->x + 1, pal->y + 1}), false);
    UpdateMove(board, drag, Window(board, {pal->x + 1, pal->y + 61}), false, false, 1);
    EndDrag(board, history, drag);
    // Laying out again has to keep the new place. The palette went 60 down along a picture 100
    // high, so attachV is 60 / 100 = 0.6 and y is 60.
    board.Normalize();
    EXPECT_FLOAT_EQ(board.Find(palette)->attachV, 0.6f);
    EXPECT_FLOAT_EQ(board.Find(palette)->y, 60);
}

// ---- Scale ----------------------------------------------------------------------------------

TEST(ScaleDragTest, CornerScaling) {
    // A 100 x 50 note at the origin scaled from its bottom-right corner (100, 50).
    struct Case {
        const char* what;
        float zoom;
        bool shift, ctrl, twoItems;
        Vec2 mouse;   // board units
        Rect result;  // x, y, x + w, y + h of the note
        float fontSize;
    };
    // Uniform scaling projects the pointer on the diagonal from the fixed corner: for (200, 50)
    // that is (200 * 100 + 50 * 50) / (100 * 100 + 50 * 50) = 1.8, hence 180 x 90 and a font of 18
    // * 1.8 = 32.4. With Shift the fixed point is the centre (50, 25), and (150, 75) is twice as
    // far from it as the corner.
    const Case cases[] = {
        {"uniform", 1, false, false, false, {200, 100}, {0, 0, 200, 100}, 36},
        {"uniform follows the projection", 1, false, false, false, {200, 50}, {0, 0, 180, 90}, 32.4f},
        {"Shift scales about the centre", 1, true, false, false, {150, 75}, {-50, -25, 150, 75}, 36},
        {"Ctrl scales one item freely", 1, false, true, false, {300, 75}, {0, 0, 300, 75}, 27},
        {"Ctrl with two items stays uniform", 1, false, true, true, {300, 75}, {0, 0, 0, 0}, 0},
        {"never below 12 window units", 1, false, false, false, {-500, -500}, {0, 0, 24, 12}, 4.32f},
        {"never below 12 window units at zoom 2", 2, false, false, false, {-500, -500}, {0, 0, 12, 6}, 2.16f},
        {"free scaling keeps the minimum on each side", 1, false, true, false, {300, -500}, {0, 0, 300, 12}, 4.32f},
    };
    for (const Case& c : cases) {
        Board board = MakeBoard(c.zoom);
        Item note = Box(ItemKind::Note, 0, 0, 100, 50);
        note.fontSize = 18;
        const uint64_t a = board.Add(note)->id;
        Selection selection{a};
        // The picture has the same box as the note, so the selection box, and with it the
        // diagonal, stays 100 x 50.
        if (c.twoItems) selection.push_back(board.Add(Box(ItemKind::Picture, 0, 0, 100, 50))->id);
        UndoHistory history;
        DragState drag;
        ASSERT_TRUE(BeginScale(board, history, selection, drag, 2, Window(board, {100, 50})));
        UpdateScale(board, drag, Window(board, c.mouse), c.shift, c.ctrl, false, false, 1);
        const Item* item = board.Find(a);
        if (c.twoItems) {
            // Uniform: the projection of (300, 75) on the diagonal (100, 50) is 2.7.
            EXPECT_NEAR(item->w, 270, 1e-3) << c.what;
            EXPECT_NEAR(item->h, 135, 1e-3) << c.what;
        } else {
            // The minimum limits the shorter side: 12 / 50 = 0.24 gives 24 x 12 and a font of
            // 4.32. At zoom 2 the same 12 window units are 6 board units, so the factor is 0.12.
            EXPECT_NEAR(item->x, c.result.x0, 1e-3) << c.what;
            EXPECT_NEAR(item->y, c.result.y0, 1e-3) << c.what;
            EXPECT_NEAR(item->w, c.result.Width(), 1e-3) << c.what;
            EXPECT_NEAR(item->h, c.result.Height(), 1e-3) << c.what;
            // With free scaling the font takes the factor of the height, in both rows also the
            // smaller one: 18 * 75 / 50 = 27 while the width triples.
            EXPECT_NEAR(item->fontSize, c.fontSize, 1e-3) << c.what;
        }
        EXPECT_TRUE(EndDrag(board, history, drag).moved);
        EXPECT_EQ(history.undo.size(), 1u);
    }
}

TEST(ScaleDragTest, SeveralItemsScaleAboutTheOppositeCornerOfTheirBox) {
    Board board = MakeBoard();
    const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
    const uint64_t b = board.Add(Box(ItemKind::Picture, 200, 100, 100, 100))->id;
    // The pinned picture lies inside the box of the other two, so the box is the same whether or
    // not it is counted.
    Item pinned = Box(ItemKind::Picture, 100, 0, 50, 50);
    pinned.pinned = true;
    const uint64_t p = board.Add(pinned)->id;
    UndoHistory history;
    DragState drag;
    // Box 0..300 x 0..200; drag the top-right corner (300, 0) to (450, -100): factor 1.5 about (0, 200).
    ASSERT_TRUE(BeginScale(board, history, {a, b, p}, drag, 1, {300, 0}));
    UpdateScale(board, drag, {450, -100}, false, false, false, false, 1);
    EXPECT_NEAR(board.Find(a)->x, 0, 1e-3);
    // Positions scale about the fixed corner as sizes do: a's top goes to 200 + (0 - 200) * 1.5 =
    // -100, b's to 200 + (100 - 200) * 1.5 = 50.
    EXPECT_NEAR(board.Find(a)->y, -100, 1e-3);
    EXPECT_NEAR(board.Find(a)->w, 150, 1e-3);
    EXPECT_NEAR(board.Find(b)->x, 300, 1e-3);
    EXPECT_NEAR(board.Find(b)->y, 50, 1e-3);
    EXPECT_NEAR(board.Find(b)->h, 150, 1e-3);
    EXPECT_EQ(board.Find(p)->x, 100);  // pinned: untouched
    EXPECT_EQ(board.Find(p)->w, 50);
}

TEST(ScaleDragTest, DraggedCornerSnapsToOtherItems) {
    // A 100 x 50 picture; another item's left edge at x = 204, far below.
    struct Case {
        const char* what;
        bool ctrl, alt;
        Vec2 mouse;
        float w, h;
        size_t guides;
    };
    // The plain factor for (200, 100) is 2, which puts the right edge at 200, 4 from the neighbour
    // at 204. Snapping makes it 2.04, and a uniform scale applies that to the height too: 50 *
    // 2.04 = 102. With Ctrl only the width takes it and the height stays 80. At (190, 95) the gap
    // is 14 and nothing snaps.
    const Case cases[] = {
        {"uniform: x snaps and sets both factors", false, false, {200, 100}, 204, 102, 1},
        {"Alt scales freely", false, true, {200, 100}, 200, 100, 0},
        {"free: only the axis that snaps", true, false, {200, 80}, 204, 80, 1},
        {"out of reach", false, false, {190, 95}, 190, 95, 0},
    };
    for (const Case& c : cases) {
        Board board = MakeBoard();
        const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 100, 50))->id;
        board.Add(Box(ItemKind::Picture, 204, 500, 50, 50));
        UndoHistory history;
        DragState drag;
        BeginScale(board, history, {a}, drag, 2, {100, 50});
        // The flags are Shift, Ctrl, snapping and Alt, in that order. All are bool, so two of them
        // swapped would still compile.
        UpdateScale(board, drag, c.mouse, false, c.ctrl, true, c.alt, 1);
        EXPECT_NEAR(board.Find(a)->w, c.w, 1e-3) << c.what;
        EXPECT_NEAR(board.Find(a)->h, c.h, 1e-3) << c.what;
        ASSERT_EQ(drag.guides.size(), c.guides) << c.what;
        if (c.guides) {
            EXPECT_FLOAT_EQ(drag.guides[0].x0, 204) << c.what;
            EXPECT_FLOAT_EQ(drag.guides[0].y0, 0) << c.what;
            EXPECT_FLOAT_EQ(drag.guides[0].y1, 550) << c.what;
        }
    }
}

TEST(ScaleDragTest, PalettesAndNotesScaleTheirContents) {
    Board board = MakeBoard();
    const uint64_t picture = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
    const uint64_t attached = board.Add(MakePalette(picture, {Rgba{}}))->id;
    Item freeBlock = MakePalette(0, {Rgba{}, Rgba{}});
    freeBlock.x = 300;
    const uint64_t block = board.Add(freeBlock)->id;
    board.Normalize();
    const Item before = *board.Find(block);
    const Item attachedBefore = *board.Find(attached);
    UndoHistory history;
    DragState drag;

    // A free palette alone takes the larger factor, even with Ctrl.
    const Vec2 corner{before.x + before.w, before.y + before.h};
    BeginScale(board, history, {block}, drag, 2, corner);
    // The pointer asks for three times the width and twice the height. The palette has one scale
    // for both, so swatch size, scale and width all grow by 3.
    UpdateScale(board, drag, {before.x + 3 * before.w, before.y + 2 * before.h}, false, true, false, false, 1);
    EXPECT_NEAR(board.Find(block)->swatchSize, before.swatchSize * 3, 1e-3);
    EXPECT_NEAR(board.Find(block)->paletteScale, 3, 1e-4);
    EXPECT_NEAR(board.Find(block)->w, before.w * 3, 1e-3);
    EndDrag(board, history, drag);

    // A picture scaled with its palette: Ctrl still scales the picture freely, and the palette
    // is left to the layout.
    BeginScale(board, history, {picture}, drag, 2, {100, 100});
    // The factors are 300 / 100 = 3 and 150 / 100 = 1.5. The attached palette does not turn this
    // into a selection of several items, which would scale uniformly.
    UpdateScale(board, drag, {300, 150}, false, true, false, false, 1);
    EXPECT_FLOAT_EQ(board.Find(picture)->w, 300);
    EXPECT_FLOAT_EQ(board.Find(picture)->h, 150);
    EXPECT_EQ(board.Find(attached)->paletteScale, attachedBefore.paletteScale);
    EXPECT_EQ(board.Find(attached)->x, attachedBefore.x);
    EndDrag(board, history, drag);
}

// ---- Rotate ---------------------------------------------------------------------------------

TEST(RotateDragTest, TurnsAboutTheBoxCentre) {
    // A 100 x 50 item centred at (50, 25), pressed right of its centre.
    struct Case {
        const char* what;
        float startDegrees;
        bool shift;
        float mouseDegrees;   // direction of the mouse from the centre, from the press direction
        float resultDegrees;  // the item's rotation after
    };
    // The angles add up before rounding: with Shift, 7 + 20 = 27 goes to 30, while rounding the
    // change of 20 to 15 would give 22. Wrapping comes last: 170 + 23 = 193 rounds to 195 and
    // becomes -165, and -170 - 12 = -182 rounds to -180, which is given as 180.
    const Case cases[] = {
        {"free", 0, false, 90, 90},
        {"free from a start angle", 10, false, 37, 47},
        {"Shift: the result is a multiple of 15", 10, true, 37, 45},
        {"Shift rounds the result, not the change", 7, true, 20, 30},
        {"wraps into (-180, 180]", 170, false, 30, -160},
        {"Shift across 180", 170, true, 23, -165},
        {"a half turn is 180, never -180", -170, true, -12, 180},
    };
    for (const Case& c : cases) {
        Board board = MakeBoard();
        Item item = Box(ItemKind::Picture, 0, 0, 100, 50);
        item.rotation = c.startDegrees * kDegree;
        const uint64_t a = board.Add(item)->id;
        UndoHistory history;
        DragState drag;
        // The press is 100 units to the right of the centre, direction 0, so mouseDegrees is the
        // change of angle itself.
        ASSERT_TRUE(BeginRotate(board, history, {a}, drag, 1, {150, 25}));
        const float m = c.mouseDegrees * kDegree;
        UpdateRotate(board, drag, {50 + 100 * std::cos(m), 25 + 100 * std::sin(m)}, c.shift);
        EXPECT_NEAR(board.Find(a)->rotation, c.resultDegrees * kDegree, 1e-4) << c.what;
        EXPECT_NEAR(board.Find(a)->x, 0, 1e-3) << c.what;  // a single item turns in place
        EXPECT_TRUE(EndDrag(board, history, drag).moved);
    }
}

TEST(RotateDragTest, PinnedItemsAndPalettesStay) {
    Board board = MakeBoard();
    const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 100, 100))->id;
    Item pinned = Box(ItemKind::Picture, 200, 0, 100, 100);
    pinned.pinned = true;
    const uint64_t p = board.Add(pinned)->id;
    Item block = MakePalette(0, {Rgba{}});
    block.x = 100;
    block.y = 200;
    const uint64_t palette = board.Add(block)->id;
    board.Normalize();
    const Item paletteBefore = *board.Find(palette);
    UndoHistory history;
    DragState drag;
    // Box spans x 0..300; centre (150, ...). A half turn puts the free picture on the right.
    const std::optional<SelectionBox> box = SelectionBoxOf(board, {a, p, palette});
    ASSERT_TRUE(box.has_value());
    ASSERT_TRUE(BeginRotate(board, history, {a, p, palette}, drag, 1, box->centre + Vec2{100, 0}));
    UpdateRotate(board, drag, box->centre + Vec2{-100, 0}, false);
    const Item* turned = board.Find(a);
    // A half turn mirrors a point through the centre: the old item centre (50, 50) goes to twice
    // the box centre minus 50 on each axis.
    EXPECT_NEAR(ItemCentre(*turned).x, 2 * box->centre.x - 50, 1e-3);
    EXPECT_NEAR(ItemCentre(*turned).y, 2 * box->centre.y - 50, 1e-3);
    // 180 and -180 degrees are the same direction, and float rounding may yield either, so only
    // the size is compared.
    EXPECT_NEAR(std::fabs(turned->rotation), kPi, 1e-5);
    EXPECT_EQ(board.Find(p)->x, 200);
    EXPECT_EQ(board.Find(p)->rotation, 0);
    EXPECT_EQ(board.Find(palette)->x, paletteBefore.x);
    EXPECT_EQ(board.Find(palette)->rotation, 0);
}

// ---- Rubber band ----------------------------------------------------------------------------

TEST(RubberBandTest, OverlapForItemsFullCoverForGroupsAndTables) {
    Board board = MakeBoard();
    // A square turned by 45 degrees: its bounds reach about 20.7 units past its corners.
    Item diamond = Box(ItemKind::Picture, 0, 0, 100, 100);
    // Half the diagonal is 70.7, so the bounds about the centre (50, 50) run from -20.7 to 120.7.
    diamond.rotation = kPi / 4;
    const uint64_t d = board.Add(diamond)->id;
    const uint64_t group = board.Add(Box(ItemKind::Group, 400, 0, 10, 10))->id;
    Item member = Box(ItemKind::Note, 420, 40, 40, 40);
    member.parent = group;
    const uint64_t m = board.Add(member)->id;
    const uint64_t table = board.Add(Box(ItemKind::Table, 0, 400, 200, 100))->id;
    Item hidden = Box(ItemKind::Picture, 600, 0, 50, 50);
    hidden.hidden = true;
    board.Add(hidden);
    board.Normalize();  // fits the group frame around its member
    const Item* g = board.Find(group);

    struct Case {
        const char* what;
        Rect band;
        Selection expected;
    };
    // The first band starts at 110, inside the bounds but clear of the turned square, whose side
    // crosses that diagonal at 85.4; the bounds decide, so it is caught. The second starts at 125,
    // past 120.7. The table reaches to x = 200, so a band that ends at 150 misses it and one that
    // ends at 210 takes it.
    const Case cases[] = {
        {"band touches the rotated bounds only", {110, 110, 200, 200}, {d}},
        {"band beyond the rotated bounds", {125, 125, 200, 200}, {}},
        {"band over part of a group takes the member", {g->x + 10, g->y + 10, g->x + g->w + 5, g->y + g->h + 5}, {m}},
        {"band over the whole group", {g->x - 1, g->y - 1, g->x + g->w + 1, g->y + g->h + 1}, {group, m}},
        {"band over part of a table", {-10, 390, 150, 510}, {}},
        {"band over the whole table", {-10, 390, 210, 510}, {table}},
        {"hidden items are never caught", {590, -10, 700, 100}, {}},
    };
    for (const Case& c : cases) {
        // Id 999 belongs to no item; it shows that a band begun without Shift empties the
        // selection at once.
        Selection selection{999};
        DragState drag;
        BeginRubberBand(selection, drag, {c.band.x0, c.band.y0}, false);
        EXPECT_TRUE(selection.empty());
        UpdateRubberBand(board, selection, drag, {c.band.x1, c.band.y1}, false);
        EXPECT_EQ(selection, c.expected) << c.what;
        UndoHistory history;
        EXPECT_FALSE(EndDrag(board, history, drag).moved);
    }
}

TEST(RubberBandTest, ShiftOnlyAdds) {
    Board board = MakeBoard();
    const uint64_t a = board.Add(Box(ItemKind::Picture, 0, 0, 50, 50))->id;
    const uint64_t b = board.Add(Box(ItemKind::Picture, 100, 0, 50, 50))->id;
    const uint64_t c = board.Add(Box(ItemKind::Picture, 200, 0, 50, 50))->id;
    Selection selection{c};
    DragState drag;
    BeginRubberBand(selection, drag, {-10, -10}, true);
    UpdateRubberBand(board, selection, drag, {120, 60}, true);
    EXPECT_EQ(selection, (Selection{c, a, b}));
    // Shrinking the band keeps what it caught.
    UpdateRubberBand(board, selection, drag, {20, 20}, true);
    EXPECT_EQ(selection, (Selection{c, a, b}));
    // Without Shift the selection is rebuilt.
    UpdateRubberBand(board, selection, drag, {20, 20}, false);
    // c goes as well: without Shift only what the band touches now counts, and (20, 20) reaches a
    // alone.
    EXPECT_EQ(selection, (Selection{a}));
}

// ---- Handles --------------------------------------------------------------------------------

TEST(HoverHandleTest, CornersAndRotateZones) {
    // A 200 x 100 picture at (100, 100); UI scale 2 (handles 22, rotate zones 52 window units).
    struct Case {
        const char* what;
        Vec2 mouse;
        int handle;
        bool rotate, nwse;
    };
    // Reach is the straight distance to the corner: (318, 212) is 21.6 from (300, 200) and still
    // on the handle. (330, 70) and (270, 130) are both 42.4 from the top-right corner, but only
    // the one outside the picture turns it. (340, 60) is 40 away on each axis, which makes 56.6
    // and is too far.
    const Case cases[] = {
        {"top-left corner", {110, 95}, 0, false, true},
        {"top-right corner", {300, 80}, 1, false, false},
        {"bottom-right corner", {318, 212}, 2, false, true},
        {"bottom-left corner", {100, 200}, 3, false, false},
        {"outside near the top-right", {330, 70}, 1, true, false},
        {"inside, past the handle", {270, 130}, -1, false, false},
        {"outside, too far", {340, 60}, -1, false, false},
        {"outside the middle of an edge", {200, 60}, -1, false, false},
    };
    Board board = MakeBoard();
    const uint64_t a = board.Add(Box(ItemKind::Picture, 100, 100, 200, 100))->id;
    for (const Case& c : cases) {
        const HandleHover h = HoverHandle(board, {a}, c.mouse, 2);
        EXPECT_EQ(h.handle, c.handle) << c.what;
        EXPECT_EQ(h.rotateZone, c.rotate) << c.what;
        if (c.handle >= 0 && !c.rotate) EXPECT_EQ(h.resizeNwSe, c.nwse) << c.what;
    }
}

TEST(HoverHandleTest, NoHandlesForPinnedSelectionsAndNoRotationForPalettes) {
    Board board = MakeBoard();
    Item pinned = Box(ItemKind::Picture, 100, 100, 200, 100);
    pinned.pinned = true;
    const uint64_t p = board.Add(pinned)->id;
    EXPECT_EQ(HoverHandle(board, {p}, {100, 100}, 1).handle, -1);
    EXPECT_EQ(HoverHandle(board, {}, {100, 100}, 1).handle, -1);

    Item block = MakePalette(0, {Rgba{}});
    block.x = 500;
    block.y = 500;
    block.w = block.h = 100;
    const uint64_t palette = board.Add(block)->id;
    EXPECT_EQ(HoverHandle(board, {palette}, {600, 600}, 1).handle, 2);
    // Half the sizes given for UI scale 2 are 11 and 26, and this point is 21.2 from the corner:
    // off the handle, but where a picture would offer rotation.
    EXPECT_EQ(HoverHandle(board, {palette}, {615, 615}, 1).handle, -1);  // no rotate zone
}

}  // namespace
}  // namespace pinwall
