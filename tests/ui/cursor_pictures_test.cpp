// Drawn cursors: white shapes with a black rim, pointing where their names say.
#include "ui/cursor_pictures.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

// Pixels are four bytes each, stored row by row, so (12, 5) in a 24-pixel picture starts at byte
// (5 * 24 + 12) * 4 = 528. Red alone tells the white fill from the black rim, and full alpha rules
// out softened edges.
bool White(const CursorPicture& p, int x, int y) {
    const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.size + x) * 4];
    return px[3] == 255 && px[0] == 255;
}
bool Clear(const CursorPicture& p, int x, int y) { return p.rgba[(static_cast<size_t>(y) * p.size + x) * 4 + 3] == 0; }

TEST(CursorPictures, ShapesLieAlongTheirDirections) {
    const int n = 24;
    const CursorPicture move = DrawCursorPicture(CursorShape::Move, n);
    ASSERT_EQ(move.rgba.size(), static_cast<size_t>(n * n * 4));
    EXPECT_TRUE(White(move, 12, 12));
    EXPECT_TRUE(White(move, 12, 5) && White(move, 5, 12)) << "arms up and left";
    EXPECT_TRUE(Clear(move, 2, 2)) << "corners stay see-through";

    const CursorPicture nwse = DrawCursorPicture(CursorShape::ResizeNWSE, n);
    const CursorPicture nesw = DrawCursorPicture(CursorShape::ResizeNESW, n);
    // Rows count downward, so equal coordinates run from top left to bottom right. The other
    // diagonal has x + y = 23, as in (16, 7).
    EXPECT_TRUE(White(nwse, 7, 7) && White(nwse, 16, 16));
    EXPECT_TRUE(Clear(nwse, 18, 5) && Clear(nwse, 5, 18)) << "the other diagonal is empty";
    EXPECT_TRUE(White(nesw, 16, 7) && White(nesw, 7, 16));
    EXPECT_TRUE(Clear(nesw, 5, 5) && Clear(nesw, 18, 18));

    const CursorPicture no = DrawCursorPicture(CursorShape::NotAllowed, n);
    EXPECT_TRUE(White(no, 12, 12)) << "the bar through the middle";
    EXPECT_TRUE(Clear(no, 0, 0));
    // The result's own size must be used for indexing, since it can differ from the one requested.
    EXPECT_EQ(DrawCursorPicture(CursorShape::Move, 2).size, 8) << "never smaller than 8";
}

}  // namespace
}  // namespace pinwall
