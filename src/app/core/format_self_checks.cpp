/*
 * Checks the settings text format by parsing literal text and by a round trip, each check being a
 * name with a function that returns true on success.
 */
#include "app/core/self_test.h"
#include "formats/settings_file.h"

namespace pinwall {

std::vector<SelfCheck> FormatSelfChecks() {
    return {
        {"settings: values are clamped on reading",
         [] {
             // Mixes spacing and line endings on purpose; 5 must rise to 8 and 100 must drop to
             // 64.
             Settings s;
             ParseSettings("gridSpacing=5\npenSize = 100\r\nsnap = true\n", s);
             return s.gridSpacing == 8 && s.penSize == 64 && !s.snap;
         }},
        {"settings: written text reads back the same",
         [] {
             Settings a;
             a.noteFont = "Some Font";
             a.gridOpacity = 0.25f;
             a.tableRows = 7;
             Settings b;
             ParseSettings(SerializeSettings(a), b);
             return SerializeSettings(a) == SerializeSettings(b) && b.noteFont == "Some Font";
         }},
    };
}

}  // namespace pinwall
