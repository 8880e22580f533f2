/*
 * Named checks for the path helpers and for case folding, each comparing literal input with the
 * exact text expected.
 */
#include "app/core/self_test.h"
#include "platform/files.h"

namespace pinwall {

std::vector<SelfCheck> PlatformSelfChecks() {
    return {
        {"files: extensions and names",
         [] {
             // Only the last dot of the file name counts, and its extension comes back lowered.
             return FileExtension("/a/b.c/Photo.Final.PNG") == ".png" && FileExtension("/a.b/noext").empty() &&
                    FileName("/x/y/z.wall") == "z.wall" && FileName("plain") == "plain";
         }},
        {"files: case folding lowers Latin and Cyrillic capitals only",
         [] { return FoldCase("ABC \xD0\x96\xD0\x81 \xC3\x89") == "abc \xD0\xB6\xD1\x91 \xC3\x89"; }},
    };
}

}  // namespace pinwall
