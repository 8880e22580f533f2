#include <cmath>
#include <numbers>

#include "app/core/self_test.h"
#include "board/board.h"
#include "board/undo.h"
#include "editing/arrange.h"
#include "editing/commands.h"
#include "editing/crop.h"
#include "editing/shape_recognition.h"
#include "library/library.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_features.h"
#include "media/picture/png_encode.h"

namespace pinwall {

namespace {

Item Picture(float x, float w, float h) {
    Item it;
    it.kind = ItemKind::Picture;
    it.x = x;
    it.w = w;
    it.h = h;
    return it;
}

}  // namespace

std::vector<SelfCheck> SubsystemSelfChecks() {
    return {
        {"editing: duplicate, undo and redo step the board back and forth",
         [] {
             Board b;
             UndoHistory h;
             Selection s{b.Add(Picture(0, 100, 50))->id};
             if (!DuplicateSelection(b, h, s) || b.items.size() != 2) return false;
             const bool undone = Undo(h, b).changed && b.items.size() == 1;
             const bool redone = Redo(h, b).changed && b.items.size() == 2;
             return undone && redone && Undo(h, b).changed && Undo(h, b).message == "Nothing to undo";
         }},
        {"editing: a crop keeps the chosen part and undoes to the whole picture",
         [] {
             Board b;
             UndoHistory h;
             const uint64_t id = b.Add(Picture(0, 200, 100))->id;
             Selection s{id};
             CropState crop;
             if (!StartCrop(b, h, s, crop, id, false).started) return false;
             crop.rect = {0.25f, 0, 0.75f, 1};
             if (!ApplyCrop(b, h, s, crop).changed) return false;
             const Item& it = *b.Find(id);
             const bool cropped = std::fabs(it.w - 100) < 1e-3f && it.uv.uMin == 0.25f;
             Undo(h, b);
             return cropped && b.Find(id)->uv == UvRect{} && std::fabs(b.Find(id)->w - 200) < 1e-3f;
         }},
        {"editing: normalize gives pictures the median height",
         [] {
             Board b;
             UndoHistory h;
             Selection s{b.Add(Picture(0, 40, 20))->id, b.Add(Picture(100, 80, 40))->id,
                         b.Add(Picture(300, 50, 100))->id};
             NormalizeSelection(b, h, s, NormalizeMode::Height);
             for (const auto& p : b.items)
                 if (std::fabs(std::fabs(p->h) - 40) > 1e-3f) return false;
             return true;
         }},
        {"shapes: a rough circle becomes a circle and a wobbly line a line",
         [] {
             std::vector<Vec2> circle, line, out;
             for (int i = 0; i <= 60; ++i) {
                 const float a = 2 * std::numbers::pi_v<float> * i / 60;
                 const float r = 100 + 4 * std::sin(7.0f * a);
                 circle.push_back({r * std::cos(a), r * std::sin(a)});
                 line.push_back({5.0f * i, 1.5f * std::sin(0.9f * i)});
             }
             const bool round = RecogniseShape(circle, 1, out) == kShapeCircle;
             return round && RecogniseShape(line, 1, out) == kShapeLine && out.size() == 2;
         }},
        {"pictures: a PNG decodes to its pixels and looks most like itself",
         [] {
             RgbaImage a;
             a.width = 32, a.height = 16;
             a.pixels.resize(4 * 32 * 16);
             for (size_t i = 0; i < a.pixels.size(); i += 4)
                 a.pixels[i] = static_cast<uint8_t>(i % 251), a.pixels[i + 1] = 90, a.pixels[i + 2] = 30,
                 a.pixels[i + 3] = 255;
             const auto back = DecodePicture(EncodePng(a));
             if (!back || back->width != 32 || back->height != 16 || back->pixels[4 * 7] != a.pixels[4 * 7])
                 return false;
             RgbaImage b = a;
             for (size_t i = 0; i < b.pixels.size(); i += 4) b.pixels[i + 2] = 240;
             const PictureFeatures fa = ExtractFeatures(32, 16, {a.pixels.data(), a.pixels.size()});
             const PictureFeatures fb = ExtractFeatures(32, 16, {b.pixels.data(), b.pixels.size()});
             return Similarity(fa, fa) > Similarity(fa, fb);
         }},
        {"library: a board is found by a word of its notes and not by another",
         [] {
             Library library;
             BoardFacts facts;
             facts.words = {"Zebra crossing"};
             LibraryEntry entry;
             entry.path = "/boards/street.wall";
             entry.title = "Street";
             entry.text = BoardSearchText(entry.path, entry.title, facts);
             library.entries.push_back(entry);
             return Search(library, "zebra", "", false).size() == 1 && Search(library, "giraffe", "", false).empty();
         }},
    };
}

}  // namespace pinwall
