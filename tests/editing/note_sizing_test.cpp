#include <gtest/gtest.h>

#include <cmath>

#include "editing/note_sizing.h"
#include "support/item_fixtures.h"

namespace pinwall {
namespace {

// Every byte is 32 pixels wide at 64 px (half an em), so a line of n bytes measures n / 2 fontSize.
LineMeasure HalfEmPerByte(std::string_view line, float wrap) {
    const float w = 32.0f * static_cast<float>(line.size());
    if (wrap <= 0 || w <= wrap) return {w, 1};
    return {wrap, static_cast<int>(std::ceil(w / wrap))};
}

Item NoteOf(std::string text, float fontSize) { return MakeNote(std::move(text), {0, 0}, fontSize); }

TEST(NoteSizingTest, SizeFollowsTheTextForEachKindOfNote) {
    struct Case {
        const char* what;
        Item note;
        float w, h;
    };
    Item compact = NoteOf("Hi", 18);
    compact.noteStyle = 1;
    const Item comment = test::AsComment(NoteOf("Hi", 10), 7, 1);
    const Item wrapped = test::AsComment(NoteOf(std::string(50, 'x'), 10), 7, 1);
    const Case cases[] = {
        // The minimum width 6 × 18; two paddings of 0.6 × 18 and one line.
        {"short line", NoteOf("Hi", 18), 108, 39.6f},
        // Wider than the minimum: 2 × 6 + 10 × 20 / 2; three lines, the empty last one counts.
        {"several lines", NoteOf("abcdefghijklmnopqrst\nab\n", 10), 112, 42},
        // The placeholder "Note" is measured for an empty text (still under the minimum).
        {"empty", NoteOf("", 10), 60, 22},
        // Compact: tight padding and no minimum width.
        {"compact", compact, 2 * 0.13351314f * 18 + 18, 2 * 0.13351314f * 18 + 18},
        // Comments: padding 0.4 f and minimum 3.5 f.
        {"comment", comment, 35, 18},
        // Comments wrap at 20 × fontSize: 25 em of text is two lines.
        {"wrapped comment", wrapped, 2 * 4 + 200, 2 * 4 + 2 * 10},
    };
    for (const Case& c : cases) {
        const Vec2 size = NoteSizeFor(c.note, HalfEmPerByte);
        EXPECT_NEAR(size.x, c.w, 1e-3f) << c.what;
        EXPECT_NEAR(size.y, c.h, 1e-3f) << c.what;
    }
}

TEST(NoteSizingTest, ResizingKeepsTheAnchorInPlace) {
    struct Case {
        NoteAnchor anchor;
        uint8_t align;
        Vec2 local;  // the point of the note that must not move
    };
    const Case cases[] = {
        {NoteAnchor::TopLeft, 2, {0, 0}},     {NoteAnchor::Centre, 0, {0.5f, 0.5f}},
        {NoteAnchor::ByAlignment, 0, {0, 0}}, {NoteAnchor::ByAlignment, 1, {0.5f, 0.5f}},
        {NoteAnchor::ByAlignment, 2, {1, 0}}, {NoteAnchor::ByAlignment, 7, {1, 0}},
    };
    for (const float rotation : {0.0f, 0.7f}) {
        for (const Case& c : cases) {
            Item note = NoteOf("Hi", 10);
            note.align = c.align;
            note.rotation = rotation;
            note.x = 100, note.y = 50;
            ResizeNote(note, HalfEmPerByte, NoteAnchor::TopLeft);
            const Vec2 before = LocalToBoard(note, c.local);
            note.text = "a much longer line of text\nand a second";
            ResizeNote(note, HalfEmPerByte, c.anchor);
            const Vec2 after = LocalToBoard(note, c.local);
            EXPECT_NEAR(after.x, before.x, 1e-3f) << "align " << int(c.align) << " rotation " << rotation;
            EXPECT_NEAR(after.y, before.y, 1e-3f) << "align " << int(c.align) << " rotation " << rotation;
            EXPECT_NEAR(note.w, 2 * 6 + 5 * 26, 1e-3f);
        }
    }
}

}  // namespace
}  // namespace pinwall
