#include "app/core/command_line.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

// The list holds no program name: its first entry is already treated as an argument.
CommandLineResult Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

TEST(CommandLine, FilesAndOptionsMix) {
    // The value behind --shot is not taken for a file, and the empty argument is dropped, which
    // leaves two files.
    auto r = Parse({"a.png", "--shot", "out.png", "", "b.jpg", "--select-all", "--grid", "2"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.files, (std::vector<std::string>{"a.png", "b.jpg"}));
    EXPECT_EQ(r.options.shotPath, "out.png");
    EXPECT_TRUE(r.options.ScreenshotMode());
    EXPECT_TRUE(r.options.selectAll);
    EXPECT_EQ(r.options.grid, 2);
}

TEST(CommandLine, ValueClamps) {
    struct Case {
        std::vector<std::string> args;
        int CommandLine::*field;
        int expected;
    };
    // Numbers out of range are pulled to the nearest limit instead of being refused: grid 9
    // becomes 5. Each row checks one field even where an option fills two: --frame-kind takes a
    // kind and an index, so "model 1" is checked for kind 2, and "7 -4" for its index, raised from
    // -4 to 0.
    const Case cases[] = {
        {{"--grid", "9"}, &CommandLine::grid, 5},
        {{"--grid", "-1"}, &CommandLine::grid, -1},  // leaves the setting unchanged
        {{"--grid", "0"}, &CommandLine::grid, 0},
        {{"--library-view", "7"}, &CommandLine::libraryView, 1},
        {{"--library-view", "-3"}, &CommandLine::libraryView, 0},
        {{"--style", "5"}, &CommandLine::style, 2},
        {{"--style", "-5"}, &CommandLine::style, 0},
        {{"--mark", "100000"}, &CommandLine::mark, 99},
        {{"--similar"}, &CommandLine::similarIndex, 0},
        {{"--similar-n", "3"}, &CommandLine::similarIndex, 3},
        {{"--similar-n", "-3"}, &CommandLine::similarIndex, 0},
        {{"--fly", "2"}, &CommandLine::fly, 2},
        {{"--frame-kind", "model", "1"}, &CommandLine::frameKind, 2},
        {{"--frame-kind", "7", "-4"}, &CommandLine::frameIndex, 0},
    };
    for (const Case& c : cases) {
        auto r = Parse(c.args);
        ASSERT_TRUE(r.ok) << c.args[0] << ": " << r.error;
        EXPECT_EQ(r.options.*c.field, c.expected) << c.args[0];
    }
}

TEST(CommandLine, WindowPositionAndFloats) {
    // A value may start with a dash: -22.5 belongs to --rotate and is not read as an option of its
    // own.
    auto r = Parse({"--window-pos", "100", "10", "--rotate", "-22.5", "--zoom", "2.5"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.hasWindowPos);
    EXPECT_EQ(r.options.windowX, 100);
    EXPECT_EQ(r.options.windowY, 10);
    EXPECT_TRUE(r.options.hasRotate);
    EXPECT_FLOAT_EQ(r.options.rotateDegrees, -22.5f);
    EXPECT_TRUE(r.options.hasZoom);
    EXPECT_FLOAT_EQ(r.options.zoomFactor, 2.5f);
}

TEST(CommandLine, ErrorsNameTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string mention;
    };
    // A number must use up its whole argument, so 3x is refused and not read as 3. "nan" and "inf"
    // are refused too, although C's own conversions accept them. In the last row, valid arguments
    // before the bad one do not save the parse.
    const Case cases[] = {
        {{"--shot"}, "--shot needs a value"},
        {{"--grid"}, "--grid needs a value"},
        {{"--grid", "lots"}, "--grid needs a whole number"},
        {{"--grid", "3x"}, "--grid needs a whole number"},
        {{"--window-pos", "5"}, "--window-pos needs a value"},
        {{"--window-pos", "5", "y"}, "--window-pos needs a whole number"},
        {{"--rotate", "nan"}, "--rotate needs a number"},
        {{"--rotate", "inf"}, "--rotate needs a number"},
        {{"--zoom", "0"}, "--zoom needs a factor above 0"},
        {{"--frame-kind", "teapot", "0"}, "--frame-kind needs an item kind"},
        {{"--frame-kind", "picture"}, "--frame-kind needs a value"},
        {{"--no-such-option"}, "unknown option --no-such-option"},
        {{"a.png", "--shot", "x.png", "--mark", "two"}, "--mark needs a whole number"},
    };
    for (const Case& c : cases) {
        auto r = Parse(c.args);
        EXPECT_FALSE(r.ok) << c.args[0];
        // Only part of the message is compared, so the words around it may change, but it has to
        // stay on one line.
        EXPECT_NE(r.error.find(c.mention), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST(CommandLine, SingleDashAndDoubleDashAreFiles) {
    // An option needs two dashes and something behind them. A lone "--" is kept as a file and not
    // swallowed as an end-of-options mark.
    auto r = Parse({"-", "--", "-x.png"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.files.size(), 3u);
}

TEST(CommandLine, HelpPrintsTheUsageOutsideScreenshots) {
    struct Case {
        std::vector<std::string> args;
        bool usage, overlay;
    };
    const Case cases[] = {
        {{"--help"}, true, true},
        {{"-h"}, true, false},
        {{"a.png", "-h"}, true, false},
        {{"--help", "--shot", "x.png"}, false, true},  // the screenshot shows the shortcut overlay
        {{"--shot", "x.png", "-h"}, true, false},
        {{"a.png"}, false, false},
    };
    for (const Case& c : cases) {
        auto r = Parse(c.args);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.options.usage, c.usage) << c.args.back();
        EXPECT_EQ(r.options.help, c.overlay) << c.args.back();
    }
    auto v = Parse({"--version"});
    ASSERT_TRUE(v.ok);
    EXPECT_TRUE(v.options.version);
    EXPECT_EQ(VersionText(), std::string("Pinwall ") + PINWALL_VERSION + "\n");
}

// Every option the parser takes has its own line in the usage text, and the text names no option
// the parser would refuse.
TEST(CommandLine, UsageListsEveryOption) {
    const std::string usage = UsageText();
    const std::vector<std::string> names = CommandLineOptionNames();
    EXPECT_GT(names.size(), 40u);
    for (const std::string& name : names) {
        const bool listed = usage.find("\n  " + name + " ") != std::string::npos ||
                            usage.find("\n  " + name + ",") != std::string::npos ||
                            usage.find(", " + name + " ") != std::string::npos;
        EXPECT_TRUE(listed) << name;
    }
    size_t start = 0;
    while (start < usage.size()) {
        size_t end = usage.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = usage.substr(start, end - start);
        EXPECT_LE(line.size(), 100u) << line;
        if (line.rfind("  -", 0) == 0) {
            const std::string option = line.substr(2, line.find_first_of(" ,", 2) - 2);
            auto r = Parse({option});
            EXPECT_TRUE(r.ok || r.error.find("needs") != std::string::npos) << option << ": " << r.error;
        }
        start = end + 1;
    }
}

TEST(CommandLine, ItemKindNames) {
    // 0 stands for an unknown kind. Names must match in case, and a number counts only if such a
    // kind exists: 3 is accepted, 9 is not.
    EXPECT_EQ(ParseItemKindName("picture"), 1);
    EXPECT_EQ(ParseItemKindName("palette"), 8);
    EXPECT_EQ(ParseItemKindName("3"), 3);
    EXPECT_EQ(ParseItemKindName("9"), 0);
    EXPECT_EQ(ParseItemKindName("Picture"), 0);
}

}  // namespace
}  // namespace pinwall
