#include "formats/settings_file.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

#include "platform/files.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ReadText;
using test::ScopedEnv;
using test::ScratchFolder;
using test::WriteText;

const std::string kDefaultFile =
    "# Pinwall settings\n"
    "background = 0.1060 0.1100 0.1220 1.0000\n"
    "grid = 1\n"
    "gridSpacing = 64\n"
    "gridOpacity = 0.1\n"
    "windowOpacity = 1\n"
    "modelCardOpacity = 0.72\n"
    "autoHideTopBar = 1\n"
    "associateVela = 1\n"
    "penColor = 1.0000 0.3600 0.3200 1.0000\n"
    "penSize = 4\n"
    "smartShapes = 1\n"
    "boardFrame = 1\n"
    "frameDim = 0.22\n"
    "frameBlur = 4\n"
    "snap = 1\n"
    "noteFont = JetBrains Mono\n"
    "typeBadges = 1\n"
    "penStyle = 0\n"
    "penArrow = 0\n"
    "arrowBoth = 0\n"
    "authorName = \n"
    "paletteSize = 0.16\n"
    "paletteGap = 0.12\n"
    "paletteColumns = 0\n"
    "paletteLabels = 1\n"
    "paletteRound = 1\n"
    "tableRows = 4\n"
    "tableCols = 2\n"
    "tableColor = 0.6000 0.6150 0.6500 0.8500\n"
    "wireColor = 0.0000 0.0000 0.0000 0.6500\n"
    "tableWidth = 3\n"
    "autoOptimizeImages = 0\n"
    "maxImageSide = 4096\n"
    "libraryView = 0\n"
    "libraryThumb = 230\n"
    "recoveryCopies = 1\n"
    "alwaysOnTop = 0\n"
    "clickThrough = 0\n";

// The default file with the line of one key replaced.
std::string DefaultFileWith(const std::string& line) {
    // Cut at the first " = ", so the value may contain another one, as in "authorName = Ana =
    // Bob".
    std::string key = line.substr(0, line.find(" = "));
    std::string text = kDefaultFile;
    // The leading line feed ties the key to the start of a line; the header line gives the first
    // key one too.
    size_t start = text.find("\n" + key + " = ");
    if (start == std::string::npos) return "key not found: " + key;
    start += 1;
    text.replace(start, text.find('\n', start) - start, line);
    return text;
}

TEST(SettingsFile, DefaultsWriteEveryKeyInOrderUnderTheHeader) {
    EXPECT_EQ(SerializeSettings(Settings{}), kDefaultFile);

    // Saving after loading writes the full file even when the file read had one line.
    Settings settings;
    ParseSettings("snap = 0\n", settings);
    EXPECT_EQ(SerializeSettings(settings), DefaultFileWith("snap = 0"));
}

// Each input is read into default settings; only the named line of the written file changes.
TEST(SettingsFile, ReadingConvertsAndClampsEachType) {
    struct Case {
        const char* input;
        const char* line;  // the line written afterwards
    };
    const Case cases[] = {
        {"gridSpacing=5", "gridSpacing = 8"},
        {"penSize = 100", "penSize = 64"},
        {"maxImageSide = 100", "maxImageSide = 512"},
        {"tableRows = 0", "tableRows = 1"},
        {"tableCols = 99999999999", "tableCols = 50"},
        {"grid = -3", "grid = 0"},
        {"grid = 3.9x", "grid = 3"},
        {"paletteColumns = +7", "paletteColumns = 7"},
        {"penStyle = two", "penStyle = 0"},
        // colours: all four numbers or nothing
        {"penColor = 0.5 0.5 0.5", "penColor = 1.0000 0.3600 0.3200 1.0000"},
        {"penColor = 0.5, 0.5, 0.5, 1", "penColor = 1.0000 0.3600 0.3200 1.0000"},
        {"penColor = 2 -1 0.5 1", "penColor = 1.0000 0.0000 0.5000 1.0000"},
        {"wireColor =\t0.25  .5e0\t1 0 extra", "wireColor = 0.2500 0.5000 1.0000 0.0000"},
        {"background = 1e999 0 0 1", "background = 0.1060 0.1100 0.1220 1.0000"},
        // floats: the leading number, 0 without one, then the range
        {"gridOpacity = abc", "gridOpacity = 0"},
        {"windowOpacity = nan", "windowOpacity = 0.2"},
        {"frameBlur = 1e999", "frameBlur = 4"},  // infinite: the old value stays
        {"gridOpacity = 1e-60", "gridOpacity = 0"},
        {"libraryThumb = +250.5abc", "libraryThumb = 250.5"},
        {"paletteSize = .5", "paletteSize = 0.5"},
        {"frameDim = 5.", "frameDim = 0.8"},
        {"modelCardOpacity = 3e-1x", "modelCardOpacity = 0.3"},
        {"tableWidth = 2e", "tableWidth = 2"},
        // bools: exactly "1"
        {"snap = true", "snap = 0"},
        {"boardFrame = 01", "boardFrame = 0"},
        {"penArrow = 1", "penArrow = 1"},
        // the window on top and click-through: a damaged value reads as off
        {"alwaysOnTop = 1", "alwaysOnTop = 1"},
        {"clickThrough = 1", "clickThrough = 1"},
        {"alwaysOnTop = yes", "alwaysOnTop = 0"},
        {"clickThrough = 1\x01", "clickThrough = 0"},
        // strings: trimmed, otherwise unchanged
        {"noteFont =   Inter Display \t", "noteFont = Inter Display"},
        {"authorName = Ana = Bob", "authorName = Ana = Bob"},
        // keys are exact; unknown keys and comments are ignored
        {"Snap = 0", "snap = 1"},
        {"# comment = 0", "snap = 1"},
        {"snap", "snap = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Settings settings;
        ParseSettings(c.input, settings);
        EXPECT_EQ(SerializeSettings(settings), DefaultFileWith(c.line));
    }
}

TEST(SettingsFile, OneTurnsABoolOn) {
    Settings settings;
    // Both start opposite to their defaults, so a parser that skipped these lines would be
    // noticed. "yes" switches a bool off; it is not ignored.
    settings.snap = false;
    settings.penArrow = true;
    ParseSettings("snap=1\npenArrow = yes\n", settings);
    EXPECT_TRUE(settings.snap);
    EXPECT_FALSE(settings.penArrow);
}

TEST(SettingsFile, WindowsLineEndingsBlankLinesAndRepeatedKeys) {
    Settings settings;
    // grid appears twice and the later line wins. The carriage returns must not end up in the
    // values.
    ParseSettings("# Pinwall settings\r\ngrid = 2\r\n\r\n  \r\nnoteFont = Arial\r\ngrid=3\r\nsnap = 0\r\npenStyle = 2",
                  settings);
    EXPECT_EQ(settings.grid, 3);
    EXPECT_EQ(settings.noteFont, "Arial");
    EXPECT_FALSE(settings.snap);
    EXPECT_EQ(settings.penStyle, 2);  // last line without a line feed
    EXPECT_EQ(settings.gridSpacing, 64.f);
}

TEST(SettingsFile, RoundTripKeepsEveryValue) {
    Settings out;
    out.background = {0.01f, 0.5f, 0.33333f, 0.75f};
    out.grid = 4;
    out.gridSpacing = 123.456f;
    out.gridOpacity = 1.0f / 3.0f;
    out.windowOpacity = 0.2f;
    out.modelCardOpacity = 1.5e-5f;
    out.autoHideTopBar = false;
    out.associateVela = false;
    out.penColor = {0, 1, 0.25f, 0.5f};
    out.penSize = 63.99999f;
    out.snap = false;
    out.noteFont = "Noto Sans CJK ＪＰ";
    out.penStyle = 2;
    out.arrowBoth = true;
    out.authorName = "Zoë O'Neil";
    out.paletteColumns = 12;
    out.tableRows = 50;
    out.wireColor = {1, 1, 1, 1};
    out.autoOptimizeImages = true;
    out.maxImageSide = 16384;
    out.libraryView = 1;
    out.libraryThumb = 299.9f;

    const std::string text = SerializeSettings(out);
    Settings in;
    ParseSettings(text, in);
    // Texts are compared because floats lose digits when written. Once rounded, a value must be
    // written the same way again, or the file would drift with each load and save.
    EXPECT_EQ(SerializeSettings(in), text);

    // 1/3 is written as 0.333333, about 3e-7 off, which is within the tolerance.
    EXPECT_NEAR(in.gridOpacity, out.gridOpacity, 1e-6);
    EXPECT_NEAR(in.gridSpacing, out.gridSpacing, 1e-3);
    EXPECT_NEAR(in.modelCardOpacity, out.modelCardOpacity, 1e-10);
    EXPECT_NEAR(in.penSize, 64.f, 1e-4);          // six digits: 63.99999 is written 64
    EXPECT_NEAR(in.background.b, 0.3333f, 1e-6);  // colours keep four decimals
    EXPECT_EQ(in.noteFont, out.noteFont);
    EXPECT_EQ(in.authorName, out.authorName);
    EXPECT_EQ(in.maxImageSide, 16384);
    EXPECT_TRUE(in.arrowBoth);
    EXPECT_FALSE(in.autoHideTopBar);
}

// A line break in a text value would end its line and corrupt the next one.
TEST(SettingsFile, LineBreaksInTextAreWrittenAsBlanks) {
    Settings out;
    out.authorName = "Ann\nLee\r\ngrid=5";
    out.noteFont = "Mono\r";
    out.paletteSize = 0.5f;
    const std::string text = SerializeSettings(out);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 39) << "the header and one line per key";

    Settings in;
    ParseSettings(text, in);
    EXPECT_EQ(in.authorName, "Ann Lee  grid=5");
    EXPECT_EQ(in.noteFont, "Mono");
    EXPECT_EQ(in.grid, 1);
    EXPECT_EQ(in.paletteSize, 0.5f);
}

TEST(SettingsFile, NumbersIgnoreTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string restore = previous ? previous : "C";
    bool switched = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    // Without an installed one, a German locale is compiled for this test from the locale sources.
    ScratchFolder compiled;
    if (!switched && !compiled.path.empty() &&
        std::system(("localedef -i de_DE -f UTF-8 " + compiled.path + "de_DE.UTF-8 >/dev/null 2>&1").c_str()) == 0) {
        setenv("LOCPATH", compiled.path.c_str(), 1);
        switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        unsetenv("LOCPATH");
    }
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma is installed, and none could be compiled";
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(",")) << "the locale writes numbers with a comma";

    Settings out;
    out.gridOpacity = 0.25f;
    out.penColor = {0.5f, 0.25f, 0.125f, 1};
    const std::string text = SerializeSettings(out);
    Settings in;
    ParseSettings(text + "frameDim = 0.5\n", in);
    std::setlocale(LC_NUMERIC, restore.c_str());

    EXPECT_NE(text.find("gridOpacity = 0.25\n"), std::string::npos);
    EXPECT_NE(text.find("penColor = 0.5000 0.2500 0.1250 1.0000\n"), std::string::npos);
    EXPECT_EQ(in.gridOpacity, 0.25f);
    EXPECT_EQ(in.penColor, out.penColor);
    EXPECT_EQ(in.frameDim, 0.5f);
}

TEST(SettingsFile, LoadAndSaveUseTheApplicationDataFolder) {
    ScratchFolder scratch;
    // Moves the settings folder into the scratch folder, so the user's own settings file is not
    // touched.
    ScopedEnv config("XDG_CONFIG_HOME", scratch.path);
    const std::string file = scratch / "Pinwall/settings.ini";

    Settings settings;
    EXPECT_FALSE(LoadSettings(settings));  // no file yet: defaults stay
    EXPECT_EQ(SerializeSettings(settings), kDefaultFile);

    settings.penSize = 12;
    settings.authorName = "Mia";
    ASSERT_TRUE(SaveSettings(settings));
    EXPECT_EQ(ReadText(file), SerializeSettings(settings));

    Settings loaded;
    EXPECT_TRUE(LoadSettings(loaded));
    EXPECT_EQ(loaded.penSize, 12.f);
    EXPECT_EQ(loaded.authorName, "Mia");

    WriteText(file, "penSize = 100\r\n");
    Settings clamped;
    EXPECT_TRUE(LoadSettings(clamped));
    EXPECT_EQ(SerializeSettings(clamped), DefaultFileWith("penSize = 64"));
}

TEST(SettingsFile, NoApplicationDataFolderKeepsDefaultsAndFailsToSave) {
    // Both variables are cleared, as HOME would otherwise lead to the fallback folder.
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    Settings settings;
    // Differs from the default of 1, so a load that reset the settings before failing would be
    // noticed.
    settings.grid = 3;
    EXPECT_FALSE(LoadSettings(settings));
    EXPECT_EQ(settings.grid, 3);
    EXPECT_FALSE(SaveSettings(settings));
}

}  // namespace
}  // namespace pinwall
