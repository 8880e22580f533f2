/*
 * Estimates the triangulation cost of an OBJ text by counting the corners on its face lines,
 * without parsing their numbers. The counts go into one PolygonBudget, and the scan stops as soon
 * as that is exceeded.
 */
#include "media/model/obj_check.h"

#include "media/model/model_data.h"

namespace pinwall {

namespace {

bool Space(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool CheckObj(const uint8_t* data, size_t size) {
    if (!data) return size == 0;
    PolygonBudget polygons;
    size_t at = 0;
    while (at < size) {
        while (at < size && Space(data[at])) ++at;
        const bool face = at + 1 < size && data[at] == 'f' && Space(data[at + 1]);
        uint64_t count = 0;
        if (face) ++at;
        // To the end of the line; a backslash before the line break joins the next line.
        while (at < size && data[at] != '\n') {
            if (data[at] == '\\' && at + 1 < size && (data[at + 1] == '\n' || data[at + 1] == '\r')) {
                at += data[at + 1] == '\r' && at + 2 < size && data[at + 2] == '\n' ? 3 : 2;
                continue;
            }
            // Counts where each word starts: "f 1/1 2/2 3/3 4/4" gives 4 corners, adding 16 work
            // and 6 triangle corners. The line break test covers words that open a joined line.
            if (face && !Space(data[at]) && (at == 0 || Space(data[at - 1]) || data[at - 1] == '\n')) ++count;
            ++at;
        }
        ++at;
        if (!polygons.Add(count)) return false;
    }
    return true;
}

}  // namespace pinwall
