#include "render/quad_occlusion.h"

#include <algorithm>
#include <cmath>

namespace pinwall {
namespace {

// A quad cut into more pieces than this, or than a quarter of the cells under it, is drawn whole:
// past it, setting up the pieces would cost more than the pixels they save.
constexpr size_t kMostPieces = 256;

// Cells in columns a..b and rows top..bottom, inclusive.
struct Piece {
    int a, b, top, bottom;
};

struct Cells {
    int columns = 0, rows = 0;
    std::vector<uint8_t> covered;
    bool Covered(int x, int y) const { return covered[static_cast<size_t>(y) * columns + x] != 0; }
};

bool Finite(const QuadInstance& q) {
    for (float v : {q.centre[0], q.centre[1], q.half[0], q.half[1], q.rot[0], q.rot[1]})
        if (!std::isfinite(v)) return false;
    return true;
}

// The cells under the quad's upright bounds, within the grid; false when there are none.
bool CellRange(const QuadInstance& q, const Cells& cells, int fbWidth, int fbHeight, Piece& range) {
    const HalfExtent e = TurnedHalfExtent(q.half[0], q.half[1], q.rot[0], q.rot[1]);
    const float x0 = q.centre[0] - e.x, x1 = q.centre[0] + e.x;
    const float y0 = q.centre[1] - e.y, y1 = q.centre[1] + e.y;
    if (!(x1 > 0 && y1 > 0 && x0 < static_cast<float>(fbWidth) && y0 < static_cast<float>(fbHeight))) return false;
    const auto cell = [](float v, float size) {
        return static_cast<int>(std::clamp(v, 0.0f, size - 1) / kOcclusionCell);
    };
    range.a = cell(x0, static_cast<float>(fbWidth));
    range.b = std::min(cells.columns - 1, cell(x1, static_cast<float>(fbWidth)));
    range.top = cell(y0, static_cast<float>(fbHeight));
    range.bottom = std::min(cells.rows - 1, cell(y1, static_cast<float>(fbHeight)));
    return true;
}

// The rectangles of cells in range that nothing above covers. Runs of free cells in a row that
// line up with a run in the row above extend its rectangle down.
void FreePieces(const Cells& cells, const Piece& range, std::vector<Piece>& found, std::vector<size_t>& above,
                std::vector<size_t>& row) {
    found.clear();
    above.clear();
    for (int y = range.top; y <= range.bottom; ++y) {
        row.clear();
        size_t next = 0;  // runs of the row above, in column order, not yet passed
        for (int x = range.a; x <= range.b;) {
            if (cells.Covered(x, y)) {
                ++x;
                continue;
            }
            const int a = x;
            while (x <= range.b && !cells.Covered(x, y)) ++x;
            const int b = x - 1;
            while (next < above.size() && found[above[next]].a < a) ++next;
            if (next < above.size() && found[above[next]].a == a && found[above[next]].b == b) {
                found[above[next]].bottom = y;
                row.push_back(above[next]);
            } else {
                row.push_back(found.size());
                found.push_back({a, b, y, y});
            }
        }
        above.swap(row);
    }
}

// Marks the cells that lie wholly inside the quad: a cell whose four corners are inside is, the
// quad being convex. The margin keeps cells along an edge unmarked however the rasteriser rounds
// the edge, even far out where coordinates lose precision.
void MarkCovered(const QuadInstance& q, const Piece& range, Cells& cells, std::vector<uint8_t>& inside) {
    const float c = q.rot[0], s = q.rot[1];
    const float margin = 0.05f + 1e-5f * (std::fabs(q.centre[0]) + std::fabs(q.centre[1]) + q.half[0] + q.half[1]);
    const float hw = q.half[0] - margin, hh = q.half[1] - margin;
    if (hw <= 0 || hh <= 0) return;
    const int cornersAcross = range.b - range.a + 2;
    inside.assign(static_cast<size_t>(cornersAcross) * 2, 0);
    auto insideRow = [&](int y, uint8_t* out) {
        const float dy = static_cast<float>(y * kOcclusionCell) - q.centre[1];
        for (int i = 0; i < cornersAcross; ++i) {
            const float dx = static_cast<float>((range.a + i) * kOcclusionCell) - q.centre[0];
            out[i] = std::fabs(c * dx + s * dy) <= hw && std::fabs(c * dy - s * dx) <= hh;
        }
    };
    uint8_t* upper = inside.data();
    uint8_t* lower = inside.data() + cornersAcross;
    insideRow(range.top, upper);
    for (int y = range.top; y <= range.bottom; ++y) {
        insideRow(y + 1, lower);
        for (int i = 0; i + 1 < cornersAcross; ++i)
            if (upper[i] && upper[i + 1] && lower[i] && lower[i + 1])
                cells.covered[static_cast<size_t>(y) * cells.columns + range.a + i] = 1;
        std::swap(upper, lower);
    }
}

}  // namespace

void CutHiddenQuads(const std::vector<QuadInstance>& quads, const std::vector<uint8_t>& opaque, int fbWidth,
                    int fbHeight, std::vector<QuadInstance>& out, std::vector<uint32_t>& pieces) {
    out.clear();
    pieces.assign(quads.size(), 0);
    Cells cells;
    cells.columns = (std::max(1, fbWidth) + kOcclusionCell - 1) / kOcclusionCell;
    cells.rows = (std::max(1, fbHeight) + kOcclusionCell - 1) / kOcclusionCell;
    cells.covered.assign(static_cast<size_t>(cells.columns) * cells.rows, 0);

    // From the top quad down, each quad's pieces are added in reverse; out is turned round at the
    // end into drawing order.
    std::vector<Piece> found;
    std::vector<size_t> above, row;
    std::vector<uint8_t> corners;
    bool anyCovered = false;
    for (size_t i = quads.size(); i-- > 0;) {
        const QuadInstance& q = quads[i];
        Piece range{};
        if (!Finite(q) || !CellRange(q, cells, fbWidth, fbHeight, range)) {
            out.push_back(q);
            pieces[i] = 1;
            continue;
        }
        found.clear();
        if (anyCovered) FreePieces(cells, range, found, above, row);
        const size_t cellsUnder = static_cast<size_t>(range.b - range.a + 1) * (range.bottom - range.top + 1);
        const bool whole = !anyCovered || found.size() > std::max(kMostPieces, cellsUnder / 4) ||
                           (found.size() == 1 && found[0].a == range.a && found[0].b == range.b &&
                            found[0].top == range.top && found[0].bottom == range.bottom);
        if (whole) {
            out.push_back(q);
            pieces[i] = 1;
        } else {
            // Added bottom-up so that, reversed, they come top-down.
            for (size_t k = found.size(); k-- > 0;) {
                const Piece& p = found[k];
                QuadInstance piece = q;
                piece.clip[0] = std::max(q.clip[0], static_cast<float>(p.a * kOcclusionCell));
                piece.clip[1] = std::max(q.clip[1], static_cast<float>(p.top * kOcclusionCell));
                piece.clip[2] = std::min(q.clip[2], static_cast<float>((p.b + 1) * kOcclusionCell));
                piece.clip[3] = std::min(q.clip[3], static_cast<float>((p.bottom + 1) * kOcclusionCell));
                out.push_back(piece);
            }
            pieces[i] = static_cast<uint32_t>(found.size());
        }
        if (i < opaque.size() && opaque[i] && pieces[i] > 0) {
            MarkCovered(q, range, cells, corners);
            anyCovered = true;
        }
    }
    std::reverse(out.begin(), out.end());
}

}  // namespace pinwall
