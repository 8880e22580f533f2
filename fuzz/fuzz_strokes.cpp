// libFuzzer target: pen strokes of any shape, size and zoom, finite or not, through the smart pen,
// the X rule and the eraser. Every item made holds finite points within its box, and undo always
// brings the board back to what it was before the stroke.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/stroke_data.h"
#include "editing/drawing_tools.h"
#include "editing/shape_recognition.h"

namespace {

float TakeFloat(const uint8_t*& data, size_t& size) {
    float f = 0;
    if (size >= sizeof f) {
        std::memcpy(&f, data, sizeof f);
        data += sizeof f;
        size -= sizeof f;
    }
    return f;
}

void CheckBoard(const pinwall::Board& board) {
    for (const auto& it : board.items) {
        if (it->kind != pinwall::ItemKind::Drawing || !it->strokes) continue;
        if (!std::isfinite(it->x) || !std::isfinite(it->y) || !(it->w > 0) || !(it->h > 0)) std::abort();
        for (pinwall::Vec2 p : it->strokes->points)
            if (!(p.x >= -1e-3f && p.x <= 1.001f && p.y >= -1e-3f && p.y <= 1.001f)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pinwall;
    if (size < 6) return 0;
    const uint8_t flags = data[0];
    const float zoom = std::ldexp(1.0f, static_cast<int>(data[1] % 24) - 12);
    data += 2;
    size -= 2;
    Board board;
    UndoHistory history;
    DrawingState state;
    PenSettings pen;
    pen.smartShapes = (flags & 1) != 0;
    pen.penArrow = (flags & 2) != 0;
    pen.style = flags >> 6;
    double now = 0;
    // Strokes separated by a NaN x; the first of each is pen, line, arrow or eraser by its flag bits.
    std::vector<Vec2> stroke;
    int index = 0;
    auto finish = [&] {
        if (stroke.empty()) return;
        const Tool tools[4] = {Tool::Pen, Tool::Line, Tool::Arrow, Tool::Eraser};
        const Tool tool = tools[(flags >> (2 + (index++ % 2) * 2)) & 3];
        const size_t before = board.items.size(), steps = history.undo.size();
        BeginStroke(state, tool, stroke.front());
        for (size_t i = 1; i < stroke.size(); ++i) {
            if (tool == Tool::Eraser)
                EraseDrawingsAt(board, history, state, stroke[i], 8 / zoom);
            else
                ContinueStroke(state, stroke[i], zoom, (i & 1) != 0);
        }
        if (tool != Tool::Eraser) FinishStroke(board, history, state, tool, pen, zoom, false, now);
        CancelStroke(state);
        now += 1.0;
        CheckBoard(board);
        if (history.undo.size() > steps + 1) std::abort();
        if (history.undo.size() == steps + 1) {
            Undo(history, board);
            if (board.items.size() != before) std::abort();
            Redo(history, board);
        }
        std::vector<Vec2> out;
        const int kind = RecogniseShape(stroke, zoom, out);
        for (Vec2 p : out)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
        if (kind == kShapeNone && !out.empty()) std::abort();
        stroke.clear();
    };
    while (size >= 8 && board.items.size() < 64) {
        const float x = TakeFloat(data, size), y = TakeFloat(data, size);
        if (std::isnan(x)) {
            finish();
            continue;
        }
        if (stroke.size() < 4096) stroke.push_back({x, y});
    }
    finish();
    return 0;
}
