// Notes in screenshot scenes: one note per board font, and the first note restyled; the saved
// boards tell what the notes hold, the pictures that their text is drawn.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "e2e/e2e_support.h"
#include "formats/board_file.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

// Below the top bar.
constexpr int kBelowTopBar = 41;

struct Band {
    int y0 = 0, y1 = 0;  // rows, y1 excluded
};

// Runs of at least 20 rows each holding at least `minimum` pixels of the colour: the note cards,
// top to bottom (thinner runs are edges of other panels).
std::vector<Band> RowBands(const Picture& p, int r, int g, int b, int tolerance, int minimum) {
    std::vector<Band> bands;
    bool in = false;
    for (int y = kBelowTopBar; y <= p.height; ++y) {
        int n = 0;
        if (y < p.height)
            for (int x = 0; x < p.width; ++x)
                if (ChannelDistance(p.At(x, y), r, g, b) <= tolerance) ++n;
        const bool row = n >= minimum;
        if (row && !in) bands.push_back({y, y});
        if (!row && in) {
            bands.back().y1 = y;
            if (y - bands.back().y0 < 20) bands.pop_back();
        }
        in = row;
    }
    return bands;
}

// Light text pixels between two rows.
int TextPixels(const Picture& p, int y0, int y1) {
    int n = 0;
    for (int y = std::max(y0, kBelowTopBar); y < std::min(y1, p.height); ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.At(x, y);
            if (c[0] > 170 && c[1] > 170 && c[2] > 170) ++n;
        }
    return n;
}

struct NoteScenes : E2eRun {
    Picture Shot(const std::string& name, std::vector<std::string> args) {
        args.insert(args.begin(), {"--shot", home / (name + ".png"), "--grid", "0", "--save", home / (name + ".wall")});
        ProgramResult r = Pinwall(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return LoadPicture(home / (name + ".png"));
    }
    std::vector<Item> Notes(const std::string& name) {
        BoardLoad load;
        std::string message;
        const FileBytes bytes = ReadWholeFile(home / (name + ".wall"));
        EXPECT_TRUE(bytes.ok);
        if (bytes.ok) EXPECT_TRUE(ParseBoard(bytes.bytes, load, message)) << message;
        std::vector<Item> notes;
        for (const Item& it : load.items)
            if (it.kind == ItemKind::Note) notes.push_back(it);
        std::sort(notes.begin(), notes.end(), [](const Item& a, const Item& b) { return a.y < b.y; });
        return notes;
    }
};

// The card colour (0.16, 0.17, 0.19) at alpha 0.96 over the board, within the card's gradient.
constexpr int kCardR = 40, kCardG = 42, kCardB = 46;

TEST_F(NoteScenes, FontsAddsANoteWrittenInEachBoardFont) {
    const Picture p = Shot("fonts", {"--fonts"});
    const std::vector<Item> notes = Notes("fonts");
    // The interface font, its semibold and the two fonts of the fonts folder at least.
    ASSERT_GE(notes.size(), 4u);
    for (const Item& n : notes) {
        EXPECT_EQ(n.font, n.text) << "each note names its own font";
        EXPECT_GE(n.w, 6 * n.fontSize) << n.text;
        EXPECT_NEAR(n.h, 2.2f * n.fontSize, 1e-3f) << n.text;
    }
    // Longer names make wider notes: sized by their text, past the least width.
    const auto widest = std::max_element(notes.begin(), notes.end(),
                                         [](const Item& a, const Item& b) { return a.text.size() < b.text.size(); });
    EXPECT_GT(widest->w, 9 * widest->fontSize) << widest->text;
    const std::vector<Band> cards = RowBands(p, kCardR, kCardG, kCardB, 9, 60);
    ASSERT_EQ(cards.size(), notes.size());
    for (const Band& b : cards) EXPECT_GT(TextPixels(p, b.y0, b.y1), 80) << "text in the card at row " << b.y0;
}

TEST_F(NoteScenes, NoteStyleGivesTheFirstNoteTheFourthFontNoCardAndCentredText) {
    const Picture plain = Shot("plain", {"--fonts"});
    const Picture styled = Shot("styled", {"--fonts", "--note-style"});
    const std::vector<Item> notes = Notes("styled");
    ASSERT_GE(notes.size(), 4u);
    const Item& first = notes.front();
    EXPECT_EQ(first.font, notes[3].text);
    EXPECT_EQ(first.fill.a, 0);
    EXPECT_EQ(first.align, 1);
    EXPECT_EQ(first.text, Notes("plain").front().text);

    // The first card is gone, its text stays where it was; the other cards are still there.
    const std::vector<Band> before = RowBands(plain, kCardR, kCardG, kCardB, 9, 60);
    const std::vector<Band> after = RowBands(styled, kCardR, kCardG, kCardB, 9, 60);
    ASSERT_EQ(before.size(), notes.size());
    ASSERT_EQ(after.size(), notes.size() - 1);
    EXPECT_GT(TextPixels(styled, before[0].y0, before[0].y1), 80);
    EXPECT_GE(after[0].y0, before[0].y1);
}

TEST_F(NoteScenes, ANoteWhoseFontIsMissingIsSizedWithTheBoardFontAndKeepsItsFontName) {
    // Two notes with the same text, stored with a wrong size: one in the board font, one in a
    // font this machine does not have.
    Item board = MakeNote("Measured in the board font", {0, 0}, 20);
    board.w = board.h = 5;
    Item missing = board;
    missing.y = 100;
    missing.font = "A Font Nobody Has";
    const std::vector<const Item*> items{&board, &missing};
    const std::vector<uint8_t> bytes = SerializeBoard(items);
    ASSERT_TRUE(WriteBytes(home / "in.wall", std::string(bytes.begin(), bytes.end())));

    Shot("missing", {home / "in.wall"});
    const std::vector<Item> notes = Notes("missing");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].font, "");
    EXPECT_EQ(notes[1].font, "A Font Nobody Has");
    // The loader sized both from their text, alike.
    EXPECT_GT(notes[0].w, 6 * 20);
    EXPECT_NEAR(notes[0].h, 2.2f * 20, 1e-3f);
    EXPECT_FLOAT_EQ(notes[1].w, notes[0].w);
    EXPECT_FLOAT_EQ(notes[1].h, notes[0].h);
}

TEST_F(NoteScenes, ANoteInJapaneseAndChineseFitsItsTextAndShowsItsLastLine) {
    // Three lines, the last the longest: 日本語 / 中文 / 最後の行まで全部見える. Stored with a wrong
    // size, so the loader sizes it; its characters are baked only once the board asks for them.
    Item note = MakeNote(
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n\xE4\xB8\xAD\xE6\x96\x87\n"
        "\xE6\x9C\x80\xE5\xBE\x8C\xE3\x81\xAE\xE8\xA1\x8C\xE3\x81\xBE\xE3\x81\xA7\xE5\x85\xA8\xE9\x83\xA8"
        "\xE8\xA6\x8B\xE3\x81\x88\xE3\x82\x8B",
        {0, 0}, 40);
    note.w = note.h = 5;
    const std::vector<const Item*> items{&note};
    const std::vector<uint8_t> bytes = SerializeBoard(items);
    ASSERT_TRUE(WriteBytes(home / "in.wall", std::string(bytes.begin(), bytes.end())));

    const Picture p = Shot("cjk", {home / "in.wall"});
    const std::vector<Item> notes = Notes("cjk");
    ASSERT_EQ(notes.size(), 1u);
    const float f = 40, u = 0.6f * f;
    // The last line's eleven full-width characters make the note wider than its least width 6 f.
    EXPECT_GT(notes[0].w, 8 * f) << "measured with the glyphs drawn, not the missing glyph";
    EXPECT_NEAR(notes[0].h, 2 * u + 3 * f, 1e-3f);

    // The card is the tallest band of its colour (the job card of the save may make another).
    const std::vector<Band> cards = RowBands(p, kCardR, kCardG, kCardB, 9, 60);
    ASSERT_FALSE(cards.empty());
    const Band card = *std::max_element(cards.begin(), cards.end(),
                                        [](const Band& a, const Band& b) { return a.y1 - a.y0 < b.y1 - b.y0; });
    const float zoom = static_cast<float>(card.y1 - card.y0) / notes[0].h;
    // The last line's band holds its text; below it, in the card's bottom padding, nothing of a
    // fourth line wrapped off the card shows.
    const int lastLine = card.y0 + static_cast<int>(std::lround(zoom * (u + 2 * f)));
    const int lastLineEnd = card.y0 + static_cast<int>(std::lround(zoom * (u + 3 * f)));
    EXPECT_GT(TextPixels(p, lastLine, lastLineEnd), 400) << "rows " << lastLine << " to " << lastLineEnd;
    const int padding = lastLineEnd + static_cast<int>(std::lround(zoom * u * 0.3f));
    EXPECT_LT(TextPixels(p, padding, card.y1), 10) << "rows " << padding << " to " << card.y1;
}

}  // namespace
}  // namespace pinwall::test
