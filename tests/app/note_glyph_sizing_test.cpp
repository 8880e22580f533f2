// Notes in scripts the fonts are baked with only on demand (Japanese, Chinese): once their glyphs
// are baked, the notes are measured with those glyphs' own advances, so the text fits its card
// and every line shows.
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app.h"
#include "ui/glyph_coverage.h"
#include "ui/note_text.h"

namespace pinwall {
namespace {

// Three lines, the last the longest: 日本語 / 中文 / 最後の行まで全部見える
const char* const kText =
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n"
    "\xE4\xB8\xAD\xE6\x96\x87\n"
    "\xE6\x9C\x80\xE5\xBE\x8C\xE3\x81\xAE\xE8\xA1\x8C\xE3\x81\xBE\xE3\x81\xA7\xE5\x85\xA8\xE9\x83\xA8\xE8\xA6"
    "\x8B\xE3\x81\x88\xE3\x82\x8B";

struct ImGuiContextScope {
    ImGuiContextScope() { ImGui::CreateContext(); }
    ~ImGuiContextScope() { ImGui::DestroyContext(); }
};

// The code points of a UTF-8 text without line breaks, in order.
std::vector<uint32_t> CodePoints(std::string_view s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t cp = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (cp != '\n') out.push_back(cp);
        i += n;
    }
    return out;
}

TEST(NoteGlyphSizing, ANoteInJapaneseIsMeasuredWithTheBakedGlyphsAndShowsEveryLine) {
    ImGuiContextScope imgui;
    App app;
    ASSERT_TRUE(BuildFonts(app.fonts, 1));  // the baked ranges only, as at start-up
    Item* note = app.Active().board.Add(MakeNote(kText, {0, 0}, 40));
    const uint64_t id = note->id;
    app.SizeNotes({id});
    EXPECT_NEAR(note->w, 6 * 40, 1e-3f) << "unbaked, every character measures as the missing glyph";
    const float left = note->x, top = note->y;

    // The characters are asked for and baked, as before a frame.
    WantGlyphs(app.glyphs, kText);
    const std::vector<uint32_t> before = app.fonts.extraGlyphs;
    app.fonts.extraGlyphs = app.glyphs.fresh;
    ASSERT_TRUE(BuildFonts(app.fonts, 1));
    app.SizeNotesForNewGlyphs(before);

    note = app.Active().board.Find(id);
    ImFont* font = NoteFont(app.fonts, app.settings.noteFont, *note);
    ASSERT_TRUE(font);
    // The widest line in the glyphs' own advances, which come from the font that has them: every
    // character is found without the missing glyph standing in.
    float widest = 0;
    std::string_view text = kText;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        float line = 0;
        for (uint32_t cp : CodePoints(text.substr(start, end - start))) {
            const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(cp));
            ASSERT_TRUE(g) << "U+" << std::hex << cp << " is baked";
            line += g->AdvanceX * kNoteMeasurePx / font->FontSize;
        }
        widest = std::max(widest, line);
        start = end + 1;
    }
    const float f = 40, p = 0.6f * f;
    EXPECT_GT(widest * f / kNoteMeasurePx, 6 * f) << "the last line is wider than the least width";
    EXPECT_NEAR(note->w, 2 * p + f * widest / kNoteMeasurePx, 1e-2f);
    EXPECT_NEAR(note->h, 2 * p + 3 * f, 1e-3f);
    EXPECT_FLOAT_EQ(note->x, left) << "the top-left corner stays";
    EXPECT_FLOAT_EQ(note->y, top);

    // Laid out on the board at any zoom, the text keeps its three lines inside the card.
    for (const float zoom : {0.5f, 1.0f, 3.93f}) {
        const NoteLayout layout = LayoutNoteText(*note, zoom, font, note->text);
        ASSERT_EQ(layout.lines.size(), 3u) << "zoom " << zoom;
        EXPECT_LE(layout.lines.back().y + layout.size, layout.boxH - layout.padding + 1e-3f) << "zoom " << zoom;
    }
}

}  // namespace
}  // namespace pinwall
