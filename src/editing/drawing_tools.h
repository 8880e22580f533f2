// The pen, line, arrow and eraser tools: capturing a stroke while the button is down and turning
// it into a Drawing item at release. Every function takes the pointer, the zoom and the time as
// values, so the whole path from press to item runs without a window.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/geometry.h"
#include "board/undo.h"
#include "editing/shape_recognition.h"
#include "editing/tool_mode.h"

namespace pinwall {

enum class StrokeDrag { None, Pen, Straight, Erasing };

// The stroke being drawn, in board coordinates, and what lives across strokes.
struct DrawingState {
    StrokeDrag drag = StrokeDrag::None;
    std::vector<Vec2> points;
    bool erasedThisDrag = false;  // the eraser drag has taken its undo step
    CrossMemory cross;            // the last straight pen stroke, for a second one crossing it
    uint64_t modelId = 0;         // the model the stroke started on: it becomes a comment there
};

// The pen settings a stroke is made with.
struct PenSettings {
    Rgba colour{1.0f, 0.36f, 0.32f, 1.0f};
    float size = 4;  // window units
    uint8_t style = 0;
    bool penArrow = false;
    bool arrowBoth = false;
    bool smartShapes = true;
};

// The arrow-head bits a tool draws: bit 0 at the end, bit 1 at the start.
uint8_t ToolArrows(Tool tool, const PenSettings& pen);

// Adds a Drawing item on top holding the polyline (board coordinates) grown by half the width
// on every side, optionally after an undo step; null when there are no points or they are not
// finite.
Item* MakeDrawingItem(Board& board, UndoHistory* history, const std::vector<Vec2>& points, uint8_t arrows, Rgba colour,
                      float width, uint8_t style);

// With Shift the line from a to b turns to the nearest multiple of 15 degrees, keeping its length.
Vec2 SnapStraightEnd(Vec2 a, Vec2 b);

// Press with a drawing tool at a board point.
void BeginStroke(DrawingState& state, Tool tool, Vec2 boardPoint);

// The pointer moved to a board point while the button is down: the pen adds the point once it
// is more than 1.5 window units from the last one; lines and arrows move their end.
void ContinueStroke(DrawingState& state, Vec2 boardPoint, float zoom, bool shift);

// Deletes every visible Drawing item within the tolerance (board units) of p; the first deletion
// of a drag takes its undo step. Returns how many went.
int EraseDrawingsAt(Board& board, UndoHistory& history, DrawingState& state, Vec2 p, float tolerance);

struct StrokeOutcome {
    uint64_t itemId = 0;  // the item made, 0 for none
    int shape = 0;        // the recogniser's kind for a pen stroke
    bool cross = false;   // this stroke and the one before became an X
    uint64_t crossIds[2] = {0, 0};
};

// Release: turns the live stroke into a Drawing item (pen strokes through the shape recogniser
// when smart shapes are on and Alt is not held; the X rule after every pen stroke) and clears
// the live stroke. `now` is in seconds.
StrokeOutcome FinishStroke(Board& board, UndoHistory& history, DrawingState& state, Tool tool, const PenSettings& pen,
                           float zoom, bool alt, double now);

// Drops the live stroke without making anything (tool changes, tab switches).
void CancelStroke(DrawingState& state);

}  // namespace pinwall
