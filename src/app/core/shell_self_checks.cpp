#include "app/core/command_line.h"
#include "app/core/frame_loop.h"
#include "app/core/self_test.h"
#include "app/core/window_title.h"

namespace pinwall {

std::vector<SelfCheck> ShellSelfChecks() {
    return {
        {"command line: files and clamps",
         [] {
             auto r = ParseCommandLine({"a.png", "b.jpg", "--grid", "9", "--window-pos", "100", "10"});
             return r.ok && r.options.files.size() == 2 && r.options.grid == 5 && r.options.windowX == 100;
         }},
        {"command line: missing value is an error",
         [] { return !ParseCommandLine({"--shot"}).ok && !ParseCommandLine({"--bogus"}).ok; }},
        {"frame loop: idle turns draw nothing, an event draws three",
         [] {
             FrameLoopState s;
             int drawn = 0;
             for (int t = 0; t < 10; ++t) {
                 LoopDecision d = DecideLoopStep(s, kNoChange, false);
                 drawn += FinishLoopTurn(s, d, false, LoopWake{t == 4 && !d.poll}) ? 1 : 0;
             }
             return drawn == 3 && s.redraw == 0;
         }},
        {"window title marks unsaved changes",
         [] {
             return WindowTitle("Untitled", false) == "Untitled  \xE2\x80\x94  Pinwall" &&
                    WindowTitle("Refs", true) == "Refs \xE2\x80\xA2  \xE2\x80\x94  Pinwall";
         }},
    };
}

}  // namespace pinwall
