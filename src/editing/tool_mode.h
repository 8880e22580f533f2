// Which tool the left button works with on the board.
#pragma once

namespace pinwall {

enum class Tool : int {
    Select = 0,
    Pen = 1,
    Line = 2,
    Arrow = 3,
    Eraser = 4,
    Table = 5,
    ColourPicker = 6,
};

inline bool IsDrawingTool(Tool t) { return t == Tool::Pen || t == Tool::Line || t == Tool::Arrow || t == Tool::Eraser; }

}  // namespace pinwall
