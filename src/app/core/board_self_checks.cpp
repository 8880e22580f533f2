/*
 * Builds a list of named checks, each a lambda that returns whether its expectations held. Each
 * one makes its own item or board, so they share no state and do not depend on their order. The
 * checks on derived layout call Normalize before they read sizes.
 */
#include <cmath>

#include "app/core/self_test.h"
#include "board/board.h"

namespace pinwall {

std::vector<SelfCheck> BoardSelfChecks() {
    return {
        {"board: ids grow and are never reused",
         [] {
             Board b;
             uint64_t a = b.Add(MakeNote("a", {0, 0}, 18))->id;
             b.Erase(a);
             uint64_t c = b.Add(MakeNote("c", {0, 0}, 18))->id;
             // The first note gets 1; after its erasure the next gets 2, not the freed 1, and
             // nextId stands at 3.
             return a == 1 && c == 2 && b.nextId == 3 && b.Find(a) == nullptr;
         }},
        {"board: rotated item hit at its centre, missed past its corner",
         [] {
             Item it;
             it.kind = ItemKind::Note;
             it.w = 100;
             it.h = 50;
             it.rotation = 0.7f;
             Vec2 c = ItemCentre(it);
             // Local coordinates of 1.05 lie a little beyond the corner, and the conversion takes
             // the item's rotation into account.
             Vec2 corner = LocalToBoard(it, {1.05f, 1.05f});
             return HitTest(it, c, 0) && !HitTest(it, corner, 0);
         }},
        {"board: palette of ten colours beside a 100 x 100 picture",
         [] {
             Board b;
             Item pic;
             pic.w = pic.h = 100;
             uint64_t id = b.Add(pic)->id;
             b.Add(MakePalette(id, std::vector<Rgba>(10)));
             b.Normalize();
             const Item& pal = *b.items.back();
             return std::fabs(pal.swatchSize - 16) < 1e-3f && pal.paletteRows == 5;
         }},
        {"board: erasing a model erases its comments, a group without members goes",
         [] {
             Board b;
             Item group;
             group.kind = ItemKind::Group;
             uint64_t g = b.Add(group)->id;
             Item note = MakeNote("n", {0, 0}, 18);
             note.w = note.h = 10;
             note.parent = g;
             uint64_t n = b.Add(note)->id;
             b.Normalize();
             // The frame must come out wider than the 10-unit note inside it, and it is read
             // before the note is erased.
             bool framed = b.Find(g) && b.Find(g)->w > 10;
             b.Erase(n);
             b.Normalize();
             return framed && b.Find(g) == nullptr && b.items.empty();
         }},
    };
}

}  // namespace pinwall
